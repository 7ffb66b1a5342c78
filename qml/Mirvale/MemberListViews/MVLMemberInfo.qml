import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls
import "MVLMemberRules.js" as Rules

// One member of the participants panel: avatar, name, badges and, for the host, the member's
// menu. Everything shown of the member comes from other people's machines: names are plain
// text and pictures load only from http(s) addresses.
Item {
    id: _info

    enum MenuItem {
        RaiseHand,
        Pin,
        DropOut
    }

    // The member shown (MVLMember) and the panel acting for the host.
    property QtObject model: null
    property Item listView: null

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property bool isHostMode: !!listView && listView.isHostMode
    readonly property string displayName: model ? Rules.displayName(model.clientName) : ""
    readonly property string roleText: model ? Rules.roleText(model.isHost, model.isSelf) : ""
    readonly property bool showsPicture: !!model && Rules.isLoadableImage(model.clientImageUrl)
    readonly property bool isForbidden: !!model && !!listView
                                        && listView.raiseHandForbiddens.indexOf(model.objectName) >= 0
    readonly property alias editableBadge: _editable
    readonly property alias handBadge: _hand
    readonly property alias menu: _menu

    width: 400 * _unit
    height: 48 * _unit

    Rectangle {
        id: _avatar

        objectName: "memberAvatar"
        width: 40 * _info._unit
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "#e8ecf8"
        border.width: 2 * _info._unit
        border.color: _info.model && _info.model.isOnline ? "#6ee664" : "#bfbfbf"
        clip: true

        Image {
            anchors.fill: parent
            anchors.margins: parent.border.width
            visible: _info.showsPicture
            source: _info.showsPicture ? _info.model.clientImageUrl : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        Text {
            objectName: "memberInitial"
            anchors.centerIn: parent
            visible: !_info.showsPicture
            text: _info.model ? Rules.initial(_info.model.clientName) : ""
            textFormat: Text.PlainText
            font.pixelSize: 18 * _info._unit
            color: "#4a6ee4"
        }

        HoverHandler { id: _avatarHover }
        ToolTip.visible: _avatarHover.hovered
        ToolTip.text: _info.model && _info.model.isOnline ? qsTr("Online") : qsTr("Offline")
    }

    Column {
        anchors.left: _avatar.right
        anchors.leftMargin: 12 * _info._unit
        anchors.right: _badges.left
        anchors.rightMargin: 8 * _info._unit
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "memberName"
            width: parent.width
            text: _info.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 18 * _info._unit
            color: "#333333"
        }

        Text {
            objectName: "memberRole"
            visible: _info.roleText !== ""
            text: "(" + _info.roleText + ")"
            textFormat: Text.PlainText
            font.pixelSize: 14 * _info._unit
            color: "#8c8c8c"
        }
    }

    Row {
        id: _badges

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6 * _info._unit

        // The pin badge.
        MVLIconImage {
            objectName: "pinBadge"
            visible: !!_info.model && _info.model.isPinned
            width: 18 * _info._unit
            height: width
            pictureName: "room/pin"
            HoverHandler { id: _pinHover }
            ToolTip.visible: _pinHover.hovered
            ToolTip.text: _info.model && _info.model.isPinned ? qsTr("Pinned") : qsTr("Not Pinned")
        }

        // The hand badge: the raise order in a blue dot; the host lowers the hand with a click.
        Rectangle {
            id: _hand

            objectName: "handBadge"
            readonly property bool clickable: _info.isHostMode && !!_info.model && _info.model.canRaiseHand
                                              && _info.model.isHandRaised
            visible: !!_info.model && (_info.model.isHandRaised || _info.isHostMode || _info.model.isSelf)
            width: 28 * _info._unit
            height: width
            radius: width / 2
            color: _info.model && _info.model.isHandRaised ? "#4a6ee4" : "#d9d9d9"

            readonly property bool showsOrder: !!_info.model && _info.model.isHandRaised
                                               && _info.model.raiseHandOrder > 0
            Text {
                anchors.centerIn: parent
                visible: _hand.showsOrder
                text: _hand.showsOrder ? _info.model.raiseHandOrder : ""
                color: "white"
                font.pixelSize: 14 * _info._unit
            }
            MVLIconImage {
                anchors.centerIn: parent
                visible: !_hand.showsOrder
                width: 16 * _info._unit
                height: width
                pictureName: "room/hand"
                look: "light"
            }

            // Mouse areas, not tap handlers, on the row's buttons: a tap handler only watches the
            // press, and the board under the panel took it for a stroke of its own (a dot drawn,
            // the panel closed) instead of the click.
            MouseArea {
                anchors.fill: parent
                enabled: _hand.clickable
                onClicked: _info.listView.lowerHand(_info.model)
            }
            HoverHandler { id: _handHover }
            ToolTip.visible: _handHover.hovered
            ToolTip.text: _info.model && _info.model.canRaiseHand ? qsTr("Lower hand") : qsTr("Can't raise hand")
        }

        // The editable badge; its tip names what a click does.
        Rectangle {
            id: _editable

            objectName: "editableBadge"
            readonly property string tipText: _info.model && _info.model.isEditable ? qsTr("Not Editable")
                                                                                     : qsTr("Editable")
            visible: !!_info.model && !_info.model.isHost
            width: 28 * _info._unit
            height: width
            radius: 6 * _info._unit
            color: _info.model && _info.model.isEditable ? "#4a6ee4" : "#d9d9d9"

            MVLIconImage {
                anchors.centerIn: parent
                width: 18 * _info._unit
                height: width
                pictureName: "room/editable"
                look: "light"
            }

            MouseArea {
                anchors.fill: parent
                enabled: _info.isHostMode
                onClicked: _info.listView.toggleEditable(_info.model)
            }
            HoverHandler { id: _editHover }
            ToolTip.visible: _editHover.hovered
            ToolTip.text: tipText
        }

        // The host's menu on another member's row.
        MVLIconImage {
            objectName: "memberMenuButton"
            visible: _info.isHostMode && !!_info.model && !_info.model.isSelf
            width: 24 * _info._unit
            height: width
            pictureName: "room/more"
            MouseArea {
                anchors.fill: parent
                onClicked: _menu.popup()
            }
        }
    }

    Menu {
        id: _menu

        objectName: "memberMenu"

        MenuItem {
            objectName: "forbidHandItem"
            text: _info.isForbidden ? qsTr("Allow hand-raising") : qsTr("Disable hand-raising")
            onTriggered: _info.listView.toggleRaiseHandForbidden(_info.model)
        }
        MenuItem {
            objectName: "dropOutItem"
            text: qsTr("Drop out")
            onTriggered: _info.listView.dropOut(_info.model)
        }
    }
}
