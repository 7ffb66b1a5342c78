import QtQuick

// The floating tool window the root window shows instead of the full-screen whiteboard. The
// floating tools are not part of the program yet (Mirvale.isFloatingToolAvailable is false):
// opening says so and reports that nothing opened, so the root window minimises instead of
// hiding.
Item {
    id: _floating

    visible: false

    // Shows the floating tools; false while they do not exist.
    function open() {
        console.warn("[SKIP] MVLFloatingWorkspace.open: not built yet")
        return false
    }

    function close() {
        visible = false
    }
}
