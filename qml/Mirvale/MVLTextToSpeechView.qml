import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTextToSpeech
import Mirvale
import Mirvale.Controls

// The settings of the voice that reads texts aloud: the language, the voice of that language and
// the rate, set on the editor's speech engine. The choices last while the program runs. Reading
// aloud itself starts elsewhere (the text bar); here the listen button only says the voice's name.
Popup {
    id: _view

    // The engine the choices go to: the editor's, made when the view first opens.
    property QtObject engine: null
    // Whether the view can work: it needs an editor to give it an engine.
    readonly property bool isAvailable: engine !== null
                                        || (!!Mirvale.editor && typeof Mirvale.editor.ttsNow === "function")
    // The rates offered; the engine's rate is the offered value minus 1.
    readonly property var rates: [0.25, 0.5, 1, 1.5, 2]
    // The engine's languages and the voices of its current language, read when the engine comes
    // and, for the voices, again at each change of language.
    property var locales: []
    property var voices: []
    readonly property var localeNames: locales.map(l => localeName(l))
    readonly property var voiceNames: voices.map(v => v.name)
    readonly property int localeIndex: engine ? locales.findIndex(l => l.name === engine.locale.name) : -1
    readonly property int voiceIndex: engine ? voiceNames.indexOf(engine.voice.name) : -1
    readonly property int rateIndex: engine ? rates.findIndex(r => Math.abs(r - 1 - engine.rate) < 0.01) : -1
    readonly property bool canListen: !!engine && engine.state === TextToSpeech.Ready
    readonly property real _unit: MVLStyle.uiScaleFactor

    // A language by its own name; the code where it has none.
    function localeName(locale) {
        return locale.nativeLanguageName !== "" ? locale.nativeLanguageName : locale.name
    }

    // The engine's rate for an offered rate.
    function engineRate(rate) {
        return rate - 1
    }

    function chooseLocale(index) {
        if (!engine || index < 0 || index >= locales.length)
            return
        engine.locale = locales[index]
        reloadVoices()
    }

    function chooseVoice(index) {
        if (!engine || index < 0 || index >= voices.length)
            return
        engine.voice = voices[index]
    }

    function chooseRate(index) {
        if (!engine || index < 0 || index >= rates.length)
            return
        engine.rate = engineRate(rates[index])
    }

    // Says the current voice's name in that voice.
    function listen() {
        if (canListen)
            engine.say(engine.voice.name)
    }

    function reload() {
        // In the order of their names, as the engine lists them in no order.
        const list = engine ? Array.from(engine.availableLocales()) : []
        locales = list.sort((a, b) => localeName(a).localeCompare(localeName(b)))
        reloadVoices()
    }

    function reloadVoices() {
        voices = engine ? engine.availableVoices() : []
    }

    // Stops a voice still speaking, then closes.
    function closeView() {
        if (engine && engine.state === TextToSpeech.Speaking)
            engine.stop()
        close()
    }

    onEngineChanged: reload()
    onAboutToShow: {
        if (!engine && Mirvale.editor && typeof Mirvale.editor.ttsNow === "function")
            engine = Mirvale.editor.ttsNow()
    }

    // The engine may change its lists when it changes its synthesiser.
    Connections {
        target: _view.engine
        function onEngineChanged() {
            _view.reload()
        }
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 928 * _unit
    height: 702 * _unit
    padding: 0

    background: Rectangle {
        color: "white"
        radius: 16 * _view._unit
        border.color: "#14000000"
    }

    contentItem: Item {
        Text {
            id: _title

            x: 40 * _view._unit
            y: 32 * _view._unit
            text: qsTr("Text to speech")
            font.pixelSize: 28 * _view._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        Column {
            x: 40 * _view._unit
            y: _title.y + _title.height + 32 * _view._unit
            width: parent.width - 80 * _view._unit
            spacing: 24 * _view._unit

            SettingRow {
                label: qsTr("Voice selection")

                MVLSettingsComboBox {
                    objectName: "localeCombo"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    model: _view.localeNames
                    currentIndex: _view.localeIndex
                    onActivated: (index) => _view.chooseLocale(index)
                }
            }

            SettingRow {
                label: qsTr("Manage voices")

                MVLSettingsComboBox {
                    objectName: "voiceCombo"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    model: _view.voiceNames
                    currentIndex: _view.voiceIndex
                    onActivated: (index) => _view.chooseVoice(index)
                }
            }

            SettingRow {
                label: qsTr("Rate")

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 16 * _view._unit

                    XRoundColorButton {
                        objectName: "listenButton"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 40 * _view._unit
                        enabled: _view.canListen
                        text: qsTr("Listen")
                        onClicked: _view.listen()
                    }
                    MVLSettingsComboBox {
                        objectName: "rateCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        model: _view.rates.map(r => String(r))
                        currentIndex: _view.rateIndex
                        onActivated: (index) => _view.chooseRate(index)
                    }
                }
            }
        }

        XRoundColorButton {
            objectName: "ttsCloseButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _view._unit
            width: 167 * _view._unit
            height: 56 * _view._unit
            text: qsTr("Close")
            onClicked: _view.closeView()
        }
    }

    // A row of the dialog: its name at the left, its control at the right.
    component SettingRow: Item {
        property alias label: _label.text

        width: parent ? parent.width : 0
        height: 72 * MVLStyle.uiScaleFactor

        Text {
            id: _label

            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 22 * MVLStyle.uiScaleFactor
            color: MVLStyle.dialogTextColor
        }
    }
}
