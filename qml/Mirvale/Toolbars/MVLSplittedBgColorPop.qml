import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects

// The background colour pop of the split whiteboard: the fixed and the user's own colours, each
// applied to every pane in use.
MVLAnimatedItem {
    id: _pop

    readonly property real _unit: MVLStyle.uiScaleFactor
    // The split whiteboard's repeater of panes; a pane is a canvas, colours itself through an
    // updateBackgroundColor() of its own, or holds a canvas as `canvas`.
    property Item canvasList: null
    // The panes in use: the repeater's count unless the split whiteboard says otherwise.
    property int splittedNumber: canvasList ? canvasList.count : 0
    property alias model: _swatches.customBgColorModel
    property alias customBgColorModel: _swatches.customBgColorModel
    property alias customBgColorList: _swatches.customBgColorList
    property alias maxCustomizedCount: _swatches.maxCustomizedCount
    property alias swatches: _swatches

    function hide() {
        _swatches.customColorPop.closeCustomColorPop()
        close()
    }

    function chooseColor(color) {
        const panes = canvasList ? Math.min(splittedNumber, canvasList.count) : 0
        for (let i = 0; i < panes; ++i) {
            const pane = canvasList.itemAt(i)
            const target = pane && typeof pane.updateBackgroundColor !== "function" && pane.canvas
                    ? pane.canvas : pane
            if (target && typeof target.updateBackgroundColor === "function")
                target.updateBackgroundColor(color)
        }
        hide()
    }

    width: 328 * _unit
    height: 132 * _unit
    onVisibleChanged: {
        if (visible)
            _swatches.rebuild()
    }

    DropShadow {
        anchors.fill: _background
        source: _background
        radius: 16
        samples: 33
        color: "#33000000"
    }

    Rectangle {
        id: _background

        anchors.fill: parent
        radius: 16 * _pop._unit
        color: "white"
    }

    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => {
            mouse.accepted = false
            if (_swatches.customColorPop.visible)
                _swatches.closeColorPop()
        }
    }

    MVLBgColorSwatches {
        id: _swatches

        anchors.centerIn: parent
        colorPopSide: "above"
        onColorChosen: (value) => _pop.chooseColor(value)
    }
}
