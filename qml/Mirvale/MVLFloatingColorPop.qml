import QtQuick
import QtQuick.Window
import Mirvale
import Mirvale.Controls
import "MVLFloatingRules.js" as Rules

// The floating tool's pen and highlighter pop-up: four widths, five preset colours and up to
// four custom colours of the user's, kept in the setting "customColorListFT" (apart from the main
// toolbar's). Each mode remembers its own colour, width and chosen custom colour. The custom
// colours are added, changed and deleted in the canvas tools' custom colour editor.
//
// The editor opens in a small window of its own beside the pop-up, which takes the keyboard
// focus while it is open so that its red, green and blue fields take typing: the drawing overlay
// that holds the pop-up never takes the focus (see MVLFloatingWorkspace). The window is frameless
// and stays on top, so it shares the palette's layer and leaves the overlay where it is.
Rectangle {
    id: _pop

    enum Mode {
        PEN = 0,
        HIGHLIGHTER = 1
    }

    property int mode: MVLFloatingColorPop.Mode.PEN
    property var lastPenColor: Rules.defaultPenColors.slice()
    property var lastPenWidthIndex: Rules.defaultWidthIndexes.slice()
    property var customColorSelectIndex: [-1, -1]
    // The custom colours, the add entry last.
    property var customColorList: [Rules.addEntry]
    readonly property string currentColor: lastPenColor[mode]
    readonly property int currentWidthIndex: lastPenWidthIndex[mode]
    readonly property real currentWidth: MVLStyle.widthArray[currentWidthIndex]
    readonly property string modeName: mode === MVLFloatingColorPop.Mode.PEN ? "pen" : "highlighter"
    readonly property alias customColorEditor: _editor
    readonly property alias customColorWindow: _editorWindow
    readonly property real _unit: MVLStyle.uiScaleFactor

    width: 360 * _unit
    height: 232 * _unit
    radius: 16 * _unit
    color: "white"
    border.color: "#e5e5e5"
    visible: false

    function open() {
        customColorList = Rules.storedList(MVLContext.setting("customColorListFT", []), customColorList,
                                           (dropped) => console.warn("[FAIL] customColorListFT: dropped", dropped))
        visible = true
    }

    function close() {
        _editor.closeCustomColorPop()
        visible = false
    }

    // Width choice i (0 to 3) is the style's width i + 1.
    function chooseWidth(i) {
        _editor.closeCustomColorPop()
        _setAt("lastPenWidthIndex", i + 1)
        MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_STROKESIZE,
                               modeName, MVLStyle.widthArray[i + 1])
    }

    function choosePreset(colour) {
        _editor.closeCustomColorPop()
        _setAt("lastPenColor", colour)
        _setAt("customColorSelectIndex", -1)
        MVLDataCollection.color(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_COLOR, true, colour, modeName)
    }

    // A left click on a custom colour.
    function chooseCustom(index) {
        _editor.closeCustomColorPop()
        _chooseCustom(index)
    }

    // A right click or a long press on a custom colour: chosen, and open for changing.
    function editCustom(index) {
        _chooseCustom(index)
        _editor.action("Update", customColorList[index])
    }

    // A tap or long press on the add entry.
    function addCustom() {
        _editor.action("Add", Rules.newCustomColor)
    }

    // The editor's result for this mode.
    function applyEdit(action, colour) {
        const hex = MVLContext.colorHex(colour)
        const next = Rules.edit({ list: customColorList, colors: lastPenColor, customIndexes: customColorSelectIndex },
                                mode, action, hex)
        customColorList = next.list
        lastPenColor = next.colors
        customColorSelectIndex = next.customIndexes
        _editor.closeCustomColorPop()
        MVLContext.setSetting("customColorListFT", customColorList)
    }

    function _chooseCustom(index) {
        _setAt("lastPenColor", customColorList[index])
        _setAt("customColorSelectIndex", index)
        MVLDataCollection.color(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_COLOR, false,
                                customColorList[index], modeName)
    }

    // Lists are replaced whole so that bindings on them follow.
    function _setAt(name, value) {
        const copy = _pop[name].slice()
        copy[mode] = value
        _pop[name] = copy
    }

    // A press anywhere on the pop-up closes the editor, and nothing passes to the canvas below.
    MouseArea {
        anchors.fill: parent
        onPressed: _editor.closeCustomColorPop()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20 * _pop._unit
        spacing: 16 * _pop._unit

        Row {
            spacing: 20 * _pop._unit

            Repeater {
                model: 4

                Rectangle {
                    required property int index
                    readonly property bool isChosen: _pop.currentWidthIndex === index + 1

                    objectName: "floatingWidth" + index
                    width: 52 * _pop._unit
                    height: width
                    radius: width / 2
                    color: isChosen ? "#1a4a6ee4" : "transparent"
                    border.color: isChosen ? "#4a6ee4" : "#e5e5e5"

                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 8, MVLStyle.widthArray[index + 1] * _pop._unit)
                        height: width
                        radius: width / 2
                        color: _pop.currentColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: _pop.chooseWidth(index)
                    }
                }
            }
        }

        Row {
            spacing: 16 * _pop._unit

            Repeater {
                model: Rules.presetColors

                Rectangle {
                    required property string modelData

                    objectName: "floatingPreset_" + modelData
                    width: 48 * _pop._unit
                    height: width
                    radius: width / 2
                    color: modelData
                    border.width: _pop.customColorSelectIndex[_pop.mode] < 0
                                  && Qt.colorEqual(_pop.currentColor, modelData) ? 3 * _pop._unit : 0
                    border.color: "#4a6ee4"

                    MouseArea {
                        anchors.fill: parent
                        onClicked: _pop.choosePreset(modelData)
                    }
                }
            }
        }

        Row {
            spacing: 16 * _pop._unit

            Repeater {
                model: _pop.customColorList

                Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool isAdd: modelData === Rules.addEntry

                    objectName: isAdd ? "floatingCustomAdd" : "floatingCustom" + index
                    width: 48 * _pop._unit
                    height: width
                    radius: width / 2
                    color: isAdd ? "white" : modelData
                    border.width: isAdd || _pop.customColorSelectIndex[_pop.mode] === index ? 3 * _pop._unit : 0
                    border.color: isAdd ? "#e5e5e5" : "#4a6ee4"

                    MVLIconImage {
                        anchors.centerIn: parent
                        width: 28 * _pop._unit
                        height: width
                        visible: parent.isAdd
                        pictureName: "button/control/add"
                        look: "select"
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: (mouse) => {
                            if (parent.isAdd)
                                _pop.addCustom()
                            else if (mouse.button === Qt.RightButton)
                                _pop.editCustom(index)
                            else
                                _pop.chooseCustom(index)
                        }
                        onPressAndHold: {
                            if (parent.isAdd)
                                _pop.addCustom()
                            else
                                _pop.editCustom(index)
                        }
                    }
                }
            }
        }
    }

    // Where the editor goes, in the pop-up's coordinates: beside it on the side with room, and
    // inside its parent's height.
    function _editorPlace() {
        const gap = 12 * _unit
        const area = _pop.parent
        const x = area && _pop.x + _pop.width + gap + _editor.width > area.width ? -_editor.width - gap
                                                                               : _pop.width + gap
        const y = area ? Math.max(-_pop.y, Math.min(0, area.height - _pop.y - _editor.height)) : 0
        return Qt.point(x, y)
    }

    // Shows the editor's window at its place and gives it the focus, or hides it.
    function _showEditorWindow(shown) {
        if (!shown) {
            _editorWindow.hide()
            return
        }
        const place = _editorPlace()
        const global = _pop.mapToGlobal(place.x, place.y)
        _editorWindow.x = Math.round(global.x - _editorWindow.margin)
        _editorWindow.y = Math.round(global.y - _editorWindow.margin)
        _editorWindow.show()
        _editorWindow.raise()
        _editorWindow.requestActivate()
    }

    Window {
        id: _editorWindow

        // Room for the editor's shadow.
        readonly property real margin: 16 * _pop._unit

        objectName: "floatingCustomColorWindow"
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
        transientParent: null
        // Qt makes a window declared inside an item transient for that item's window. Window
        // managers count a focused transient as focus on its parent, and would then lift the
        // screen-sized overlay above the palette.
        onTransientParentChanged: if (transientParent) transientParent = null
        color: "transparent"
        title: "Mirvale custom colour"
        width: Math.ceil(_editor.width + 2 * margin)
        height: Math.ceil(_editor.height + 2 * margin)
        visible: false

        MVLCustomColorPop {
            id: _editor

            objectName: "floatingCustomColorEditor"
            x: _editorWindow.margin
            y: _editorWindow.margin
            onCustomColorChanged: (act, colour) => _pop.applyEdit(act, colour)
            onVisibleChanged: _pop._showEditorWindow(visible)
        }
    }
}
