import QtQuick
import Qt.labs.platform as Platform
import Mirvale

// The platform file dialog; the on-screen keyboard goes away whichever way the dialog ends.
Platform.FileDialog {
    // Opens the dialog with `file` proposed. The platform's dialog is only made by the first
    // open, and a file chosen before that is not handed to every kind of it (the widget dialog
    // Qt falls back on drops it), so the file is chosen again once the dialog is there.
    function openProposing(file) {
        currentFile = file
        open()
        currentFile = file
    }

    onAccepted: MVLContext.resetKeyboard()
    onRejected: MVLContext.resetKeyboard()
}
