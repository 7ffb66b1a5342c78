import QtQuick
import Mirvale
import Mirvale.Views
import "MVLStationeryGeometry.js" as Geometry

// The set square: a right-angled triangle with its long edge on top, turning about the middle of
// that edge. Its inside moves it; the three transparent zones along its edges make the pen follow
// the edge they lie against; the corner buttons widen it.
Item {
    id: _setSquare

    property Item canvas: null
    property bool someToolDrawing: false
    property bool canStretch: true
    readonly property alias setSquareView: _view
    readonly property bool isDrawing: _view.isDrawing
    readonly property real _f: MVLStyle.stationeryFactor
    readonly property real defaultWidth: 890 * _f
    readonly property real minWidth: 644 * _f
    readonly property real maxWidth: Math.max(minWidth, MVLStyle.screenGeometry.width)
    readonly property real resizeBtnSize: 85 * _f
    // Degrees, about (width / 2, 0).
    property real rotateOnDefinedCenter: 0
    readonly property real skewLineOffset: MVLStyle.relativeSize(width, 0.227)
    readonly property real validDrawRange: {
        const page = canvas ? canvas.pageModel : null
        if (!page)
            return 0
        const widths = MVLStyle.widthArray
        return widths[widths.length - 1] * MVLStyle.uiScaleFactor * Math.max(1, page.scale)
    }

    property point _turnCentre
    property real _lastStretchX: 0

    signal touchSetSquare()

    visible: false
    width: defaultWidth
    height: width / 2
    transform: Rotation {
        origin.x: _setSquare.width / 2
        origin.y: 0
        angle: _setSquare.rotateOnDefinedCenter
    }

    function readyToOpen() {
        width = defaultWidth
        // Centred where it is shown: the screen's geometry is not the window's when the window
        // does not fill the screen.
        const area = canvas ?? parent
        if (area) {
            x = (area.width - width) / 2
            y = (area.height - height) / 2
        }
        rotateOnDefinedCenter = 0
        visible = true
        // The scale is laid out for the size the tool is shown at.
        _view.update()
    }

    function typeAngle(degrees) {
        if (!someToolDrawing)
            rotateOnDefinedCenter = -degrees
    }

    function _pressZone(zone, lineType, mouse) {
        mouse.accepted = false
        if (canvas && (canvas.mode === MVLCanvasView.ModePolyline
                       || canvas.mode === MVLCanvasView.ModeCalligraphy)) {
            _view.lineType = lineType
            _view.drawItem = zone
            _view.isDrawing = true
        }
        touchSetSquare()
    }

    MVLSetSquareView {
        id: _view

        objectName: "setSquareView"
        anchors.fill: parent
        stretchable: _setSquare.canStretch
        font.pixelSize: 12 * _setSquare._f
    }

    Image {
        anchors.fill: parent
        z: -1
        source: !visible ? "" : _setSquare.canStretch ? "qrc:/image/tool/set_square_360degree_no_unit.svg"
                                                      : "qrc:/image/tool/set_square_360degree.svg"
        sourceSize: Qt.size(width, height)
    }

    // Only the triangle moves the set square; the rest of its box belongs to what lies below.
    MVLToolDragArea {
        objectName: "setSquareBody"
        anchors.fill: parent
        target: _setSquare
        blocked: _setSquare.someToolDrawing
        accepts: (x, y) => Geometry.setSquareContains(x, y, _setSquare.width, _setSquare.height)
        onTouched: _setSquare.touchSetSquare()
    }

    // ---- drawing zones, validDrawRange deep, outside each edge ----

    MouseArea {
        id: _topZone

        objectName: "setSquareTopZone"
        y: -height
        width: _setSquare.width
        height: _setSquare.validDrawRange
        onPressed: mouse => _setSquare._pressZone(_topZone, MVLSetSquareView.TopLine, mouse)
    }

    MouseArea {
        id: _leftZone

        objectName: "setSquareLeftZone"
        x: -_setSquare.skewLineOffset
        width: _setSquare.width * Math.SQRT1_2
        height: _setSquare.validDrawRange
        transformOrigin: Item.TopLeft
        rotation: 45
        onPressed: mouse => _setSquare._pressZone(_leftZone, MVLSetSquareView.LeftLine, mouse)
    }

    MouseArea {
        id: _rightZone

        objectName: "setSquareRightZone"
        x: _setSquare.width / 2 + _setSquare.skewLineOffset
        y: _setSquare.height
        width: _setSquare.width * Math.SQRT1_2
        height: _setSquare.validDrawRange
        transformOrigin: Item.TopLeft
        rotation: -45
        onPressed: mouse => _setSquare._pressZone(_rightZone, MVLSetSquareView.RightLine, mouse)
    }

    // ---- stretch buttons at both ends of the long edge ----

    Repeater {
        model: _setSquare.canStretch ? 2 : 0

        // A triangle pointing down: the lower half of a square turned by 45 degrees.
        Item {
            id: _corner

            required property int index
            readonly property bool isLeft: index === 0

            objectName: isLeft ? "setSquareStretchLeft" : "setSquareStretchRight"
            x: isLeft ? 0 : _setSquare.width - width
            width: _setSquare.resizeBtnSize
            height: _setSquare.resizeBtnSize / 2
            clip: true

            Rectangle {
                x: (parent.width - width) / 2
                y: -height / 2
                width: parent.width * Math.SQRT1_2
                height: width
                rotation: 45
                color: "#33a5b7f2"
            }

            MouseArea {
                anchors.fill: parent
                onPressed: mouse => {
                    _setSquare._lastStretchX = mapToItem(_setSquare, mouse.x, mouse.y).x
                    _setSquare.touchSetSquare()
                }
                onPositionChanged: mouse => {
                    if (_setSquare.someToolDrawing)
                        return
                    const now = mapToItem(_setSquare, mouse.x, mouse.y).x
                    const move = (now - _setSquare._lastStretchX) * (_corner.isLeft ? -1 : 1)
                    const newWidth = _setSquare.width + 2 * move
                    if (newWidth >= _setSquare.minWidth && newWidth <= _setSquare.maxWidth) {
                        _setSquare.x -= move
                        _setSquare.width = newWidth
                        // The middle stays put, so the finger's local x grew by the move.
                        _setSquare._lastStretchX = now + move
                    }
                }
            }
        }
    }

    // ---- turning point, buttons and angle ----

    // A half disc below the long edge marks the turning point.
    Item {
        objectName: "setSquareTurningPoint"
        x: _setSquare.width / 2 - width / 2
        width: 20 * _setSquare._f
        height: width / 2
        clip: true

        Rectangle {
            y: -parent.height
            width: parent.width
            height: width
            radius: width / 2
            color: "#4a6ee4"
        }
    }

    MVLToolButton {
        objectName: "setSquareClose"
        x: _setSquare.width * 0.31011 - width / 2
        y: _setSquare.height * 0.08988 - height / 2
        image: "qrc:/image/tool/icon_tool_close.svg"
        onClicked: _setSquare.visible = false
    }

    MVLToolButton {
        id: _rotate

        objectName: "setSquareRotate"
        readonly property real restAngle: Geometry.angleAbout(Qt.point(0, 0),
                                               Qt.point(_setSquare.width * (0.6337 - 0.5),
                                                        _setSquare.height * 0.08988))
        x: _setSquare.width * 0.6337 - width / 2
        y: _setSquare.height * 0.08988 - height / 2
        image: "qrc:/image/tool/icon_tool_rotate.svg"
        onPressedAt: mouse => {
            _setSquare.touchSetSquare()
            _setSquare._turnCentre = _setSquare.mapToItem(_setSquare.canvas, _setSquare.width / 2, 0)
        }
        onMovedTo: mouse => {
            if (_setSquare.someToolDrawing)
                return
            const p = area.mapToItem(_setSquare.canvas, mouse.x, mouse.y)
            if (Math.hypot(p.x - _setSquare._turnCentre.x, p.y - _setSquare._turnCentre.y)
                    < Geometry.minTurnDistance)
                return
            const finger = Math.floor(Geometry.angleAbout(_setSquare._turnCentre, p) + 360) % 360
            _setSquare.rotateOnDefinedCenter = finger - restAngle
        }
    }

    MVLAngleBubble {
        objectName: "setSquareAngle"
        x: _setSquare.width / 2 - width / 2
        y: _setSquare.height * 0.68539 - height / 2
        angle: ((360 - Math.round(_setSquare.rotateOnDefinedCenter)) % 360 + 360) % 360
        toolRotation: _setSquare.rotateOnDefinedCenter
        editable: !_setSquare.someToolDrawing
        onTyped: degrees => _setSquare.typeAngle(degrees)
    }
}
