import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views
import "MVLStationeryGeometry.js" as Geometry

// The protractor: a half (or full) dial with two angle lines, a bar of buttons that draw the
// angle, the arc or the filled sector between the lines, and a drawing zone around the rim where
// the pen follows the dial. The item is the dial's square; its rotation is the dial's.
Item {
    id: _protractor

    property Item canvas: null
    property var editor: null
    property var analytics: MVLDataCollection
    property bool someToolDrawing: false
    readonly property alias protractorView: _view
    readonly property bool isDrawing: _view.isDrawing
    readonly property real _f: MVLStyle.stationeryFactor
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property real defaultWidth: 560 * _f
    property bool isCircle: false
    // The lines' own angles, 0 or below, growing counter-clockwise.
    property real firstAngle: 0
    property real secondAngle: -90
    readonly property real radius: width / 2
    readonly property real shownAngle: Math.abs(_view.vDegree - _view.hDegree)
    readonly property real angleLineLength: MVLStyle.widthArray[MVLStyle.widthArray.length - 1] * _f
    readonly property real validDrawRange: {
        const page = canvas ? canvas.pageModel : null
        if (!page)
            return 0
        const widths = MVLStyle.widthArray
        return widths[widths.length - 1] * _f * Math.max(1, page.scale)
    }
    readonly property real barHeight: 56 * _unit

    property var _turn: null
    property real _lastScaleX: 0

    signal touchProtractor()

    visible: false
    width: defaultWidth
    height: width

    function readyToOpen() {
        width = defaultWidth
        const area = canvas ?? parent
        if (area) {
            const toolbar = editor && editor.toolbar && area.width > area.height ? editor.toolbar.height : 0
            x = (area.width - width) / 2
            y = (area.height - toolbar - height) / 2
        }
        rotation = 0
        firstAngle = 0
        secondAngle = -90
        visible = true
    }

    function setCircle(on) {
        if (on === isCircle)
            return
        const shown = shownAngle
        isCircle = on
        if (on) {
            firstAngle = 0
            secondAngle = -shown
        }
        if (shown > 180)
            secondAngle = -180
    }

    // A typed angle between the lines; the second line moves, the first goes to 0.
    function typeAngle(degrees) {
        if (someToolDrawing || degrees < 0 || degrees > (isCircle ? 359 : 180)
                || degrees === Math.round(shownAngle))
            return
        firstAngle = 0
        secondAngle = -degrees
    }

    function _lineDegree(angle) {
        return (angle > 0 ? angle - 360 : angle) + rotation
    }

    function _centreInCanvas() {
        return mapToItem(canvas, width / 2, height / 2)
    }

    // The line's new angle for a finger at `p` (canvas coordinates), or null when the half
    // protractor cannot show it.
    function _angleForFinger(p) {
        const c = _centreInCanvas()
        let a = (Math.round(Geometry.angleAbout(c, p)) - rotation) % 360
        if (a > 0)
            a -= 360
        if (!isCircle && a < -180)
            return null
        return a
    }

    function _draw(type, label, mouse) {
        mouse.accepted = false
        if (someToolDrawing)
            return
        touchProtractor()
        if (editor)
            editor.mode = editor.lastPenMode
        if (type === MVLProtractorView.Sector && canvas) {
            const points = _view.getSectorPoints(canvas)
            if (editor)
                editor.insertShape(points, -1, {
                    lineWidth: MVLStyle.widthArray[0],
                    lineColor: "transparent",
                    fillColor: canvas.lineColor,
                    lineCap: MVLShapeModel.LineCapRound,
                    lineJoin: MVLShapeModel.LineJoinRound,
                    isFixedAspectRatio: true
                })
            canvas.tryDeselectAll()
        }
        _view.isDrawing = true
        _view.autoDrawingType = type
        if (analytics)
            analytics.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.HALFCIRCLE_DRAW, label)
    }

    MVLProtractorView {
        id: _view

        objectName: "protractorView"
        width: 0
        height: 0
        center: {
            _protractor.x; _protractor.y; _protractor.width; _protractor.canvas
            return _protractor.parent && _protractor.canvas
                    ? _protractor.parent.mapToItem(_protractor.canvas, _protractor.x + _protractor.width / 2,
                                                   _protractor.y + _protractor.height / 2)
                    : Qt.point(0, 0)
        }
        radius: _protractor.radius
        hDegree: _protractor._lineDegree(_protractor.firstAngle)
        vDegree: _protractor._lineDegree(_protractor.secondAngle)
    }

    // The drawing zone around the dial: a press that reaches it is never taken; near the rim in
    // a pen mode it makes the pen follow the dial.
    MouseArea {
        id: _zone

        objectName: "protractorZone"
        x: -_protractor.validDrawRange
        y: -_protractor.validDrawRange
        width: _protractor.width + 2 * _protractor.validDrawRange
        height: width
        onPressed: mouse => {
            mouse.accepted = false
            if (!_protractor.canvas || (_protractor.canvas.mode !== MVLCanvasView.ModePolyline
                                        && _protractor.canvas.mode !== MVLCanvasView.ModeCalligraphy))
                return
            const p = mapToItem(_protractor, mouse.x, mouse.y)
            const dx = p.x - _protractor.radius, dy = p.y - _protractor.radius
            if (Math.hypot(dx, dy) > _protractor.radius + 2 * _protractor.validDrawRange)
                return
            if (!_protractor.isCircle && dy > 0)
                return
            _protractor.touchProtractor()
            _view.isDrawing = true
        }
    }

    Image {
        anchors.fill: parent
        source: !visible ? "" : _protractor.isCircle ? "qrc:/image/tool/protractor_360degree.svg"
                                                     : "qrc:/image/tool/protractor.svg"
        sourceSize: Qt.size(width, height)
    }

    // The dial moves the protractor, but only from inside its radius.
    MVLToolDragArea {
        objectName: "protractorDial"
        anchors.fill: parent
        target: _protractor
        blocked: _protractor.someToolDrawing
        accepts: (x, y) => Math.hypot(x - _protractor.radius, y - _protractor.radius) <= _protractor.radius
                          && (_protractor.isCircle || y <= _protractor.radius)
        onTouched: _protractor.touchProtractor()
    }

    // ---- the two angle lines ----

    Repeater {
        model: 2

        Item {
            id: _line

            required property int index
            readonly property bool isFirst: index === 0
            readonly property real angle: isFirst ? _protractor.firstAngle : _protractor.secondAngle

            x: _protractor.radius
            y: _protractor.radius
            rotation: angle

            Rectangle {
                y: -height / 2
                width: _line.isFirst && _protractor.isCircle
                       ? _protractor.radius : _protractor.radius + _protractor.angleLineLength
                height: 2 * _protractor._f
                color: MVLStyle.mainVisualColor
            }

            Rectangle {
                objectName: _line.isFirst ? "protractorFirstHandle" : "protractorSecondHandle"
                visible: !(_line.isFirst && _protractor.isCircle)
                x: _protractor.radius + _protractor.angleLineLength - width / 2
                y: -height / 2
                width: 28 * _protractor._f
                height: width
                radius: width / 2
                color: MVLStyle.mainVisualColor

                MouseArea {
                    anchors.fill: parent
                    enabled: !_protractor.someToolDrawing
                    onPressed: _protractor.touchProtractor()
                    onPositionChanged: mouse => {
                        const a = _protractor._angleForFinger(mapToItem(_protractor.canvas, mouse.x, mouse.y))
                        if (a === null)
                            return
                        if (_line.isFirst)
                            _protractor.firstAngle = a
                        else
                            _protractor.secondAngle = a
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 10 * _protractor._unit
        height: width
        radius: width / 2
        color: "#4a6ee4"
    }

    MVLAngleBubble {
        objectName: "protractorAngle"
        x: _protractor.radius - width / 2
        y: _protractor.radius * 0.55 - height / 2
        angle: _protractor.shownAngle
        toolRotation: _protractor.rotation
        editable: !_protractor.someToolDrawing
        onTyped: degrees => _protractor.typeAngle(degrees)
    }

    // ---- the bottom bar ----

    Item {
        id: _bar

        x: 0
        y: _protractor.isCircle ? _protractor.radius - height / 2 : _protractor.radius
        width: _protractor.width
        height: _protractor.barHeight

        Image {
            anchors.fill: parent
            visible: !_protractor.isCircle
            source: visible ? "qrc:/image/tool/protractor_bottom.svg" : ""
            sourceSize: Qt.size(width, height)
        }

        Row {
            anchors.centerIn: parent
            spacing: 12 * _protractor._f

            MVLToolButton {
                objectName: "protractorClose"
                image: "qrc:/image/tool/icon_tool_close.svg"
                onClicked: _protractor.visible = false
            }
            MVLToolButton {
                objectName: "protractorCircle"
                image: "qrc:/image/tool/icon_protractor_full.svg"
                highlighted: _protractor.isCircle
                onClicked: _protractor.setCircle(!_protractor.isCircle)
            }
            Repeater {
                model: [
                    { name: "Angle", type: MVLProtractorView.Angle, label: "angle",
                      image: "qrc:/image/tool/icon_protractor_angle.svg" },
                    { name: "Arc", type: MVLProtractorView.Arc, label: "arc",
                      image: "qrc:/image/tool/icon_protractor_arc.svg" },
                    { name: "Sector", type: MVLProtractorView.Sector, label: "filledarc",
                      image: "qrc:/image/tool/icon_protractor_sector.svg" }
                ]

                MVLToolButton {
                    required property var modelData

                    objectName: "protractorDraw" + modelData.name
                    image: modelData.image
                    highlighted: _view.autoDrawingType === modelData.type
                    area.enabled: !_protractor.someToolDrawing
                    onPressedAt: mouse => _protractor._draw(modelData.type, modelData.label, mouse)
                }
            }
            MVLToolButton {
                objectName: "protractorRotate"
                image: "qrc:/image/tool/icon_tool_rotate.svg"
                onPressedAt: mouse => {
                    _protractor.touchProtractor()
                    _protractor._turn = Geometry.beginTurn(_protractor.rotation, _protractor._centreInCanvas(),
                                                           area.mapToItem(_protractor.canvas, mouse.x, mouse.y))
                }
                onMovedTo: mouse => {
                    if (_protractor.someToolDrawing || !_protractor._turn)
                        return
                    _protractor._turn = Geometry.moveTurn(_protractor._turn, _protractor._centreInCanvas(),
                                                          area.mapToItem(_protractor.canvas, mouse.x, mouse.y))
                    _protractor.rotation = _protractor._turn.rotation
                }
                onReleased: _protractor._turn = null
            }
        }

        // Scale handles at both ends (at 10 % and 90 % across for the full circle).
        Repeater {
            model: 2

            Rectangle {
                required property int index
                readonly property bool isLeft: index === 0

                objectName: isLeft ? "protractorScaleLeft" : "protractorScaleRight"
                x: _protractor.isCircle ? _bar.width * (isLeft ? 0.1 : 0.9) - width / 2
                                        : (isLeft ? 0 : _bar.width - width)
                width: 28 * _protractor._f
                height: _bar.height
                radius: width / 2
                color: "#33a5b7f2"

                MouseArea {
                    anchors.fill: parent
                    enabled: !_protractor.someToolDrawing
                    onPressed: mouse => {
                        _protractor._lastScaleX = mapToItem(_protractor.parent, mouse.x, mouse.y).x
                        _protractor.touchProtractor()
                    }
                    onPositionChanged: mouse => {
                        const now = mapToItem(_protractor.parent, mouse.x, mouse.y).x
                        const move = (now - _protractor._lastScaleX) * (parent.isLeft ? -1 : 1)
                        const maxWidth = Math.max(_protractor.defaultWidth, MVLStyle.screenGeometry.width)
                        const newWidth = Math.min(maxWidth, Math.max(_protractor.defaultWidth,
                                                                     _protractor.width + 2 * move))
                        const shift = (newWidth - _protractor.width) / 2
                        _protractor.x -= shift
                        _protractor.y -= shift
                        _protractor.width = newWidth
                        _protractor._lastScaleX = now
                    }
                }
            }
        }
    }
}
