import QtQuick

// The settings view of the text recognition tool, opened from the settings dialog. The tool itself is
// not part of the program yet: opening says so and reports that nothing opened.
Item {
    id: _view

    // Whether the tool is part of the program; the settings dialog hides this view's row until it is.
    readonly property bool isAvailable: false

    visible: false

    // Shows the view; false while the tool does not exist.
    function open() {
        console.warn("[SKIP] MVLOcrView.open: not built yet")
        return false
    }

    function close() {
        visible = false
    }
}
