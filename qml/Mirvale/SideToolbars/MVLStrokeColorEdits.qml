import QtQuick
import Mirvale

// The edits of the shape, table and line bars: colours, width, dash pattern and tips of the
// bar's item, each one titled transaction that leaves no command when nothing changes.
// `usesShapeAnalytics` sends the shape events (shapes and tables; lines send none).
MVLSideToolBarBase {
    id: _bar

    readonly property int shapeFrameMode: 6
    readonly property int shapeFillMode: 7
    property bool usesShapeAnalytics: true
    readonly property bool canFill: !!model && model.canFill === true

    // The colour pop the bar shows; set by the bar.
    property var colorPop: null
    // Tables: the colour pop slides down from above the bar.
    property bool colorPopSlidesFromAbove: false

    // A colour the user picked in the colour pop, for the pop's current use.
    function applyColor(color, isCloseNeeded) {
        const pop = colorPop
        const isFill = pop.mode === shapeFillMode
        const property = isFill ? "fillColor" : "lineColor"
        pop.currentColor = color
        tryEdit("Change color", function (item, transaction) {
            if (Qt.colorEqual(item[property], color))
                return false
            item[property] = color
            if (_bar.usesShapeAnalytics) {
                _bar.analytics.color(MVLDataCollection.B_SHAPES,
                                     isFill ? MVLDataCollection.SHAPES_FILL_COLOR
                                            : MVLDataCollection.SHAPES_BORDER_COLOR,
                                     MVLStyle.isStandardColor(color), color)
            }
            // The pop follows the item when the change is undone or redone.
            transaction.refreshUndo(pop, function () {
                if (item)
                    pop.currentColor = item[property]
            })
            return true
        })
        if (isCloseNeeded)
            closePop(pop)
    }

    function applyLineWidth(width) {
        tryEdit("Change line width", function (item) {
            if (Number(item.lineWidth) === Number(width))
                return false
            item.lineWidth = width
            if (_bar.usesShapeAnalytics)
                _bar.analytics.fire(MVLDataCollection.B_SHAPES, MVLDataCollection.SHAPES_BORDER_THICKNESS,
                                    Number(width))
            return true
        })
    }

    function applyDashPattern(pattern) {
        tryEdit("Change dash type", function (item) {
            const now = item.dashPattern || []
            const same = now.length === pattern.length
                         && pattern.every(function (v, i) { return Number(v) === Number(now[i]) })
            if (same)
                return false
            item.dashPattern = pattern
            return true
        })
    }

    function applyTips(startTip, endTip) {
        tryEdit("Change shape tips", function (item) {
            if (Number(item.startTip) === startTip && Number(item.endTip) === endTip)
                return false
            item.startTip = startTip
            item.endTip = endTip
            return true
        })
    }

    // Opens the colour pop for the fill or the outline, from `button`.
    function toggleColorPop(isFill, presetModel, button) {
        const pop = colorPop
        const mode = isFill ? shapeFillMode : shapeFrameMode
        if (isPopOpen(pop) && pop.mode === mode) {
            closePop(pop)
            return
        }
        closePop(pop)
        pop.prepare(mode, presetModel, isFill ? model.fillColor : model.lineColor)
        placeSubPop(pop, button)
        if (colorPopSlidesFromAbove)
            pop.startY = -pop.height
        openSubPop(pop)
    }
}
