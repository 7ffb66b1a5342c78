import QtQuick
import Mirvale.Controls
import Mirvale

// The host's room id badge: a QR code sign, the caption "Room ID" and the room's id. It can be
// dragged within its parent; a tap (a release that moved at most a pixel either way) opens the
// room id QR code dialog.
Rectangle {
    id: _hostRoomIdView

    property rect screenGeometry: MVLStyle.screenGeometry
    property var cloud: Mirvale.cloud
    // Read each time the badge shows.
    property string roomId: ""
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property bool isPortrait: parent ? parent.height > parent.width : false

    signal aboutToOpenQRCode()

    x: 16 * _unit
    y: (isPortrait ? 112 : 16) * _unit
    height: 80 * _unit
    width: _content.width + 32 * _unit
    radius: 12 * _unit
    color: "white"
    border.color: "#e5e5e5"

    onVisibleChanged: {
        if (visible && cloud)
            roomId = cloud.roomId
    }

    function openQRCode() {
        if (!cloud || cloud.mode !== MVLCloud.ModeHost)
            return
        aboutToOpenQRCode()
        const toolBar = Mirvale.editor ? Mirvale.editor.toolBar : null
        if (toolBar && toolBar.roomIdQRCodeDialog)
            toolBar.roomIdQRCodeDialog.open()
    }

    Row {
        id: _content

        anchors.centerIn: parent
        spacing: 12 * _hostRoomIdView._unit

        MVLIconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 36 * _hostRoomIdView._unit
            height: width
            pictureName: "room/qrcode"
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 48 * _hostRoomIdView._unit
            color: "#d9d9d9"
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter

            Text {
                text: qsTr("Room ID")
                font.pixelSize: 16 * _hostRoomIdView._unit
                color: "#8c8c8c"
            }

            Text {
                objectName: "hostRoomIdText"
                text: _hostRoomIdView.roomId
                textFormat: Text.PlainText
                font.family: "Roboto"
                font.pixelSize: 32 * _hostRoomIdView._unit
                color: "#333333"
            }
        }
    }

    MouseArea {
        id: _drag

        property point pressedAt
        property point startPosition

        anchors.fill: parent
        drag.target: _hostRoomIdView
        drag.minimumX: 0
        drag.minimumY: 0
        drag.maximumX: _hostRoomIdView.parent ? _hostRoomIdView.parent.width - _hostRoomIdView.width : 0
        drag.maximumY: _hostRoomIdView.parent ? _hostRoomIdView.parent.height - _hostRoomIdView.height : 0
        drag.threshold: 0
        onPressed: mouse => {
            startPosition = Qt.point(_hostRoomIdView.x, _hostRoomIdView.y)
        }
        onReleased: {
            const movedX = Math.abs(_hostRoomIdView.x - startPosition.x)
            const movedY = Math.abs(_hostRoomIdView.y - startPosition.y)
            if (!(movedX > 1 && movedY > 1))
                _hostRoomIdView.openQRCode()
        }
    }
}
