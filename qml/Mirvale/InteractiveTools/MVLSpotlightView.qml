import QtQuick
import QtQuick.Shapes
import Mirvale
import "MVLSpotlightRules.js" as Rules

// The spotlight darkens everything but a round or square window that the teacher moves over the
// board; as a revealer the window becomes a black cover that hides part of the board and shrinks
// corner by corner. The view is larger than the screen (the editor's loader), so the window may
// reach past the screen's edges; `validRange` is the screen in the view's coordinates.
Item {
    id: _spotlight

    enum Mode {
        Spotlight,
        Revealer
    }

    enum Shape {
        Circle,
        Square
    }

    readonly property real unit: MVLStyle.uiScaleFactor
    // The editor whose pages the page navigator turns.
    property Item editor: null

    property color backgroundColor: "black"
    // The darkness of the mask (its opacity) in spotlight mode.
    property real blur: 0.8
    readonly property color maskColor: currentMode === MVLSpotlightView.Mode.Spotlight
                                       ? Qt.rgba(0, 0, 0, blur) : "transparent"
    property int currentMode: MVLSpotlightView.Mode.Spotlight
    // The shape drawn, and the one the spotlight returns to after the revealer.
    property int contourType: MVLSpotlightView.Shape.Circle
    property int spotlightShape: MVLSpotlightView.Shape.Circle
    property rect validRange: Qt.rect(0, 0, width, height)
    readonly property real contourMargin: 10 * unit

    // The hole's size without the margin, and whether one slider sets both.
    property real widthValue: 400 * unit
    property real heightValue: 400 * unit
    property bool fixedRatio: true
    readonly property real minHoleWidth: 160 * unit
    readonly property real minHoleHeight: 160 * unit
    property bool isResizing: false
    property bool fitToScreen: false
    readonly property bool canFitToScreen: widthValue < validRange.width
                                           || heightValue < validRange.height

    // The window's box: the hole plus the margin on every side.
    property real boxX: 0
    property real boxY: 0
    readonly property real boxWidth: widthValue + 2 * contourMargin
    readonly property real boxHeight: heightValue + 2 * contourMargin
    readonly property rect windowRect: Qt.rect(boxX, boxY, boxWidth, boxHeight)
    readonly property bool isRevealer: currentMode === MVLSpotlightView.Mode.Revealer

    readonly property alias sideBar: _sideBar
    readonly property alias controlToolbar: _controlToolbar
    readonly property alias pageNavigator: _pageNavigator

    // The centre kept while the size changes: where the window was when the side bar was last
    // placed.
    property point _anchorCentre
    property bool _draggingCorner: false

    signal aboutToClose(real opacity, bool fixedRatio, int widthValue, int heightValue,
                        bool revealerMode, int shapeType)

    // Takes the values the editor remembers and puts the window in the middle of the screen.
    function resetValue(holeRange, opacity, fixedRatio, width, height, isRevealer, shapeType) {
        validRange = holeRange
        blur = opacity
        spotlightShape = shapeType
        _spotlight.fixedRatio = fixedRatio
        widthValue = Math.max(minHoleWidth, Math.min(holeRange.width, width))
        heightValue = Math.max(minHoleHeight, Math.min(holeRange.height, height))
        if (fixedRatio)
            widthValue = heightValue = Math.min(widthValue, heightValue)
        currentMode = isRevealer ? MVLSpotlightView.Mode.Revealer : MVLSpotlightView.Mode.Spotlight
        contourType = isRevealer ? MVLSpotlightView.Shape.Square : spotlightShape
        fitToScreen = false
        _moveBox(Rules.boxAround(Qt.point(holeRange.x + holeRange.width / 2,
                                          holeRange.y + holeRange.height / 2),
                                 widthValue, heightValue, contourMargin))
        placeSideBar()
    }

    function close() {
        closePopOuts()
        aboutToClose(blur, fixedRatio, Math.round(widthValue), Math.round(heightValue), isRevealer,
                     spotlightShape)
    }

    function closePopOuts() {
        _controlToolbar.visible = false
        _pageNavigator.visible = false
    }

    // Moves the window so that its centre is at `point` (within the screen).
    function centreAt(point) {
        _moveBox(Rules.boxAround(point, widthValue, heightValue, contourMargin))
        placeSideBar()
    }

    // The window's new place, its centre clamped into the screen.
    function _moveBox(box) {
        const clamped = Rules.clampBox(box, validRange)
        boxX = clamped.x
        boxY = clamped.y
    }

    function placeSideBar() {
        const box = windowRect
        const position = Rules.sideBarPosition(box, Qt.size(_sideBar.width, _sideBar.height),
                                               24 * unit, contourMargin, validRange)
        _sideBar.x = position.x
        _sideBar.y = position.y
        _anchorCentre = Qt.point(box.x + box.width / 2, box.y + box.height / 2)
        _placePopOut(_controlToolbar)
        _placePopOut(_pageNavigator)
    }

    function _placePopOut(popOut) {
        const barIsRight = _sideBar.x > boxX
        const position = Rules.popOutPosition(
                    Qt.rect(_sideBar.x, _sideBar.y, _sideBar.width, _sideBar.height),
                    Qt.size(popOut.width, popOut.height), 8 * unit, barIsRight, validRange)
        popOut.x = position.x
        popOut.y = position.y
    }

    // A size from the control toolbar: the window keeps its centre.
    function setHoleSize(width, height) {
        widthValue = Math.max(minHoleWidth, Math.min(validRange.width, width))
        heightValue = Math.max(minHoleHeight, Math.min(validRange.height, height))
        const box = Rules.boxAround(_anchorCentre, widthValue, heightValue, contourMargin)
        boxX = box.x
        boxY = box.y
        if (!isResizing)
            _moveBox(windowRect)
        const anchor = _anchorCentre
        placeSideBar()
        _anchorCentre = anchor
    }

    function setFixedRatio(on) {
        fixedRatio = on
        if (on) {
            const side = Rules.fixedRatioSize(widthValue, heightValue)
            setHoleSize(side.width, side.height)
        }
    }

    function setShape(shape) {
        spotlightShape = shape
        if (!isRevealer)
            contourType = shape
    }

    function toggleMode() {
        closePopOuts()
        if (isRevealer) {
            currentMode = MVLSpotlightView.Mode.Spotlight
            contourType = spotlightShape
            widthValue = Math.round(widthValue)
            heightValue = Math.round(heightValue)
            fixedRatio = false
        } else {
            currentMode = MVLSpotlightView.Mode.Revealer
            contourType = MVLSpotlightView.Shape.Square
        }
        fitToScreen = false
        placeSideBar()
    }

    // The revealer's cover over the whole screen.
    function coverScreen() {
        fitToScreen = true
        widthValue = validRange.width
        heightValue = validRange.height
        _moveBox(Rules.boxAround(Qt.point(validRange.x + validRange.width / 2,
                                          validRange.y + validRange.height / 2),
                                 widthValue, heightValue, contourMargin))
        placeSideBar()
    }

    // ---- the mask ----
    Rectangle {
        x: 0
        y: 0
        width: parent.width
        height: Math.max(0, _spotlight.boxY)
        color: _spotlight.maskColor
    }
    Rectangle {
        x: 0
        y: _spotlight.boxY + _spotlight.boxHeight
        width: parent.width
        height: Math.max(0, parent.height - y)
        color: _spotlight.maskColor
    }
    Rectangle {
        x: 0
        y: _spotlight.boxY
        width: Math.max(0, _spotlight.boxX)
        height: _spotlight.boxHeight
        color: _spotlight.maskColor
    }
    Rectangle {
        x: _spotlight.boxX + _spotlight.boxWidth
        y: _spotlight.boxY
        width: Math.max(0, parent.width - x)
        height: _spotlight.boxHeight
        color: _spotlight.maskColor
    }

    // Press and hold anywhere puts the window there; any tap closes the pop-outs. The handler only
    // watches, so the board under a spotlight still takes the pointer.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: _spotlight.closePopOuts()
        onLongPressed: _spotlight.centreAt(point.position)
    }

    // ---- the window ----
    Item {
        id: _window

        objectName: "spotlightWindow"
        x: _spotlight.boxX
        y: _spotlight.boxY
        width: _spotlight.boxWidth
        height: _spotlight.boxHeight

        // Between the box and the shape: the mask (an ellipse or the rectangle inside the margin
        // left clear).
        Shape {
            objectName: "circleMask"
            anchors.fill: parent
            visible: !_spotlight.isRevealer
                     && _spotlight.contourType === MVLSpotlightView.Shape.Circle
            ShapePath {
                fillRule: ShapePath.OddEvenFill
                fillColor: _spotlight.maskColor
                strokeWidth: -1
                startX: 0
                startY: 0
                PathLine { x: _window.width; y: 0 }
                PathLine { x: _window.width; y: _window.height }
                PathLine { x: 0; y: _window.height }
                PathLine { x: 0; y: 0 }
                PathMove { x: _spotlight.contourMargin; y: _window.height / 2 }
                PathArc {
                    x: _window.width - _spotlight.contourMargin
                    y: _window.height / 2
                    radiusX: _spotlight.widthValue / 2
                    radiusY: _spotlight.heightValue / 2
                }
                PathArc {
                    x: _spotlight.contourMargin
                    y: _window.height / 2
                    radiusX: _spotlight.widthValue / 2
                    radiusY: _spotlight.heightValue / 2
                }
            }
        }
        Shape {
            objectName: "squareMask"
            anchors.fill: parent
            visible: !_spotlight.isRevealer
                     && _spotlight.contourType === MVLSpotlightView.Shape.Square
            ShapePath {
                fillRule: ShapePath.OddEvenFill
                fillColor: _spotlight.maskColor
                strokeWidth: -1
                startX: 0
                startY: 0
                PathLine { x: _window.width; y: 0 }
                PathLine { x: _window.width; y: _window.height }
                PathLine { x: 0; y: _window.height }
                PathLine { x: 0; y: 0 }
                PathMove { x: _spotlight.contourMargin; y: _spotlight.contourMargin }
                PathLine { x: _window.width - _spotlight.contourMargin; y: _spotlight.contourMargin }
                PathLine {
                    x: _window.width - _spotlight.contourMargin
                    y: _window.height - _spotlight.contourMargin
                }
                PathLine { x: _spotlight.contourMargin; y: _window.height - _spotlight.contourMargin }
                PathLine { x: _spotlight.contourMargin; y: _spotlight.contourMargin }
            }
        }

        // The revealer's cover.
        Rectangle {
            objectName: "revealerCover"
            visible: _spotlight.isRevealer
            x: _spotlight.contourMargin
            y: _spotlight.contourMargin
            width: _spotlight.widthValue
            height: _spotlight.heightValue
            color: _spotlight.backgroundColor
        }

        // Dragging inside the window moves it.
        MouseArea {
            property point grab

            objectName: "windowDragArea"
            anchors.fill: parent
            onPressed: mouse => {
                grab = Qt.point(mouse.x, mouse.y)
                _spotlight.closePopOuts()
            }
            onPositionChanged: mouse => {
                const at = mapToItem(_spotlight, mouse.x, mouse.y)
                _spotlight.fitToScreen = false
                _spotlight._moveBox(Qt.rect(at.x - grab.x, at.y - grab.y, _spotlight.boxWidth,
                                            _spotlight.boxHeight))
                _spotlight.closePopOuts()
                _spotlight.placeSideBar()
            }
        }

        // The revealer's corners: each moves its two edges, never below the minimum size.
        Repeater {
            model: [Rules.TopLeft, Rules.TopRight, Rules.BottomLeft, Rules.BottomRight]
            delegate: Rectangle {
                id: _corner

                required property int modelData
                readonly property bool isLeft: modelData === Rules.TopLeft
                                               || modelData === Rules.BottomLeft
                readonly property bool isTop: modelData === Rules.TopLeft
                                              || modelData === Rules.TopRight
                readonly property real inset: _spotlight.contourMargin + 12 * _spotlight.unit

                objectName: "corner" + modelData
                visible: _spotlight.isRevealer
                width: 36 * _spotlight.unit
                height: width
                radius: width / 2
                color: "#80ffffff"
                border.color: "#ffffff"
                border.width: 2 * _spotlight.unit
                x: isLeft ? inset : _window.width - inset - width
                y: isTop ? inset : _window.height - inset - height

                MouseArea {
                    property point press
                    property point previous

                    anchors.fill: parent
                    onPressed: mouse => {
                        press = previous = mapToItem(_spotlight, mouse.x, mouse.y)
                        _spotlight._draggingCorner = true
                        _spotlight.fitToScreen = false
                        _spotlight.closePopOuts()
                    }
                    onPositionChanged: mouse => {
                        const at = mapToItem(_spotlight, mouse.x, mouse.y)
                        const step = Rules.forwardStep(press, previous, at)
                        previous = at
                        const box = Rules.dragCorner(_spotlight.windowRect, _corner.modelData,
                                                     step, _spotlight.validRange,
                                                     _spotlight.minHoleWidth,
                                                     _spotlight.minHoleHeight,
                                                     _spotlight.contourMargin)
                        _spotlight.boxX = box.x
                        _spotlight.boxY = box.y
                        _spotlight.widthValue = box.width - 2 * _spotlight.contourMargin
                        _spotlight.heightValue = box.height - 2 * _spotlight.contourMargin
                    }
                    onReleased: {
                        _spotlight._draggingCorner = false
                        _spotlight._moveBox(_spotlight.windowRect)
                        _spotlight.placeSideBar()
                    }
                }
            }
        }
    }

    // ---- side bar and pop-outs ----
    MVLSpotlightSideToolbar {
        id: _sideBar

        spotlight: _spotlight
    }

    MVLSpotlightControlToolbar {
        id: _controlToolbar

        spotlight: _spotlight
        visible: false
    }

    MVLSpotlightPageNavigator {
        id: _pageNavigator

        spotlight: _spotlight
        visible: false
    }
}
