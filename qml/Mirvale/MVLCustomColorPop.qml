import QtQuick
import Mirvale

// The custom colour editor while it is not part of the program: it never opens, so it never
// reports a colour. Asking it to open says so in the log.
Item {
    id: _customColorPop

    // The colour being edited and the action the pop was opened for ("Add", "Update", "Delete"
    // or empty).
    property string currentSelectColor: MVLStyle.customizedDefaultColor
    property string act: ""

    signal customColorChanged(string act, color color)

    visible: false

    function action(act, color) {
        console.info("[SKIP] MVLCustomColorPop.action: not built yet")
        return false
    }

    function closeCustomColorPop() {
        visible = false
        act = ""
    }
}
