import QtQuick
import Mirvale
import Mirvale.Views

// The whiteboard canvas dressed for use: its selection with the handles, the trails that the
// eraser, the stroke-deleting and the laser-pointer gestures draw, and the defaults of a new
// page and of the pen. Everything here is declarative; the native canvas draws the trails.
MVLCanvasView {
    id: _canvas

    // The laser follows the pen in a presentation (so that the audience sees the presenter's
    // colour) unless the floating tool is in use, where the style's pointer stands out better.
    readonly property bool usesPenForLaser: Mirvale.isPresentationMode && !Mirvale.isFloating
    readonly property color laserTrailColor: usesPenForLaser ? _canvas.withAlpha(lineColor, 0.5)
                                                             : MVLStyle.pointerTailColor
    readonly property real laserTrailWidth: usesPenForLaser ? lineWidth : MVLStyle.pointerTailWidth
    readonly property color laserHeadColor: usesPenForLaser ? lineColor : MVLStyle.pointerHeadColor
    readonly property color laserHeadBorderColor: usesPenForLaser ? _canvas.withAlpha(lineColor, 0.49)
                                                                  : MVLStyle.pointerShadowColor

    function withAlpha(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    selection: _selection
    eraser: _eraser
    deathray: _deathray
    laserPointer: _laserPointer

    defaultBackgroundColor: MVLStyle.defaultBgColor
    lineColor: MVLStyle.mainVisualColor
    lineWidth: MVLStyle.widthArray[0]
    minScale: MVLStyle.minScale
    maxScale: MVLStyle.maxScale

    MVLSelection {
        id: _selection

        visible: false
        editor: Mirvale.editor
        isBusy: _canvas.coordinator !== null && _canvas.coordinator.isAcquiring
    }

    MVLPathShape {
        id: _eraser

        visible: false
        lineCap: Qt.RoundCap
        strokeColor: MVLStyle.wiperTailColor
        strokeWidth: MVLStyle.fingerEraserWidth
        highlightedColor: "transparent"
        endItem: MVLOvalShape {
            width: MVLStyle.fingerEraserWidth
            height: width
            strokeWidth: 2 * MVLStyle.uiScaleFactor
            strokeColor: MVLStyle.wiperColor
            fillColor: MVLStyle.wiperColor
        }
    }

    MVLPathShape {
        id: _deathray

        visible: false
        strokeColor: MVLStyle.wiperColor
        strokeWidth: 4
        lineCap: Qt.FlatCap
        dashPattern: [2, 1]
    }

    MVLPathShape {
        id: _laserPointer

        // The head's ring shows only while the trail is highlighted (a pointer at rest).
        readonly property real headBorder: highlighted ? MVLStyle.pointerShadowWidth : 0

        visible: false
        lineCap: Qt.RoundCap
        strokeColor: _canvas.laserTrailColor
        strokeWidth: _canvas.laserTrailWidth
        highlightedColor: "transparent"
        endItem: MVLOvalShape {
            width: _canvas.laserTrailWidth + _laserPointer.headBorder
            height: width
            strokeWidth: _laserPointer.headBorder
            strokeColor: _canvas.laserHeadBorderColor
            fillColor: _canvas.laserHeadColor
        }
    }
}
