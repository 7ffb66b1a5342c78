import QtQuick

// The page navigator while it is not part of the program: closed, never busy. Asking it to
// open says so in the log and leaves it closed.
Item {
    id: _navigator

    // The part of the canvas a "fit" aims at, set by the editor (canvas coordinates).
    property rect preferredCanvasRect
    readonly property bool isBusy: false
    readonly property bool opened: false

    visible: false

    function open() {
        console.info("[SKIP] MVLNavigatorView.open: not built yet")
        return false
    }

    function close() {
    }
}
