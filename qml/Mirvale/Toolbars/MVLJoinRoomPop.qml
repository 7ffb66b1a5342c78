import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "qrc:/qml/Mirvale/MVLRoomRules.js" as Rules

// The room id and name entry of a member joining a room. The room id field draws the prefix
// "C" before the typed code; a refused id is marked under its field.
MVLAnimatedItem {
    id: _pop

    property var cloud: Mirvale.cloud
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property alias roomIdField: _roomId
    readonly property alias nameField: _name
    readonly property alias joinButton: _join
    readonly property alias roomIdHint: _roomIdHint
    readonly property alias nameHint: _nameHint
    property double _lastClick: 0

    width: 346 * _unit
    height: 406 * _unit
    z: 5

    // The last successful join fills the fields again.
    onVisibleChanged: {
        if (!visible || !cloud)
            return
        if (cloud.lastJoinRoomId !== undefined && cloud.lastJoinRoomId !== "")
            _roomId.text = cloud.lastJoinRoomId
        if (cloud.lastJoinName !== undefined && cloud.lastJoinName !== "")
            _name.text = cloud.lastJoinName
    }

    // The room server refused the id.
    function markRoomId() {
        _roomIdHint.visible = true
        _roomId.forceActiveFocus()
    }

    function join() {
        const now = Date.now()
        if (now - _lastClick < 1000)
            return
        _lastClick = now
        _roomIdHint.visible = false
        _nameHint.visible = false
        if (!Rules.canJoin(_roomId.text, _name.text)) {
            _nameHint.visible = _name.text.trim() === ""
            return
        }
        if (cloud && typeof cloud.startJoining === "function")
            cloud.startJoining(_roomId.text, _name.text, _pop)
    }

    Rectangle {
        anchors.fill: parent
        radius: 16 * _pop._unit
        color: "white"
        border.color: "#e5e5e5"
    }

    Column {
        x: 24 * _pop._unit
        y: 24 * _pop._unit
        width: parent.width - 48 * _pop._unit
        spacing: 8 * _pop._unit

        Text {
            text: qsTr("Join Room")
            font.pixelSize: 24 * _pop._unit
            font.bold: true
            color: "#333333"
        }

        Text {
            text: qsTr("Room ID:")
            font.pixelSize: 18 * _pop._unit
            color: "#595959"
        }

        TextField {
            id: _roomId

            objectName: "roomIdField"
            width: parent.width
            maximumLength: 60
            placeholderText: qsTr("Enter room ID")
            leftPadding: _prefix.width + 16 * _pop._unit
            rightPadding: _clearId.visible ? _clearId.width + 8 * _pop._unit : 8 * _pop._unit
            onTextChanged: _roomIdHint.visible = false

            Text {
                id: _prefix
                x: 8 * _pop._unit
                anchors.verticalCenter: parent.verticalCenter
                text: "C"
                font: _roomId.font
                color: "#333333"
            }

            MVLIconImage {
                id: _clearId
                anchors.right: parent.right
                anchors.rightMargin: 8 * _pop._unit
                anchors.verticalCenter: parent.verticalCenter
                visible: _roomId.activeFocus && _roomId.text !== ""
                width: 18 * _pop._unit
                height: width
                pictureName: "room/close"
                TapHandler { onTapped: _roomId.clear() }
            }
        }

        Text {
            id: _roomIdHint
            objectName: "roomIdHint"
            visible: false
            text: qsTr("Invalid Room ID. Please try again.")
            color: "#e74646"
            font.pixelSize: 14 * _pop._unit
        }

        Text {
            text: qsTr("Name:")
            font.pixelSize: 18 * _pop._unit
            color: "#595959"
        }

        TextField {
            id: _name

            objectName: "nameField"
            width: parent.width
            maximumLength: 60
            placeholderText: qsTr("Enter name")
            rightPadding: _clearName.visible ? _clearName.width + 8 * _pop._unit : 8 * _pop._unit
            onTextChanged: _nameHint.visible = false

            MVLIconImage {
                id: _clearName
                anchors.right: parent.right
                anchors.rightMargin: 8 * _pop._unit
                anchors.verticalCenter: parent.verticalCenter
                visible: _name.activeFocus && _name.text !== ""
                width: 18 * _pop._unit
                height: width
                pictureName: "room/close"
                TapHandler { onTapped: _name.clear() }
            }
        }

        Text {
            id: _nameHint
            objectName: "nameHint"
            visible: false
            text: qsTr("Please enter your name.")
            color: "#e74646"
            font.pixelSize: 14 * _pop._unit
        }
    }

    XRoundColorButton {
        id: _join

        objectName: "joinButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * _pop._unit
        width: 298 * _pop._unit
        height: 56 * _pop._unit
        text: qsTr("Join")
        style: styles.defaultBlue
        enabled: Rules.canJoin(_roomId.text, _name.text)
        onClicked: _pop.join()
    }
}
