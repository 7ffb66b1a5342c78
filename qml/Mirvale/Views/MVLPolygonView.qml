import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a polygon item: a copy of the model's outline, stroke style and fill that follows
// the model's changes (the cap does not apply to a closed outline). Edits made on the view reach
// the model only when the canvas writes the view back (onApplyToModel).
MVLPathShape {
    id: _self

    property MVLPolygonModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)

    function onApplyFromModel(model) {
        lineWidth = model.lineWidth
        lineColor = model.lineColor
        lineJoin = model.lineJoin
        dashPattern = model.dashPattern
        fillColor = model.fillColor
        points = model.points
    }

    function onApplyToModel(model) {
        // The width before the points: a width change moves the model's points.
        model.lineWidth = lineWidth
        model.lineColor = lineColor
        model.lineJoin = lineJoin
        model.dashPattern = dashPattern
        model.fillColor = fillColor
        model.points = points
    }

    Connections {
        target: _self.model
        function onPointsChanged() { _self.points = _self.model.points }
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onLineWidthChanged() { _self.lineWidth = _self.model.lineWidth }
        function onLineJoinChanged() { _self.lineJoin = _self.model.lineJoin }
        function onDashPatternChanged() { _self.dashPattern = _self.model.dashPattern }
        function onFillColorChanged() { _self.fillColor = _self.model.fillColor }
    }
}
