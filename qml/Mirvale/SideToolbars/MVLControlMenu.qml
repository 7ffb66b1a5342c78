import QtQuick

// The side toolbar host while the side toolbars are not part of the program: no bar is shown,
// so it is disabled and fully transparent and lets every touch through.
Item {
    id: _controlMenu

    // The bar shown next to the selection; none yet.
    property Item tool: null

    enabled: tool !== null
    opacity: enabled ? 1 : 0

    function showToolBar() {
    }

    function change(bar) {
        tool = null
    }

    function hide() {
        change(null)
    }

    function updatePosition() {
    }
}
