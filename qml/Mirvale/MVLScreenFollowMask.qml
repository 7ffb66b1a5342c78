import QtQuick

// The screen-follow mask while rooms are not part of the program. The editor shows it only while
// a room follows the host's screen, which cannot happen yet; it draws nothing and takes no touch.
Item {
    id: _screenFollowMask
}
