import QtQuick
import Mirvale
import Mirvale.Controls

// The toolbar's room pop: host a room ("Invite member") or join one ("Join whiteboard"). Each
// button ignores a second click within a second.
MVLAnimatedItem {
    id: _pop

    property bool isReady: false
    property var cloud: Mirvale.cloud
    // The join pop "Join whiteboard" toggles.
    property Item joinRoomPop: null
    readonly property real _unit: MVLStyle.uiScaleFactor
    property double _lastClick: 0

    signal aboutToInvite()
    signal aboutToJoin()

    // The buttons share one width: the design's, or wider where a translation needs it.
    readonly property real _buttonWidth: Math.max(220 * _unit, _invite.implicitWidth, _join.implicitWidth)

    width: _buttonWidth + 40 * _unit
    height: _column.height + 32 * _unit
    z: 5

    // True when the click comes at least a second after the one before.
    function throttled() {
        const now = Date.now()
        if (now - _lastClick < 1000)
            return false
        _lastClick = now
        return true
    }

    function invite() {
        if (!throttled())
            return
        close()
        if (cloud && typeof cloud.startHosting === "function")
            cloud.startHosting()
    }

    function join() {
        if (!throttled())
            return
        MVLDataCollection.fire(MVLDataCollection.D_CW, MVLDataCollection.CW_START, "join_cw")
        if (!joinRoomPop)
            return
        if (joinRoomPop.visible) {
            joinRoomPop.close()
            return
        }
        close()
        joinRoomPop.open()
    }

    Rectangle {
        anchors.fill: parent
        radius: 16 * _pop._unit
        color: "white"
        border.color: "#e5e5e5"
    }

    Column {
        id: _column

        anchors.centerIn: parent
        spacing: 12 * _pop._unit

        XRoundColorButton {
            id: _invite

            objectName: "inviteMemberButton"
            width: _pop._buttonWidth
            leftPadding: 20 * _pop._unit
            rightPadding: 20 * _pop._unit
            height: 56 * _pop._unit
            text: qsTr("Invite member")
            style: styles.defaultBlue
            onClicked: _pop.invite()
        }

        XRoundColorButton {
            id: _join

            objectName: "joinWhiteboardButton"
            width: _pop._buttonWidth
            leftPadding: 20 * _pop._unit
            rightPadding: 20 * _pop._unit
            height: 56 * _pop._unit
            text: qsTr("Join whiteboard")
            style: styles.defaultWhite
            onClicked: _pop.join()
        }
    }
}
