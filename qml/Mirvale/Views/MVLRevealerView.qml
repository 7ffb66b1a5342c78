import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The view of a revealer cover: a filled box in the model's fill colour, without a border. A
// resize never makes it smaller than minSize. Its side toolbar is open only while the cover is
// the only selected item; the flag goes straight to the model.
MVLRectShape {
    id: _self

    property MVLRevealerModel model
    // How far the item's frame reaches beyond the view; the selection grows the item by it.
    property point frameMargins: Qt.point(0, 0)
    // The smallest box a resize of the selection may give it.
    property size minSize: Qt.size(60, 60)

    // The side toolbar of the cover is open.
    property bool sideToolBarActivated: false
    // The canvas whose selection counts; tests give their own.
    property var canvas: Mirvale.canvas ?? null
    readonly property bool isOnlySelected: {
        const selection = canvas ? canvas.selection : null
        return !!(selection && model && selection.count === 1 && selection.models[0] === model)
    }

    lineWidth: 0

    onIsOnlySelectedChanged: if (!isOnlySelected) sideToolBarActivated = false
    onSideToolBarActivatedChanged: {
        if (model && model.sideToolBarActivated !== sideToolBarActivated)
            model.sideToolBarActivated = sideToolBarActivated
    }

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
