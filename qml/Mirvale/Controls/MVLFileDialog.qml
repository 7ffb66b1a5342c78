import QtQuick
import Qt.labs.platform as Platform
import Mirvale

// The platform file dialog; the on-screen keyboard goes away whichever way the dialog ends.
Platform.FileDialog {
    onAccepted: MVLContext.resetKeyboard()
    onRejected: MVLContext.resetKeyboard()
}
