import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The settings dialog: the user's preferences, the tools' own settings and the information
// pages, one row each. Rows that do not apply here (another platform, a device without the
// feature, a room member) are hidden.
Popup {
    id: _settings

    // The tools' settings views, opened from their rows.
    readonly property alias handwritingSettings: _handwriting
    readonly property alias ocrSettings: _ocr
    readonly property QtObject textToSpeechSettings: _textToSpeech
    readonly property QtObject liveStreamSettings: _liveStream
    readonly property alias copyrightView: _copyright
    readonly property alias watermarkView: _watermark
    readonly property alias logQuestion: _logQuestion
    readonly property alias logDialog: _logDialog

    // What decides which rows show; read from the device choices and the platform.
    property bool usingFloatingTool: MVLContext.envDeviceChoice("using.floating-tool", true)
    property bool usingMinimizeBox: MVLContext.envDeviceChoice("using.window-minimize-box", false)
    property bool usingScreenRecorder: MVLContext.envDeviceChoice("using.screen.recorder", false)
    property string platformOs: Qt.platform.os
    // Which of the features behind the rows are part of the program yet; a row that leads to
    // one that is not stays hidden.
    property bool floatingToolAvailable: Mirvale.isFloatingToolAvailable
    property bool screenRecorderAvailable: !!screenRecorder && screenRecorder.isAvailable === true
    property bool handwritingAvailable: _handwriting.isAvailable
    property bool ocrAvailable: _ocr.isAvailable
    property bool liveStreamAvailable: _liveStream.isAvailable
    property bool textToSpeechAvailable: _textToSpeech.isAvailable
    property string serverLocation: MVLContext.env("server.location", "")
    // The cloud view's mode of a member who joined someone else's room.
    readonly property bool isRoomClient: !!Mirvale.cloud && Mirvale.cloud.mode === 2
    readonly property bool isWindows: platformOs === "windows"

    // The workspace's agreement and privacy views (ids of the workspace).
    property var eulaView: typeof _EULA !== "undefined" ? _EULA : null
    property var privacyView: typeof _privacyCheck !== "undefined" ? _privacyCheck : null
    // The screen recorder, when the editor has one.
    readonly property var widgets: Mirvale.editor ? (Mirvale.editor.interactiveViews || Mirvale.editor.widgetView || null)
                                                  : null
    readonly property var screenRecorder: widgets ? widgets.screenRecorder : null

    readonly property string versionText: MVLContext.version
                                          + (String(serverLocation).endsWith("staging") ? "_staging" : "")
    readonly property real _unit: MVLStyle.uiScaleFactor

    // The rows in order; shown(i) says whether row i is shown here.
    readonly property var rowTexts: [
        qsTr("Files"), qsTr("Import maximum quality"), qsTr("Export maximum quality"), qsTr("General"),
        qsTr("Keep floating tool on screen"), qsTr("Auxiliary Line"), qsTr("Watermark"), qsTr("Audio Input"),
        qsTr("Handwriting Recognition"), qsTr("Optical Character Recognition"), qsTr("Stream settings"),
        qsTr("Text to Speech"), qsTr("Copyright notice"), qsTr("EULA"), qsTr("Privacy policy"),
        qsTr("Current version"), qsTr("Report issues")
    ]

    function shown(index) {
        switch (index) {
        case 4: return usingFloatingTool && usingMinimizeBox && floatingToolAvailable
        case 5: return !isRoomClient
        // The microphones come from the sound server wherever the recorder works.
        case 7: return screenRecorderAvailable
        case 8: return handwritingAvailable
        case 9: return ocrAvailable
        case 10: return usingScreenRecorder && liveStreamAvailable
        case 11: return textToSpeechAvailable
        default: return index >= 0 && index < rowTexts.length
        }
    }

    // Opens the dialog at the text recognition settings (the OCR button's long press).
    function openOcrSettings() {
        open()
        activate(9)
    }

    // The row item of index, for the layout and for tests.
    function row(index) {
        return _rows.itemAt(index)
    }

    function activate(index) {
        scrollTo(index)
        switch (index) {
        case 6: _watermark.open(); break
        case 8: _handwriting.open(); break
        case 9: _ocr.open(); break
        case 10: _liveStream.open(); break
        case 11: _textToSpeech.open(); break
        case 12: openCopyright(); break
        case 13: openAgreement(); break
        case 14: openPrivacy(); break
        case 16: _logQuestion.open(); break
        default: break
        }
    }

    function scrollTo(index) {
        const item = row(index)
        if (!item)
            return
        // Rows are placed lazily; a row chosen right after opening must have its place.
        _column.forceLayout()
        if (item.y < _list.contentY)
            _list.contentY = item.y
        else if (item.y + item.height > _list.contentY + _list.height)
            _list.contentY = item.y + item.height - _list.height
    }

    function chooseQuality(isImport, index) {
        if (isImport)
            Mirvale.importQuality = index
        else
            Mirvale.exportQuality = index
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS,
                               isImport ? MVLDataCollection.SET_FILES_IMPORTMAXQUALITY
                                        : MVLDataCollection.SET_FILES_EXPORTMAXQUALITY,
                               index === 0 ? "Full_HD" : "4K")
    }

    function chooseAudioInput(device) {
        if (!screenRecorder)
            return
        screenRecorder.audioInput = device
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SET_AUDIOINPUT, device)
    }

    // The dialog with the page "Handwriting Recognition" open over it (a long press on the
    // handwriting button); the dialog alone where that page is not offered.
    function openHandwritingSettings() {
        open()
        if (shown(8))
            activate(8)
    }

    function openHandwriting() {
        openHandwritingSettings()
    }

    function openCopyright() {
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SET_COPYRIGHTNOTICE)
        _copyright.open()
    }

    function openAgreement() {
        if (!eulaView) {
            console.warn("[SKIP] MVLSettingsView: no agreement view to open")
            return
        }
        if (eulaView.openReadOnly)
            eulaView.openReadOnly()
        else
            eulaView.open()
    }

    function openPrivacy() {
        if (!privacyView) {
            console.warn("[SKIP] MVLSettingsView: no privacy view to open")
            return
        }
        if (privacyView.readBox)
            privacyView.readBox.checked = false
        privacyView.open()
    }

    function checkForUpdates() {
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SET_CHECKFORUPDATES)
        if (Mirvale.appUpdate)
            Mirvale.appUpdate.checkUpdate(true)
        else
            console.warn("[SKIP] MVLSettingsView: no update checker")
    }

    // "Mirvale6_log_yyyyMMdd_hhmmss.zip" for the local time.
    function logFileName(date) {
        return "Mirvale6_log_" + Qt.formatDateTime(date, "yyyyMMdd_hhmmss") + ".zip"
    }

    function askLogFile() {
        const folder = Mirvale.lastFolder.toString() !== ""
                       ? Mirvale.lastFolder
                       : Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        _logDialog.folder = folder
        _logDialog.currentFile = MVLContext.urlFolderResolved(folder, logFileName(new Date()))
        _logDialog.open()
    }

    // Writes the log archive to file; done(ok) follows when it is written or failed.
    function exportLogTo(file, done) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        MVLContext.takeLog(file, function(ok) {
            if (!ok)
                console.warn("[FAIL] log export to", file, "failed")
            if (done)
                done(ok)
        })
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SET_REPORTISSUE, "exportlog")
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
        radius: _settings.height * 0.0228
    }

    // An on/off switch drawn as the toggle images.
    component Toggle: Image {
        id: _toggle

        property bool checked: false
        signal toggled()

        width: 64 * _settings._unit
        height: 36 * _settings._unit
        fillMode: Image.PreserveAspectFit
        source: checked ? "qrc:/image/time_stamp/toggle_on.svg" : "qrc:/image/time_stamp/toggle_off.svg"

        MouseArea {
            anchors.fill: parent
            onClicked: _toggle.toggled()
        }
    }

    contentItem: Item {
        Text {
            id: _title

            x: 40 * _settings._unit
            y: 32 * _settings._unit
            text: qsTr("Settings")
            font.pixelSize: 28 * _settings._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        Rectangle {
            id: _separator

            x: 40 * _settings._unit
            y: _title.y + _title.height + 16 * _settings._unit
            width: parent.width - 80 * _settings._unit
            height: 1
            color: MVLStyle.lightGrayColor
        }

        Flickable {
            id: _list

            x: 40 * _settings._unit
            y: _separator.y + 8 * _settings._unit
            width: _separator.width
            height: _close.y - y - 16 * _settings._unit
            contentHeight: _column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: _column

                width: _list.width

                Repeater {
                    id: _rows

                    model: _settings.rowTexts.length

                    delegate: Rectangle {
                        id: _row

                        required property int index
                        readonly property bool isHeading: index === 0 || index === 3
                        readonly property bool isPressable: index === 12 || index === 16

                        objectName: "row_" + index
                        width: _column.width
                        height: visible ? _list.height * 0.1757 : 0
                        visible: _settings.shown(index)
                        color: isPressable && _rowArea.pressed ? "#19a5b7f2" : "transparent"

                        MouseArea {
                            id: _rowArea

                            anchors.fill: parent
                            onClicked: _settings.activate(_row.index)
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: _settings.rowTexts[_row.index]
                            font.pixelSize: (_row.isHeading ? 20 : 22) * _settings._unit
                            font.bold: _row.isHeading
                            color: _row.isHeading ? MVLStyle.mainVisualColor : MVLStyle.dialogTextColor
                        }

                        Loader {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: {
                                switch (_row.index) {
                                case 1: return _importQuality
                                case 2: return _exportQuality
                                case 4: return _floatingToggle
                                case 5: return _auxiliaryToggle
                                case 7: return _audioInput
                                case 15: return _version
                                default: return null
                                }
                            }
                        }
                    }
                }
            }
        }

        XRoundColorButton {
            id: _close

            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _settings._unit
            width: 167 * _settings._unit
            height: 56 * _settings._unit
            text: qsTr("Close")
            onClicked: _settings.close()
        }
    }

    Component {
        id: _importQuality

        MVLSettingsComboBox {
            objectName: "importQuality"
            model: [qsTr("Full HD"), qsTr("4K")]
            currentIndex: Mirvale.importQuality
            onActivated: (index) => _settings.chooseQuality(true, index)
        }
    }
    Component {
        id: _exportQuality

        MVLSettingsComboBox {
            objectName: "exportQuality"
            model: [qsTr("Full HD"), qsTr("4K")]
            currentIndex: Mirvale.exportQuality
            onActivated: (index) => _settings.chooseQuality(false, index)
        }
    }
    Component {
        id: _floatingToggle

        Toggle {
            objectName: "floatingToggle"
            checked: Mirvale.usingFloatingTool
            onToggled: Mirvale.usingFloatingTool = !Mirvale.usingFloatingTool
        }
    }
    Component {
        id: _auxiliaryToggle

        Toggle {
            objectName: "auxiliaryToggle"
            checked: Mirvale.drawAuxiliaryLine
            onToggled: Mirvale.drawAuxiliaryLine = !Mirvale.drawAuxiliaryLine
        }
    }
    Component {
        id: _audioInput

        MVLSettingsComboBox {
            readonly property var devices: _settings.screenRecorder ? _settings.screenRecorder.audioDevices : []

            objectName: "audioInput"
            width: 320 * _settings._unit
            model: devices && devices.length > 0 ? devices : [qsTr("Not found")]
            enabled: _settings.usingScreenRecorder && !!devices && devices.length > 0
                     && !_settings.screenRecorder.isRecording
            onActiveFocusChanged: {
                if (activeFocus && _settings.screenRecorder)
                    _settings.screenRecorder.refreshDevicesInfo()
            }
            onActivated: (index) => _settings.chooseAudioInput(devices[index])
        }
    }
    Component {
        id: _version

        Row {
            spacing: 24 * _settings._unit

            Text {
                objectName: "versionText"
                anchors.verticalCenter: parent.verticalCenter
                text: _settings.versionText
                font.pixelSize: 22 * _settings._unit
                color: MVLStyle.dialogTextColor
            }
            XRoundColorButton {
                objectName: "checkUpdateButton"
                visible: Qt.platform.os !== "ios"
                height: 48 * _settings._unit
                text: qsTr("Check for updates")
                onClicked: _settings.checkForUpdates()
            }
        }
    }

    MVLHandwritingView {
        id: _handwriting
    }
    MVLOcrView {
        id: _ocr
    }
    MVLTextToSpeechView {
        id: _textToSpeech
    }
    MVLLiveStreamView {
        id: _liveStream
    }
    MVLCopyrightView {
        id: _copyright
    }
    MVLWatermarkView {
        id: _watermark
    }

    MVLCustomDialog {
        id: _logQuestion

        contentText: qsTr("Please provide the export log to Varo contact window. We are glad to help you.")
        buttonList: [
            { title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
            { title: qsTr("Export Log"), role: DialogButtonBox.AcceptRole }
        ]
        onRejected: close()
        onAccepted: {
            close()
            _settings.askLogFile()
        }
    }

    MVLFileDialog {
        id: _logDialog

        title: qsTr("Export log")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("Zip files (*.zip)")]
        onAccepted: _settings.exportLogTo(file)
        onRejected: MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SET_REPORTISSUE, "cancel")
    }
}
