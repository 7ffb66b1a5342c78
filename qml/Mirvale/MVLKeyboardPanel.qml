import QtQuick
import QtQuick.VirtualKeyboard
import Mirvale

// The on-screen keyboard along the bottom of the root window. After MVLContext.openKeyboard() it
// follows text focus (up for a focused text field, gone when the focus leaves); after
// resetKeyboard() it stays hidden.
InputPanel {
    id: _panel

    readonly property bool shown: MVLContext.keyboardEnabled && active

    width: parent ? parent.width : 0
    visible: shown
    y: shown ? parent.height - height : parent.height
}
