import QtQuick

// The link input pop while it is not part of the program: it never opens, so no link is ever
// inserted through it. Asking it to open says so in the log.
Item {
    id: _urlInputPop

    // A YouTube link (true) or a web bookmark (false).
    property bool isYoutube: true
    readonly property bool opened: false

    visible: false

    function open() {
        console.info("[SKIP] MVLUrlInputPop.open: not built yet")
        return false
    }

    function close() {
    }
}
