import QtQuick

// The Google sign-in view while sign-in is not part of the program: it never opens, and a
// sign-in asked for ends as failed.
Item {
    id: _googleLoginView

    readonly property bool opened: false

    visible: false

    // callback(ok) learns at once that nobody signed in.
    function open(callback) {
        console.info("[SKIP] MVLGoogleLoginView.open: not built yet")
        if (typeof callback === "function")
            callback(false)
        return false
    }

    function close() {
    }
}
