import QtQuick

// The math input panel. No formula recogniser exists on this system: the panel never opens,
// says so in the log, and never reports an inserted formula.
QtObject {
    id: _control

    readonly property bool isAvailable: false
    property bool isOpened: false

    // The file of the inserted formula picture (empty when none).
    signal inserted(url url)

    function show(x, y, width, height) {
        console.info("[SKIP] MVLMathInputControl.show: no math input panel on this system")
        isOpened = false
        return false
    }

    function hide() {
        isOpened = false
    }
}
