import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a calligraphy item: the brush stroke's points (item coordinates) with one radius
// each, in the model's colour, following the model's changes. The brush draws into the view;
// its strokes reach the model only when the canvas writes the view back.
MVLCalligraphyShape {
    id: _self

    property MVLCalligraphyModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)

    function onApplyFromModel(model) {
        lineColor = model.lineColor
        // The radiuses first: the outline is built from as many points as both lists hold.
        radiuses = model.radiuses
        points = model.points
    }

    function onApplyToModel(model) {
        model.lineColor = lineColor
        model.points = points
        model.radiuses = radiuses
    }

    Connections {
        target: _self.model
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onPointsChanged() { _self.points = _self.model.points }
        function onRadiusesChanged() { _self.radiuses = _self.model.radiuses }
    }
}
