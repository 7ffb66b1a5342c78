import QtQuick

// The host's room id badge while rooms are not part of the program. The editor shows it only
// while hosting, which cannot happen yet; it draws nothing and takes no touch.
Item {
    id: _hostRoomIdView

    readonly property string roomId: ""
}
