import QtQuick
import Mirvale
import Mirvale.GraphicalEffects
import Mirvale.Views

// The compass: a needle leg and a pencil leg joined at a hinge under a handle. It turns about the
// needle point (with the rotate button, or by following the pen while it draws), opens with the
// stretch button on the pencil leg, flips its legs, and draws with the pen from its pencil.
Item {
    id: _compass

    property Item canvas: null
    property var editor: null
    property color penColor: "black"
    property bool someToolDrawing: false
    readonly property alias compassView: _view
    readonly property bool isDrawing: _view.isDrawing
    readonly property real _f: MVLStyle.stationeryFactor
    readonly property real legLength: 307 * _f
    readonly property real legWidth: 22 * _f
    readonly property real hingeWidth: 72 * _f
    readonly property real hingeHeight: 54 * _f
    readonly property real handleWidth: 53 * _f
    readonly property real handleHeight: 18 * _f
    readonly property real buttonWidth: 40 * _f
    // The legs hang from the hinge's middle.
    readonly property real legTop: handleHeight + hingeHeight / 2
    // Half the opening angle, 0 … π / 2.
    property real halfOpenAngle: Math.PI / 6
    // Radians, 0 … 2π, about the needle point; the view turns the compass towards the pen.
    property alias rotationAngle: _view.rotationAngle
    property bool isFlipped: false
    readonly property bool isOpen: halfOpenAngle > 0.001

    readonly property real _sin: Math.sin(halfOpenAngle)
    readonly property real _cos: Math.cos(halfOpenAngle)
    readonly property real _hingeX: width / 2
    readonly property point _leftTip: Qt.point(legWidth * _cos, height)
    readonly property point _rightTip: Qt.point(_hingeX + legLength * _sin, height)
    readonly property point needlePoint: isFlipped ? _rightTip : _leftTip
    readonly property point pencilPoint: isFlipped ? _leftTip : _rightTip

    property point _lastStretch

    signal touchCompass()

    visible: false
    width: 2 * (legLength * _sin + legWidth * _cos)
    height: legTop + legLength * _cos
    transform: _view.needleTurn

    // Opens closed up to its first shape, centred on the canvas (its host then keeps the button
    // row above it on screen).
    function readyToOpen() {
        _view.isDrawing = false
        isFlipped = false
        halfOpenAngle = Math.PI / 6
        rotationAngle = 0
        const area = canvas ?? parent
        x = area ? (area.width - width) / 2 : 0
        y = area ? (area.height - height) / 2 : 0
        visible = true
    }

    // Turns the compass about its needle from lastP to newP (canvas coordinates).
    function rotate(lastP, newP) {
        _view.rotate(canvas, lastP, newP)
    }

    // Opens or closes the legs by the pencil's move from lastP to newP (canvas coordinates); the
    // needle stays where it is.
    function stretch(lastP, newP) {
        const reach = legLength * 1.5 + buttonWidth / 2
        const ratioOf = p => {
            const local = mapFromItem(canvas, p.x, p.y)
            const r = (local.x - needlePoint.x) / reach * (isFlipped ? -1 : 1)
            return Math.max(-1, Math.min(1, r))
        }
        const grown = halfOpenAngle + Math.asin(ratioOf(newP)) - Math.asin(ratioOf(lastP))
        _keepNeedle(() => halfOpenAngle = Math.max(0, Math.min(Math.PI / 2, grown)))
    }

    // Swaps the legs; the new needle lands where the pencil was.
    function flip() {
        const pencil = mapToItem(parent, pencilPoint.x, pencilPoint.y)
        isFlipped = !isFlipped
        x = pencil.x - needlePoint.x
        y = pencil.y - needlePoint.y
    }

    function _keepNeedle(change) {
        // The needle is the rotation's origin, so it sits at (x, y) + needlePoint whatever the turn.
        const before = Qt.point(x + needlePoint.x, y + needlePoint.y)
        change()
        x = before.x - needlePoint.x
        y = before.y - needlePoint.y
    }

    function _beginDrawing(area, mouse) {
        mouse.accepted = false
        if (editor) {
            editor.mode = editor.lastPenMode
            editor.closeAllPop()
        }
        _view.lastPenPosition = area.mapToItem(canvas, mouse.x, mouse.y)
        _view.isDrawing = true
        touchCompass()
    }

    MVLCompassView {
        id: _view

        objectName: "compassView"
        anchors.fill: parent
        needlePoint: _compass.needlePoint
        pencilPoint: _compass.pencilPoint
        // Every pen point it is asked about turns the compass about the needle (in C++, before
        // the legs are read), so the pencil follows the pen round.
    }

    // ---- legs, hinge and handle: each moves the whole compass ----

    Repeater {
        model: 2

        Item {
            id: _leg

            required property int index
            readonly property bool isLeft: index === 0
            readonly property bool isNeedle: isLeft !== _compass.isFlipped

            x: _compass._hingeX - _compass.legWidth / 2
            y: _compass.legTop
            width: _compass.legWidth
            height: _compass.legLength
            transformOrigin: Item.Top
            rotation: (isLeft ? 1 : -1) * _compass.halfOpenAngle * 180 / Math.PI

            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: _leg.isNeedle ? 0 : parent.height * 0.12
                radius: width / 3
                color: "#e4e9fb"
                border.width: 1
                border.color: MVLStyle.rulerBorderColor
            }

            // The pencil tip, in the pen's colour.
            Item {
                visible: !_leg.isNeedle
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height * 0.13

                Rectangle {
                    id: _tipColour
                    anchors.fill: parent
                    color: _compass.penColor
                    visible: false
                }
                Image {
                    id: _tipShape
                    anchors.fill: parent
                    source: !_compass.visible ? "" : _compass.isFlipped ? "qrc:/image/tool/compass_pen_flipped.svg"
                                                                        : "qrc:/image/tool/compass_pen.svg"
                    sourceSize: Qt.size(width, height)
                    visible: false
                }
                OpacityMask {
                    anchors.fill: parent
                    source: _tipColour
                    maskSource: _tipShape
                }
            }

            MVLToolDragArea {
                anchors.fill: parent
                target: _compass
                blocked: _compass.someToolDrawing
                onTouched: _compass.touchCompass()
            }

            MVLToolButton {
                objectName: "compassStretch"
                visible: !_leg.isNeedle
                x: (parent.width - width) / 2
                y: parent.height * 0.55
                image: "qrc:/image/tool/icon_tool_stretch.svg"
                onPressedAt: mouse => {
                    _compass.touchCompass()
                    _compass._lastStretch = area.mapToItem(_compass.canvas, mouse.x, mouse.y)
                }
                onMovedTo: mouse => {
                    if (_compass.someToolDrawing)
                        return
                    const now = area.mapToItem(_compass.canvas, mouse.x, mouse.y)
                    _compass.stretch(_compass._lastStretch, now)
                    _compass._lastStretch = now
                }
            }
        }
    }

    Rectangle {
        id: _hinge

        x: _compass._hingeX - width / 2
        y: _compass.handleHeight
        width: _compass.hingeWidth
        height: _compass.hingeHeight
        radius: height / 2
        color: "#a5b7f2"

        MVLToolDragArea {
            anchors.fill: parent
            target: _compass
            blocked: _compass.someToolDrawing
            onTouched: _compass.touchCompass()
        }
    }

    Rectangle {
        x: _compass._hingeX - width / 2
        width: _compass.handleWidth
        height: _compass.handleHeight
        radius: height / 2
        color: MVLStyle.mainVisualColor

        MVLToolDragArea {
            anchors.fill: parent
            target: _compass
            blocked: _compass.someToolDrawing
            onTouched: _compass.touchCompass()
        }
    }

    // ---- buttons ----

    Row {
        x: _compass._hingeX - width / 2
        y: -height - 8 * _compass._f
        spacing: 8 * _compass._f

        MVLToolButton {
            objectName: "compassClose"
            image: "qrc:/image/tool/icon_tool_close.svg"
            area.enabled: !_compass.someToolDrawing
            onClicked: _compass.visible = false
        }
        MVLToolButton {
            objectName: "compassRotate"
            image: "qrc:/image/tool/icon_tool_rotate.svg"
            property point last
            onPressedAt: mouse => {
                _compass.touchCompass()
                last = area.mapToItem(_compass.canvas, mouse.x, mouse.y)
            }
            onMovedTo: mouse => {
                if (_compass.someToolDrawing)
                    return
                const now = area.mapToItem(_compass.canvas, mouse.x, mouse.y)
                _compass.rotate(last, now)
                last = now
            }
        }
        MVLToolButton {
            objectName: "compassFlip"
            image: "qrc:/image/tool/icon_tool_flip.svg"
            area.enabled: !_compass.someToolDrawing
            onClicked: _compass.flip()
        }
    }

    // The draw button beside the pencil tip, while the compass is open.
    MVLToolButton {
        objectName: "compassDraw"
        visible: _compass.isOpen
        x: _compass.pencilPoint.x + (_compass.isFlipped ? -width - 4 * _compass._f : 4 * _compass._f)
        y: _compass.pencilPoint.y - height / 2
        image: "qrc:/image/tool/icon_tool_draw.svg"
        highlighted: _compass.isDrawing
        onPressedAt: mouse => _compass._beginDrawing(area, mouse)
    }
}
