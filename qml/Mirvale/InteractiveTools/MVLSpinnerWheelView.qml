import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import Mirvale.Multimedia
import PivraLottie 2.0
import "MVLSpinnerRules.js" as Rules
import "MVLWidgetRules.js" as WidgetRules

// The spinner wheel: picks one entry of a template at random with a spinning wheel, an optional
// sound and effect, and shows the result large. Templates: three built in, the user's own (kept in
// the setting "spinnerWheel"), and the add entry at the end of the list.
MVLToolDialog {
    id: _spinner

    enum Status {
        Initial,
        Rotating,
        Finish
    }

    property int status: MVLSpinnerWheelView.Status.Initial
    property string result
    property int resultIndex: 0
    property real resultAngle: 0
    property real finalAngle: 0
    property int currentTemplateIndex: 0
    property var sliceValues: []
    property int rotationTime: 3000
    property int delayTime: 1000
    property real startTime: 0
    property bool isEditComponent: false
    property string editGroup
    property var templateData: []
    // The clock and the random source; tests hand in their own.
    property var now: () => Date.now()
    property var random: () => Math.random()
    // Set by the first spin, until the card closes.
    property bool hasSpun: false

    readonly property var builtInTemplates: [
        { name: qsTr("Group"), slices: [1, 2, 3, 4, 5, 6].map(i => qsTr("Group") + i), sound: 0, color: 0 },
        { name: qsTr("English"), slices: ["S+V", "S+V+C", "S+V+O", "S+V+O1+O2", "S+V+O+C"], sound: 0, color: 2 },
        { name: qsTr("Chance and Destiny"),
          slices: [qsTr("Destiny"), qsTr("Destiny"), qsTr("Destiny"), qsTr("Chance"), qsTr("Chance"),
                   qsTr("Destiny"), qsTr("Destiny"), qsTr("Destiny"), qsTr("Chance"), qsTr("Again")],
          sound: 0, color: 3 },
    ]
    readonly property int builtInCount: builtInTemplates.length
    readonly property var currentTemplate: templateData[currentTemplateIndex] || { name: "", slices: [], sound: 0, color: 0 }
    readonly property int sliceCount: currentTemplate.slices.length
    readonly property var soundSources: ["", "qrc:/audio/tool/spinner_celebrate.mp3", "qrc:/audio/tool/spinner_badluck.mp3"]
    readonly property var effectSources: ["", "qrc:/image/lottie/spinner_effect_celebrate.json",
                                          "qrc:/image/lottie/spinner_effect_badluck.json"]
    readonly property var effectOpacities: [0, 1, 0.4]
    // The effect shown over the card while the result stands; 0 for none.
    property int playingEffect: 0

    // A spin started: the large view animates the wheel from `from` to `resultAngle`.
    signal spinStarted(real from)

    title: isEditComponent ? (editGroup === "" ? qsTr("Add template") : qsTr("Edit template"))
                           : qsTr("SpinnerWheel")
    largeSize: Qt.size(800 * unit, 845 * unit)
    smallSize: Qt.size(230 * unit, 64 * unit)
    maxSmallSize: smallSize
    minimizeEnabled: hasSpun && !isEditComponent

    // ---- templates ----

    function isBuiltInName(name) {
        return builtInTemplates.some(t => t.name === name)
    }

    function userTemplates() {
        return templateData.slice(builtInCount, templateData.length - 1)
    }

    function loadTemplates() {
        const stored = Rules.templatesFromStored(WidgetRules.storedList(MVLContext.setting("spinnerWheel")))
        templateData = builtInTemplates.concat(stored, [{ name: "", slices: [], sound: 0, color: 0 }])
    }

    function storeTemplates() {
        MVLContext.setSetting("spinnerWheel", WidgetRules.listToStore(userTemplates()))
    }

    // Chooses template `index`; the add entry at the end cannot be chosen.
    function selectTemplate(index) {
        if (index < 0 || index >= templateData.length - 1)
            return false
        currentTemplateIndex = index
        const n = templateData[index].slices.length
        sliceValues = Array.from({ length: n }, () => 100 / n)
        return true
    }

    // Saves the editor's template: `editGroup` names the one replaced (empty: a new one).
    function saveTemplate(template) {
        const list = templateData.slice()
        const index = editGroup === "" ? -1 : list.findIndex((t, i) => i >= builtInCount && t.name === editGroup)
        let selected = currentTemplateIndex
        if (index >= 0) {
            list[index] = template
        } else {
            list.splice(list.length - 1, 0, template)
            selected = list.length - 2
        }
        templateData = list
        storeTemplates()
        selectTemplate(selected)
        isEditComponent = false
    }

    // Removes the template being edited; the selection moves to the one before it.
    function deleteTemplate() {
        const index = templateData.findIndex((t, i) => i >= builtInCount && t.name === editGroup)
        if (index < 0)
            return
        const list = templateData.slice()
        list.splice(index, 1)
        templateData = list
        selectTemplate(index - 1)
        isEditComponent = false
        storeTemplates()
    }

    function openEditor(name) {
        editGroup = name
        isEditComponent = true
    }

    // ---- spinning ----

    function spin() {
        if (status !== MVLSpinnerWheelView.Status.Initial || sliceCount === 0)
            return
        const from = resultAngle
        resultAngle = Rules.spinTarget(from, random())
        _resultTimer.interval = rotationTime + delayTime
        _resultTimer.restart()
        startTime = now()
        status = MVLSpinnerWheelView.Status.Rotating
        hasSpun = true
        const r = Rules.result(resultAngle, sliceCount)
        finalAngle = r.finalAngle
        resultIndex = r.index
        result = currentTemplate.slices[r.index]
        spinStarted(from)
    }

    function showResult() {
        status = MVLSpinnerWheelView.Status.Finish
        const sound = currentTemplate.sound
        if (sound > 0)
            playEffect(sound, false)
    }

    // Plays sound and effect `kind` once; `preview`: over the editor's wheel, once.
    function playEffect(kind, preview) {
        // The player (and its audio output) is made on the first sound only.
        if (!_sound)
            _sound = _soundComponent.createObject(_spinner)
        _sound.stop()
        _sound.source = soundSources[kind]
        _sound.play()
        playingEffect = kind
    }

    function backToInitial() {
        status = MVLSpinnerWheelView.Status.Initial
        playingEffect = 0
        if (_sound)
            _sound.stop()
    }

    // ---- CSV ----

    // A new template in the editor from the CSV file at `url`.
    function importCsv(url) {
        const template = Rules.templateFromCsv(MVLContext.urlFileName(url), MVLSceneImport.loadCSV(url))
        if (contentItem && contentItem.editor)
            contentItem.editor.take(template)
        return template
    }

    function exportCsv(url, slices) {
        MVLSceneImport.saveCSV(url, slices, 1)
    }

    onClosed: {
        _resultTimer.stop()
        if (_sound)
            _sound.stop()
        result = ""
        resultAngle = 0
        finalAngle = 0
        resultIndex = 0
        isEditComponent = false
        editGroup = ""
        status = MVLSpinnerWheelView.Status.Initial
        hasSpun = false
        playingEffect = 0
        selectTemplate(0)
    }

    Component.onCompleted: {
        loadTemplates()
        selectTemplate(0)
    }

    Timer {
        id: _resultTimer
        onTriggered: _spinner.showResult()
    }

    property var _sound: null

    Component {
        id: _soundComponent
        Audio {}
    }

    content: Item {
        id: _page

        readonly property Item editor: _editorLoader.item

        Loader {
            id: _largeLoader

            anchors.fill: parent
            active: _spinner.isLargeView && !_spinner.isEditComponent
            sourceComponent: largePage
        }
        Loader {
            id: _editorLoader

            anchors.fill: parent
            active: _spinner.isLargeView && _spinner.isEditComponent
            sourceComponent: editorPage
        }
        Loader {
            anchors.fill: parent
            active: !_spinner.isLargeView && !_spinner.isEditView
            sourceComponent: pill
        }
        // Over the whole card, made only while an effect plays.
        Loader {
            anchors.fill: parent
            anchors.topMargin: -_spinner.titleBarHeight
            active: _spinner.isLargeView && _spinner.playingEffect > 0
            sourceComponent: PivraLottieEffect {}
        }
    }

    component PivraLottieEffect: LottieAnimation {
        objectName: "spinnerEffect"
        source: _spinner.effectSources[_spinner.playingEffect]
        opacity: _spinner.effectOpacities[_spinner.playingEffect]
        loops: _spinner.isEditComponent ? 1 : -1
        autoPlay: true
        onFinished: {
            if (_spinner.isEditComponent)
                _spinner.playingEffect = 0
        }
    }

    // ---- the large page: wheel, pointer, play button, result, template list ----
    property Component largePage: Item {
        id: _large

        MVLSpinnerWheel {
            id: _wheel

            objectName: "spinnerWheel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24 * _spinner.unit
            width: 600 * _spinner.unit
            height: width
            slices: _spinner.currentTemplate.slices
            colorSet: _spinner.currentTemplate.color
            fontPixelSize: 40 * _spinner.unit
            angle: _spinner.resultAngle
            showResult: _spinner.status === MVLSpinnerWheelView.Status.Finish
            resultIndex: _spinner.resultIndex
            resultText: _spinner.result
            onResultClicked: _spinner.backToInitial()
            onPlayClicked: _spinner.spin()
            playVisible: _spinner.status === MVLSpinnerWheelView.Status.Initial

            NumberAnimation {
                id: _spinAnimation
                target: _wheel
                property: "angle"
            }
            Connections {
                target: _spinner
                function onSpinStarted(from) {
                    _spinAnimation.stop()
                    _spinAnimation.from = from
                    _spinAnimation.to = _spinner.resultAngle
                    _spinAnimation.duration = _spinner.rotationTime
                    _spinAnimation.easing.type = Easing.InOutQuad
                    _spinAnimation.start()
                }
            }
            Component.onCompleted: {
                // Back to large view during a spin: the rest of it plays on.
                const remaining = _spinner.rotationTime - (_spinner.now() - _spinner.startTime)
                if (_spinner.status === MVLSpinnerWheelView.Status.Rotating && remaining > 0) {
                    _spinAnimation.from = Rules.resumeFrom(_spinner.resultAngle, remaining)
                    _spinAnimation.to = _spinner.resultAngle
                    _spinAnimation.duration = remaining
                    _spinAnimation.easing.type = Easing.Linear
                    _spinAnimation.start()
                }
            }
        }

        MVLSpinnerTemplateList {
            objectName: "spinnerTemplateList"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: _wheel.bottom
            anchors.topMargin: 32 * _spinner.unit
            spinner: _spinner
            enabled: _spinner.status === MVLSpinnerWheelView.Status.Initial
        }
    }

    // ---- the template editor ----
    property Component editorPage: MVLSpinnerTemplateEditor {
        spinner: _spinner
    }

    // ---- the pill ----
    property Component pill: Item {
        readonly property bool rotating: _spinner.status === MVLSpinnerWheelView.Status.Rotating
        property int frame: 0

        Timer {
            interval: 300
            repeat: true
            running: parent.rotating
            onTriggered: parent.frame = (parent.frame + 1) % 3
        }
        MVLIconImage {
            id: _icon
            anchors.left: parent.left
            anchors.leftMargin: 16 * _spinner.unit
            anchors.verticalCenter: parent.verticalCenter
            width: 40 * _spinner.unit
            height: width
            rotation: parent.frame * 120
            pictureName: "tool/spinner"
        }
        Rectangle {
            objectName: "spinnerPillResult"
            anchors.left: _icon.right
            anchors.leftMargin: 12 * _spinner.unit
            anchors.right: parent.right
            anchors.rightMargin: 12 * _spinner.unit
            anchors.verticalCenter: parent.verticalCenter
            height: 44 * _spinner.unit
            radius: height / 2
            color: parent.rotating ? Qt.rgba(0x0e / 255, 0x18 / 255, 0x3a / 255, 0.2)
                                   : Rules.fillColor(_spinner.currentTemplate.color, _spinner.resultIndex)
            Text {
                anchors.fill: parent
                anchors.margins: 8 * _spinner.unit
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: parent.parent.rotating ? "" : _spinner.result
                font.family: "Roboto"
                font.pixelSize: 24 * _spinner.unit
                color: Rules.textColor(_spinner.currentTemplate.color, _spinner.resultIndex)
            }
        }
    }
}
