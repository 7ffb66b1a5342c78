import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a revealer cover: a filled box in the model's fill colour, without a border. A
// resize never makes it smaller than minSize.
MVLRectShape {
    id: _self

    property MVLRevealerModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)
    // The smallest box a resize of the selection may give it.
    property size minSize: Qt.size(60, 60)

    lineWidth: 0

    function onApplyFromModel(model) {
        fillColor = model.fillColor
    }

    function onApplyToModel(model) {
        model.fillColor = fillColor
    }

    Connections {
        target: _self.model
        function onFillColorChanged() { _self.fillColor = _self.model.fillColor }
    }
}
