import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a polyline item (pen strokes among them): a copy of the model's stroke that
// follows the model's changes. Edits made on the view (the pen drawing into it) reach the model
// only when the canvas writes the view back (onApplyToModel).
//
// The points are item-local and lie half the line width inside the box, as the model keeps
// them; the pen's "From" edits fit the box the same way, so the stroke never leaves the view.
MVLPathShape {
    id: _self

    property MVLPolylineModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)

    // Long freehand strokes are painted as smooth curves through their samples.
    autoSmoothDrawing: true

    function onApplyFromModel(model) {
        // The width first: the points are placed for it.
        lineWidth = model.lineWidth
        lineColor = model.lineColor
        lineCap = model.lineCap
        lineJoin = model.lineJoin
        dashPattern = model.dashPattern
        startTip = model.startTip
        endTip = model.endTip
        points = model.points
    }

    function onApplyToModel(model) {
        // The width before the points: a width change moves the model's points.
        model.lineWidth = lineWidth
        model.lineColor = lineColor
        model.lineCap = lineCap
        model.lineJoin = lineJoin
        model.dashPattern = dashPattern
        model.startTip = startTip
        model.endTip = endTip
        model.points = points
    }

    Connections {
        target: _self.model
        function onPointsChanged() { _self.points = _self.model.points }
        function onStartTipChanged() { _self.startTip = _self.model.startTip }
        function onEndTipChanged() { _self.endTip = _self.model.endTip }
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onLineWidthChanged() { _self.lineWidth = _self.model.lineWidth }
        function onLineCapChanged() { _self.lineCap = _self.model.lineCap }
        function onLineJoinChanged() { _self.lineJoin = _self.model.lineJoin }
        function onDashPatternChanged() { _self.dashPattern = _self.model.dashPattern }
    }
}
