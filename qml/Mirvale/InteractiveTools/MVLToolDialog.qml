import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "MVLWidgetRules.js" as Rules

// The card every classroom widget is built on: large in the middle of the screen, or a small pill
// along the right edge, or (for widgets with editing pages) an edit view; it can be dragged within
// the canvas. The screen is the parent's area (the widgets view covers the editor).
Item {
    id: _dialog

    property string title
    // Built only while the card is shown: a hidden card keeps its own properties, but its content
    // starts afresh on the next showing.
    property Component content
    readonly property alias contentItem: _content.item
    property bool minimizeEnabled: true
    property bool editEnabled: false
    property real titleSize: 32 * unit
    property bool isLargeView: true
    property bool isEditView: false
    property point largeViewPos: Qt.point((screenWidth - largeSize.width) / 2,
                                          (screenHeight - largeSize.height) / 2)
    property point editViewPos: Qt.point((screenWidth - editSize.width) / 2,
                                         (screenHeight - editSize.height) / 2)
    property point smallViewPos: Qt.point(screenWidth * 0.87188, screenHeight * 0.01481)
    property bool isDialogAtCenter: true
    property color defaultBackgroundColor: "#ffffff"
    property size largeSize: Qt.size(0, 0)
    property size smallSize: Qt.size(0, 0)
    property size editSize: largeSize
    property size maxSmallSize: smallSize
    // False for a widget that is not part of the program yet: the controls leading to it hide.
    property bool isAvailable: true
    // Where the card may be dragged; the widgets view hands in the canvas's rectangle.
    property rect dragBounds: Qt.rect(0, 0, screenWidth, screenHeight)

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real screenWidth: parent ? parent.width : 0
    readonly property real screenHeight: parent ? parent.height : 0
    readonly property real titleBarHeight: 80 * unit
    readonly property bool hasTitleBar: isLargeView || isEditView

    signal closed()
    // Pressed anywhere (the press goes on to what is under it).
    signal pressed()

    visible: false
    x: isLargeView ? largeViewPos.x : isEditView ? editViewPos.x : smallViewPos.x
    y: isLargeView ? largeViewPos.y : isEditView ? editViewPos.y : smallViewPos.y
    width: isLargeView ? largeSize.width : isEditView ? editSize.width : smallSize.width
    height: isLargeView ? largeSize.height : isEditView ? editSize.height : smallSize.height

    function open() {
        isEditView = false
        isLargeView = true
        if (isDialogAtCenter)
            largeViewPos = Qt.point((screenWidth - largeSize.width) / 2, (screenHeight - largeSize.height) / 2)
        visible = true
    }

    function switchToLargeView() {
        isEditView = false
        isLargeView = true
    }

    function switchToSmallView() {
        isEditView = false
        isLargeView = false
    }

    function switchToEditView() {
        isLargeView = false
        isEditView = true
    }

    function close() {
        visible = false
        closed()
    }

    // The drag, in global coordinates so that moving the card does not move the reference.
    QtObject {
        id: _drag

        property point lastGlobal
        property real travelled: 0
    }

    function _dragBy(dx, dy) {
        const size = Qt.size(width, height)
        const next = Rules.clampedMove(Qt.point(x, y), dx, dy, size, dragBounds)
        const pos = Qt.point(next.x, next.y)
        if (isLargeView)
            largeViewPos = pos
        else if (isEditView)
            editViewPos = pos
        else
            smallViewPos = pos
    }

    DropShadow {
        anchors.fill: _face
        source: _face
        radius: 16
        samples: 33
        verticalOffset: 4
        color: "#33000000"
    }

    Rectangle {
        id: _face

        anchors.fill: parent
        radius: _dialog.hasTitleBar ? 24 * _dialog.unit : height / 2
        color: _dialog.hasTitleBar ? _dialog.defaultBackgroundColor : "#f3ffffff"
    }

    // The drag area lies under the content: controls of the content take their own presses.
    MouseArea {
        objectName: "toolDialogDragArea"
        anchors.fill: parent
        onPressed: mouse => {
            _drag.travelled = 0
            _drag.lastGlobal = mapToGlobal(mouse.x, mouse.y)
        }
        onPositionChanged: mouse => {
            const global = mapToGlobal(mouse.x, mouse.y)
            const dx = global.x - _drag.lastGlobal.x
            const dy = global.y - _drag.lastGlobal.y
            _drag.travelled += Math.abs(dx) + Math.abs(dy)
            _drag.lastGlobal = global
            _dialog._dragBy(dx, dy)
        }
        onClicked: {
            if (!_dialog.isLargeView && !_dialog.isEditView && _drag.travelled < 4 * _dialog.unit)
                _dialog.switchToLargeView()
        }
        onWheel: wheel => { wheel.accepted = true }
    }

    Item {
        id: _titleBar

        visible: _dialog.hasTitleBar
        width: parent.width
        height: _dialog.titleBarHeight

        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * _buttons.width - 32 * _dialog.unit
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: _dialog.title
            font.pixelSize: _dialog.titleSize
            font.bold: true
            color: "#333333"
        }

        Row {
            id: _buttons

            anchors.right: parent.right
            anchors.rightMargin: 16 * _dialog.unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * _dialog.unit

            TitleButton {
                objectName: "toolDialogEditButton"
                visible: _dialog.editEnabled
                pictureName: "widget/edit"
                tipText: qsTr("Edit window")
                onClicked: _dialog.switchToEditView()
            }
            TitleButton {
                objectName: "toolDialogMinimizeButton"
                visible: _dialog.minimizeEnabled
                pictureName: "widget/minimize"
                tipText: qsTr("Minimize window")
                onClicked: _dialog.switchToSmallView()
            }
            TitleButton {
                objectName: "toolDialogCloseButton"
                pictureName: "widget/close"
                tipText: qsTr("Close")
                onClicked: _dialog.close()
            }
        }
    }

    component TitleButton: XAbstractButton {
        id: _button

        property string pictureName
        property string tipText

        width: 48 * _dialog.unit
        height: 48 * _dialog.unit
        padding: 10 * _dialog.unit
        hoverEnabled: true

        background: Rectangle {
            radius: width / 2
            color: _button.pressed ? "#1a4a6ee4" : _button.hovered ? "#0d000000" : "transparent"
        }
        contentItem: MVLIconImage {
            pictureName: _button.pictureName
            look: _button.pressed ? "select" : "normal"
        }
        MVLToolTip {
            visible: _button.hovered && _button.tipText !== ""
            text: _button.tipText
        }
    }

    Loader {
        id: _content

        anchors.fill: parent
        anchors.topMargin: _dialog.hasTitleBar ? _dialog.titleBarHeight : 0
        active: _dialog.visible && _dialog.content !== null
        sourceComponent: _dialog.content
    }

    // Above everything: a press anywhere is announced (the widgets view lifts the card) and goes
    // on to what lies under it.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            _dialog.pressed()
            mouse.accepted = false
        }
    }
}
