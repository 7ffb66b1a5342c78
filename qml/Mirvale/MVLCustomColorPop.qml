import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects

// The custom colour editor: a colour is composed on the palette, on the wheel or picked from the
// screen, then saved ("Add" or "Update") or deleted. It reports the result through
// customColorChanged and stores nothing itself; the colour panel and the background pops keep
// the lists.
Item {
    id: _customColorPop

    readonly property real _unit: MVLStyle.uiScaleFactor
    // The colour being edited and the action the pop was opened for ("Add", "Update", "Delete"
    // or empty).
    property string currentSelectColor: MVLContext.colorHex(MVLStyle.customizedDefaultColor)
    property string act: ""
    // 0: the palette, 1: the wheel.
    property int currentTab: 1
    readonly property alias colorPalette: _palette
    readonly property alias wheel: _wheel
    // The screen picker takes colours only where the platform can read the screen (X11).
    readonly property bool canPickScreen: Qt.platform.pluginName === "xcb"
    // The main window's screen-colour picker; found by its id when the pop opens.
    property var grabScreenColorView: null
    property bool isPicking: false

    signal customColorChanged(string act, color color)

    visible: false
    width: 320 * _unit
    height: 454 * _unit

    function _hexOf(c) {
        const value = MVLContext.asColor(c)
        return value.valid ? MVLContext.colorHex(MVLStyle.toNormalColor(value)) : ""
    }

    // Opens the pop for an action on a colour.
    function action(act, color) {
        const hex = _hexOf(color) || MVLContext.colorHex(MVLStyle.customizedDefaultColor)
        _customColorPop.act = act
        currentSelectColor = hex
        visible = true
        if (act === "Update") {
            currentTab = _palette.updateSelectFrameByColor(hex) ? 0 : 1
            _wheel.setColor(hex)
        } else {
            currentTab = 1
            if (Qt.colorEqual(hex, MVLStyle.customizedDefaultColor))
                _palette.updateSelectFrame(6, 3, hex)
            else if (!Qt.colorEqual(hex, MVLStyle.defaultBgColor))
                _palette.updateSelectFrameByColor(hex)
            _wheel.setColor(hex)
        }
        return true
    }

    function closeCustomColorPop() {
        visible = false
        act = ""
        _stopPicking()
    }

    function showPalette() {
        currentTab = 0
        _palette.updateSelectFrameByColor(currentSelectColor)
        _wheel.setColor(currentSelectColor)
    }

    function showWheel() {
        currentTab = 1
        _wheel.setColor(currentSelectColor)
        _palette.updateSelectFrameByColor(currentSelectColor)
    }

    function save() {
        act = act === "Update" ? "Update" : "Add"
        const reported = act
        const color = currentSelectColor
        visible = false
        customColorChanged(reported, color)
    }

    function deleteColor() {
        act = "Delete"
        const color = currentSelectColor
        visible = false
        customColorChanged("Delete", color)
    }

    function _findGrabber() {
        if (grabScreenColorView)
            return grabScreenColorView
        try {
            return _grabScreenColorView
        } catch (e) {
            return null
        }
    }

    // Ends any editing, then lets the main window's picker read the screen.
    function pickScreenColor() {
        const grabber = _findGrabber()
        if (!grabber || !canPickScreen) {
            console.info("[SKIP] MVLCustomColorPop: no screen colour picker here")
            return false
        }
        try {
            if (Mirvale.editor && Mirvale.editor.finishEditing)
                Mirvale.editor.finishEditing()
        } catch (e) {
        }
        _grabConnection.target = grabber
        isPicking = true
        grabber.active = true
        return true
    }

    function _stopPicking() {
        isPicking = false
        _wheel.previewOverride = ""
    }

    Connections {
        id: _grabConnection

        target: null
        ignoreUnknownSignals: true

        function onGrabColorChanged(color, isMoving) {
            if (!_customColorPop.isPicking)
                return
            const hex = MVLContext.colorHex(MVLStyle.toNormalColor(color))
            if (isMoving) {
                _wheel.previewOverride = hex
                return
            }
            _customColorPop._stopPicking()
            if (_wheel.visible && _customColorPop.visible) {
                _wheel.setColor(hex)
                _customColorPop.currentSelectColor = hex
            }
        }
    }

    DropShadow {
        anchors.fill: _background
        source: _background
        radius: 16
        samples: 33
        color: "#33000000"
    }

    Rectangle {
        id: _background

        anchors.fill: parent
        radius: 16 * _customColorPop._unit
        color: "white"
    }

    // Presses on the pop go no further.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
    }

    Item {
        id: _tabs

        x: 16 * _customColorPop._unit
        y: 8 * _customColorPop._unit
        width: parent.width - 2 * x
        height: 48 * _customColorPop._unit

        Row {
            spacing: 8 * _customColorPop._unit

            TabButton {
                objectName: "paletteTab"
                icon: "qrc:/image/pen/colorpalette.svg"
                tip: qsTr("Color palette")
                selected: _customColorPop.currentTab === 0
                onActivated: _customColorPop.showPalette()
            }

            TabButton {
                objectName: "wheelTab"
                icon: "qrc:/image/pen/colorwheel.svg"
                tip: qsTr("Color wheel")
                selected: _customColorPop.currentTab === 1
                onActivated: _customColorPop.showWheel()
            }
        }

        Rectangle {
            objectName: "popTabUnderline"
            width: 40 * _customColorPop._unit
            height: 2
            y: _tabs.height - height
            x: _customColorPop.currentTab * (48 + 8) * _customColorPop._unit + 4 * _customColorPop._unit
            color: MVLStyle.mainVisualColor

            Behavior on x {
                NumberAnimation {
                    duration: 200
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8 * _customColorPop._unit

            TabButton {
                objectName: "eyedropperButton"
                visible: _customColorPop.act === "Add" && _customColorPop.currentTab === 1
                         && _customColorPop.canPickScreen
                icon: _customColorPop.isPicking ? "qrc:/image/pen/eyedropper_select.svg"
                                                : "qrc:/image/pen/eyedropper_normal.svg"
                tip: qsTr("Color picker")
                selected: _customColorPop.isPicking
                onActivated: _customColorPop.pickScreenColor()
            }

            TabButton {
                objectName: "deleteButton"
                visible: _customColorPop.act !== "Add"
                icon: pressed ? "qrc:/image/button/delete_select.svg" : "qrc:/image/button/delete_normal.svg"
                tip: qsTr("Delete color")
                onActivated: _customColorPop.deleteColor()
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            anchors.bottom: parent.bottom
            color: MVLStyle.penPopLineBorderColor
        }
    }

    MVLCustomColorPalette {
        id: _palette

        objectName: "customColorPalette"
        visible: _customColorPop.currentTab === 0
        x: 8 * _customColorPop._unit
        y: _tabs.y + _tabs.height + 12 * _customColorPop._unit
        width: parent.width - 2 * x
        height: _saveButton.y - y - 12 * _customColorPop._unit
        onColorSelected: (color) => {
            _customColorPop.currentSelectColor = color
            _wheel.setColor(color)
        }
    }

    MVLCustomColorWheel {
        id: _wheel

        objectName: "customColorWheel"
        visible: _customColorPop.currentTab === 1
        x: 8 * _customColorPop._unit
        y: _tabs.y + _tabs.height + 4 * _customColorPop._unit
        width: parent.width - 2 * x
        height: _saveButton.y - y
        colorTarget: _customColorPop
    }

    Rectangle {
        id: _saveButton

        objectName: "saveButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height - 20 * _customColorPop._unit
        width: parent.width - 64 * _customColorPop._unit
        height: 44 * _customColorPop._unit
        radius: height / 2
        color: _saveArea.pressed ? Qt.darker(MVLStyle.mainVisualColor, 1.1) : MVLStyle.mainVisualColor

        Text {
            anchors.centerIn: parent
            text: qsTr("Save")
            color: "white"
            font.pixelSize: 19.2 * _customColorPop._unit
        }

        MouseArea {
            id: _saveArea

            anchors.fill: parent
            onClicked: _customColorPop.save()
        }
    }

    component TabButton: Item {
        id: _button

        property string icon
        property string tip
        property bool selected: false
        readonly property alias pressed: _buttonArea.pressed

        signal activated()

        width: 48 * MVLStyle.uiScaleFactor
        height: 44 * MVLStyle.uiScaleFactor

        Image {
            anchors.centerIn: parent
            width: 28 * MVLStyle.uiScaleFactor
            height: width
            sourceSize: Qt.size(width, height)
            source: _button.icon
            opacity: _button.selected || _buttonArea.containsMouse ? 1 : 0.7
        }

        MouseArea {
            id: _buttonArea

            anchors.fill: parent
            hoverEnabled: true
            onClicked: _button.activated()
        }

        MVLToolTip {
            visible: _buttonArea.containsMouse && _button.tip !== ""
            contentText: _button.tip
        }
    }
}
