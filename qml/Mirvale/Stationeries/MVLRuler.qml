import QtQuick
import Mirvale
import Mirvale.Views
import "MVLStationeryGeometry.js" as Geometry

// The ruler: its painted scale, a margin at each end that lengthens it, a middle that moves it,
// and on its centre line the close button, the centre dot, the angle bubble and the rotate
// button. A press in the strip along either long edge is left to the canvas, whose pen then
// snaps to that edge.
Item {
    id: _ruler

    property Item canvas: null
    property var editor: null
    property bool someToolDrawing: false
    readonly property alias rulerView: _view
    readonly property bool isDrawing: _view.isDrawing
    readonly property real _f: MVLStyle.stationeryFactor
    readonly property real defaultWidth: 660 * _f
    readonly property real defaultHeight: 161 * _f
    readonly property real defaultMargin: 30 * _f
    readonly property bool isTurning: _rotate.pressed
    readonly property bool isLengthening: _leftEnd.pressed || _rightEnd.pressed

    property var _turn: null
    property real _lastDistance: 0

    signal touchRuler()

    visible: false
    width: defaultWidth
    height: defaultHeight

    function readyToOpen() {
        width = defaultWidth
        height = defaultHeight
        rotation = 0
        const area = canvas ?? parent
        if (area) {
            x = (area.width - width) / 2
            y = (area.height - height) / 2
        }
        visible = true
        // The scale is laid out for the size the tool is shown at.
        _view.update()
    }

    // A typed counter-clockwise angle; ignored while the ruler turns, grows or draws.
    function typeAngle(degrees) {
        if (isTurning || isLengthening || isDrawing)
            return
        rotation = Geometry.rulerRotationForTyped(degrees)
    }

    function _centreInCanvas() {
        return mapToItem(canvas, width / 2, height / 2)
    }

    function _beginLengthen(area, mouse) {
        const c = _centreInCanvas()
        const p = area.mapToItem(canvas, mouse.x, mouse.y)
        _lastDistance = Math.hypot(p.x - c.x, p.y - c.y)
        touchRuler()
    }

    function _lengthen(area, mouse) {
        if (someToolDrawing)
            return
        const c = _centreInCanvas()
        const p = area.mapToItem(canvas, mouse.x, mouse.y)
        const distance = Math.hypot(p.x - c.x, p.y - c.y)
        const maxWidth = Math.max(defaultWidth, MVLStyle.screenGeometry.width)
        const newWidth = Math.min(maxWidth, Math.max(defaultWidth, width + 2 * (distance - _lastDistance)))
        x -= (newWidth - width) / 2
        width = newWidth
        _lastDistance = distance
    }

    onIsDrawingChanged: {
        if (isDrawing && editor)
            editor.finishEditing(true, false)
    }

    MVLRulerView {
        id: _view

        objectName: "rulerView"
        anchors.fill: parent
        font.pixelSize: 12 * _ruler._f
    }

    // The middle moves the ruler; the strips of snapTolerance along the long edges stay free.
    MVLToolDragArea {
        id: _move

        objectName: "rulerMiddle"
        target: _ruler
        blocked: _ruler.someToolDrawing
        x: _ruler.defaultMargin
        // The tolerance follows the ruler's height unless one is set.
        readonly property real strip: { _view.height; return _view.snapTolerance }
        y: strip
        width: _ruler.width - 2 * _ruler.defaultMargin
        height: Math.max(0, _ruler.height - 2 * strip)
        onTouched: _ruler.touchRuler()
    }

    Rectangle {
        x: _ruler.defaultMargin
        width: _ruler.width - 2 * _ruler.defaultMargin
        height: _ruler.height
        color: "#33a5b7f2"
        border.width: 1
        border.color: MVLStyle.rulerBorderColor
    }

    Repeater {
        model: 2

        Rectangle {
            required property int index

            x: index === 0 ? 0 : _ruler.width - width
            width: _ruler.defaultMargin
            height: _ruler.height
            color: "transparent"
            border.width: MVLStyle.relativeSize(_ruler.defaultMargin, 5.56)
            border.color: MVLStyle.rulerBorderColor

            Image {
                anchors.fill: parent
                source: visible ? "qrc:/image/tool/icon_scale_normal.svg" : ""
                sourceSize: Qt.size(width, height)
            }
        }
    }

    MouseArea {
        id: _leftEnd

        objectName: "rulerLeftEnd"
        width: _ruler.defaultMargin
        height: _ruler.height
        onPressed: mouse => _ruler._beginLengthen(_leftEnd, mouse)
        onPositionChanged: mouse => _ruler._lengthen(_leftEnd, mouse)
    }

    MouseArea {
        id: _rightEnd

        objectName: "rulerRightEnd"
        x: _ruler.width - width
        width: _ruler.defaultMargin
        height: _ruler.height
        onPressed: mouse => _ruler._beginLengthen(_rightEnd, mouse)
        onPositionChanged: mouse => _ruler._lengthen(_rightEnd, mouse)
    }

    // ---- centre line: close, centre dot, angle, rotate ----

    MVLToolButton {
        objectName: "rulerClose"
        anchors.verticalCenter: parent.verticalCenter
        x: _ruler.width * 0.3 - width / 2
        image: "qrc:/image/tool/icon_tool_close.svg"
        onClicked: _ruler.visible = false
    }

    Rectangle {
        anchors.centerIn: parent
        width: 10 * _ruler._f
        height: width
        radius: width / 2
        color: MVLStyle.mainVisualColor
    }

    MVLAngleBubble {
        id: _bubble

        objectName: "rulerAngle"
        anchors.verticalCenter: parent.verticalCenter
        x: _ruler.width * 0.6 - width / 2
        angle: Geometry.rulerShownAngle(_ruler.rotation)
        toolRotation: _ruler.rotation
        onTyped: degrees => _ruler.typeAngle(degrees)
    }

    MVLToolButton {
        id: _rotate

        objectName: "rulerRotate"
        anchors.verticalCenter: parent.verticalCenter
        x: _ruler.width * 0.7 - width / 2
        image: "qrc:/image/tool/icon_tool_rotate.svg"
        onPressedAt: mouse => {
            _ruler.touchRuler()
            _ruler._turn = Geometry.beginTurn(_ruler.rotation, _ruler._centreInCanvas(),
                                              area.mapToItem(_ruler.canvas, mouse.x, mouse.y))
        }
        onMovedTo: mouse => {
            if (_ruler.someToolDrawing || !_ruler._turn)
                return
            _ruler._turn = Geometry.moveTurn(_ruler._turn, _ruler._centreInCanvas(),
                                             area.mapToItem(_ruler.canvas, mouse.x, mouse.y))
            _ruler.rotation = _ruler._turn.rotation
        }
        onReleased: _ruler._turn = null
    }
}
