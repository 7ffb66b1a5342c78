import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a rectangle item: its border (line colour and width), corner radius and fill,
// copied from the model and following its changes. The box is the item's, placed by the model.
// Edits made on the view reach the model only when the canvas writes the view back.
MVLRectShape {
    id: _self

    property MVLRectModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)

    function onApplyFromModel(model) {
        cornerRadius = model.cornerRadius
        lineColor = model.lineColor
        lineWidth = model.lineWidth
        lineJoin = model.lineJoin
        dashPattern = model.dashPattern
        fillColor = model.fillColor
    }

    function onApplyToModel(model) {
        model.cornerRadius = cornerRadius
        model.lineColor = lineColor
        model.lineWidth = lineWidth
        model.lineJoin = lineJoin
        model.dashPattern = dashPattern
        model.fillColor = fillColor
    }

    Connections {
        target: _self.model
        function onCornerRadiusChanged() { _self.cornerRadius = _self.model.cornerRadius }
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onLineWidthChanged() { _self.lineWidth = _self.model.lineWidth }
        function onLineJoinChanged() { _self.lineJoin = _self.model.lineJoin }
        function onDashPatternChanged() { _self.dashPattern = _self.model.dashPattern }
        function onFillColorChanged() { _self.fillColor = _self.model.fillColor }
    }
}
