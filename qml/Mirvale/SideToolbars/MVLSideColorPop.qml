import QtQuick
import Mirvale
import Mirvale.Controls

// The colour pop of the side toolbars: the colour panel in a white card. The owner sets the
// use (`mode`), the preset list and the item's colour, then opens it; a colour the user picks
// comes back through `colorChosen`, and the pop closes when the panel asks for it.
MVLAnimatedItem {
    id: _pop

    readonly property real unit: MVLStyle.uiScaleFactor
    // The panel's use (its mode numbers) and preset list.
    property int mode: 0
    property var presetModel: MVLStyle.standardColorModel
    // The colour shown as selected; follows the item, also after undo and redo.
    property color currentColor: "transparent"
    readonly property alias panel: _panelLoader.item

    // While the pop is being set up the panel may report its own selection: not a user's choice.
    property bool _preparing: false

    signal colorChosen(color color, bool isCloseNeeded)

    width: 325 * unit
    height: 300 * unit

    onCurrentColorChanged: _pushToPanel()

    // Sets the pop up for one use and shows the tab of the colour.
    function prepare(mode, presetModel, color) {
        _preparing = true
        _pop.mode = mode
        _pop.presetModel = presetModel
        _pop.currentColor = color
        _panelLoader.active = true
        _pushToPanel(true)
        _preparing = false
    }

    function _pushToPanel(switchTab) {
        const panel = _panelLoader.item
        if (!panel)
            return
        panel.mode = _pop.mode
        panel.model = _pop.presetModel
        panel.currentSelectColor = _pop.currentColor
        if (switchTab && typeof panel.switchToSelectColorTab === "function")
            panel.switchToSelectColorTab(MVLStyle.toNormalColor(_pop.currentColor))
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.width * 0.04938
        color: "white"
        border.color: "#19000000"
    }

    // Swallows presses so that they do not reach the canvas below.
    MouseArea {
        anchors.fill: parent
    }

    Loader {
        id: _panelLoader

        anchors.fill: parent
        anchors.margins: 12 * _pop.unit
        // Made when the pop is first set up: most bars never open their colour pop.
        active: false
        sourceComponent: Component {
            MVLColorPanel {}
        }
        onLoaded: _pop._pushToPanel(true)
    }

    Connections {
        target: _panelLoader.item
        ignoreUnknownSignals: true
        function onSelectedColorChanged(color, isCloseNeeded) {
            if (!_pop._preparing)
                _pop.colorChosen(color, isCloseNeeded)
        }
    }
}
