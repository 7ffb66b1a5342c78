import QtQuick
import QtQuick.Window
import Mirvale

// A small panel window of floating mode: frameless, above every other window and not tied to
// the hidden main window. Pressing anywhere on it and moving drags the window along.
Window {
    id: _panel

    property real radius: 0
    property color backgroundColor: "white"
    property bool mouseEnabled: true
    default property alias content: _background.data

    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
    transientParent: null
    // Qt makes a window declared inside an item transient for that item's window, and does not
    // show it while that window is hidden, as the main window is in floating mode.
    onTransientParentChanged: if (transientParent) transientParent = null
    color: "transparent"

    Rectangle {
        id: _background

        anchors.fill: parent
        radius: _panel.radius
        color: _panel.backgroundColor

        // Below the content, so that the content's buttons take their own presses.
        MouseArea {
            property point _last

            z: -1
            anchors.fill: parent
            enabled: _panel.mouseEnabled
            onPressed: (mouse) => {
                _last = mapToGlobal(mouse.x, mouse.y)
            }
            onPositionChanged: (mouse) => {
                const now = mapToGlobal(mouse.x, mouse.y)
                _panel.x += now.x - _last.x
                _panel.y += now.y - _last.y
                _last = now
            }
        }
    }
}
