import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls
import "MVLMemberRules.js" as Rules

// The participants panel: who is in the room, in the panel's order, with the host's switches
// (editing rights, hands, user marks, the end of the room) and a member's raise-hand button.
// It reads the room through `cloud` (Mirvale.cloud) and acts through its operations.
Rectangle {
    id: _memberListView

    // The room controller acted through, and its members (the room client's member list, or
    // any list of MVLMember).
    property var cloud: Mirvale.cloud
    property var memberList: cloud ? cloud.memberList : null
    // The own member.
    property QtObject model: counts.self
    readonly property bool isGoogleClassroom: !!cloud && cloud.roomType === "G"
    readonly property bool isHostMode: !!cloud && cloud.mode === MVLCloud.ModeHost
    readonly property bool isLiveAvailable: false
    property var raiseHandForbiddens: []
    readonly property int editableUpperLimit: Rules.editableUpperLimit
    readonly property int onlineNumber: counts.online
    readonly property int teacherNumber: counts.teachers
    readonly property int teacherOnlineNumber: counts.teachersOnline
    readonly property int studentNumber: counts.students
    readonly property int studentOnlineNumber: counts.studentsOnline
    readonly property int raiseHandNumber: counts.raised

    // The members as an array, whatever list holds them.
    readonly property var members: {
        const list = memberList
        if (!list)
            return []
        if (list.model !== undefined)
            return list.model
        return Array.from(list)
    }
    // Re-counted whenever the list or one of the members' states changes.
    readonly property var counts: Rules.count(members)
    readonly property int editableCount: cloud && cloud.editableCount !== undefined ? cloud.editableCount : 0
    // Host actions need the room's connection and the network.
    readonly property bool isConnected: !!cloud && cloud.connectionState === MVLCloudManager.StateConnected
                                        && MVLContext.networkStatus !== MVLContext.StatusNotAccessible
    property bool isRefreshing: false
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property alias messageDialog: _message
    readonly property alias questionDialog: _question
    readonly property alias sections: _sections
    readonly property alias editAllButton: _editAll

    width: 480 * _unit
    height: 840 * _unit
    radius: 16 * _unit
    color: "white"
    visible: false

    // Each member with a raised hand carries its place in the raise order.
    onCountsChanged: {
        for (const member of members)
            member.raiseHandOrder = counts.orders[member.objectName] || 0
    }

    Connections {
        target: _memberListView.cloud
        ignoreUnknownSignals: true
        function onModeChanged() {
            if (_memberListView.cloud.mode === MVLCloud.ModeLocal)
                _memberListView.raiseHandForbiddens = []
        }
    }

    function showMessage(message) {
        _message.contentText = message
        _message.open()
    }

    function checkAction(message, callback) {
        _question.contentText = message
        _question.callback = typeof callback === "function" ? callback : null
        _question.open()
    }

    function memberIds() {
        return Array.from(members).map(member => member.objectName)
    }

    // "Editable All" (no member may edit yet) or "Uneditable All".
    function changeAllEditable() {
        if (!isConnected || !cloud)
            return
        const count = members.length
        if (editableCount === 0) {
            const decision = Rules.editableAll(count, editableUpperLimit)
            if (decision.refused) {
                showMessage(decision.message)
                return
            }
            cloud.publishEditable(memberIds(), true)
            MVLDataCollection.changeEditable(count - 1, count - 1, true, true)
            return
        }
        if (Mirvale.canvas && typeof Mirvale.canvas.tryDeselectAll === "function")
            Mirvale.canvas.tryDeselectAll()
        cloud.publishEditable([], false)
        MVLDataCollection.changeEditable(0, count - 1, true, false)
    }

    // The host's click on a member's editable badge. At the limit only grants are refused: a
    // right can always be taken back.
    function toggleEditable(member) {
        if (!isHostMode || !isConnected || !member)
            return
        switch (Rules.editableToggle(member, editableCount, editableUpperLimit)) {
        case "refuse":
            showMessage(qsTr("Over editable limit"))
            return
        case "grant":
            MVLDataCollection.changeEditable(editableCount + 1, members.length - 1)
            cloud.publishEditable([member.objectName], true)
            return
        case "revoke":
            cloud.publishEditable([member.objectName], false)
            return
        }
    }

    function lowerHand(member) {
        if (cloud && member)
            cloud.handsDown(member.objectName)
    }

    function toggleRaiseHandForbidden(member) {
        if (!cloud || !member)
            return
        const id = member.objectName
        cloud.handsDown(id, function(ok) {
            if (!ok) {
                console.warn("[Fail] forbid failed, since user not hands down")
                return
            }
            const list = Array.from(_memberListView.raiseHandForbiddens)
            const at = list.indexOf(id)
            if (at >= 0)
                list.splice(at, 1)
            else
                list.push(id)
            _memberListView.raiseHandForbiddens = list
            _memberListView.cloud.publishForbidRaiseHand(list)
        })
    }

    function dropOut(member) {
        if (!cloud || !member)
            return
        const id = member.objectName
        checkAction(qsTr("%1 will be drop out. Do you agree?").arg(Rules.displayName(member.clientName)),
                    () => _memberListView.cloud.removeMember(id))
    }

    function endRoom() {
        checkAction(qsTr("All members in the room will be drop out. Do you want to close Cloud whiteboard?"),
                    () => _memberListView.cloud.quit(() => MVLCloudToastView.close()))
    }

    function refresh() {
        if (!cloud || isRefreshing)
            return
        isRefreshing = true
        if (cloud.roomType !== "C") {
            isRefreshing = false
            return
        }
        MVLDataCollection.fire(MVLDataCollection.D_CW, MVLDataCollection.CW_MEMBERLIST_REFRESH)
        cloud.refreshMemberList(() => _memberListView.isRefreshing = false)
    }

    function pressRaiseHand() {
        if (!cloud || !model || !model.canRaiseHand)
            return
        if (model.isHandRaised)
            cloud.handsDown(model.objectName)
        else
            cloud.handUp()
    }

    // The panel moves by its title bar and keeps the wheel from the board below.
    WheelHandler {
        onWheel: event => event.accepted = true
    }

    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }

    // ---- title ----
    Item {
        id: _title

        width: parent.width
        height: 64 * _memberListView._unit

        DragHandler {
            target: _memberListView
            xAxis.minimum: 0
            yAxis.minimum: 0
            xAxis.maximum: _memberListView.parent ? _memberListView.parent.width - _memberListView.width : 0
            yAxis.maximum: _memberListView.parent ? _memberListView.parent.height - _memberListView.height : 0
        }

        Text {
            objectName: "participantsTitle"
            x: 24 * _memberListView._unit
            anchors.verticalCenter: parent.verticalCenter
            text: _memberListView.onlineNumber + " " + qsTr("Participants")
            textFormat: Text.PlainText
            font.pixelSize: 22 * _memberListView._unit
            font.bold: true
            color: "#333333"
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16 * _memberListView._unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * _memberListView._unit

            XRoundToolButton {
                objectName: "refreshButton"
                image: "qrc:/image/room/refresh_normal.svg"
                imageSize: Qt.size(20 * _memberListView._unit, 20 * _memberListView._unit)
                enabled: _memberListView.isConnected && !_memberListView.isRefreshing
                rotation: _memberListView.isRefreshing ? 180 : 0
                onClicked: _memberListView.refresh()
            }

            XRoundToolButton {
                objectName: "userMarkSwitch"
                readonly property bool isOn: !!_memberListView.cloud && _memberListView.cloud.isUsingUserMark === true
                visible: _memberListView.isHostMode
                image: isOn ? "qrc:/image/room/mark_on_normal.svg" : "qrc:/image/room/mark_off_normal.svg"
                imageSize: Qt.size(20 * _memberListView._unit, 20 * _memberListView._unit)
                ToolTip.visible: hovered
                ToolTip.text: isOn ? qsTr("Disable users' cursors") : qsTr("Enable users' cursors")
                onClicked: _memberListView.cloud.publishUserMark(!isOn)
            }

            XRoundToolButton {
                objectName: "closeMemberListButton"
                image: "qrc:/image/room/close_normal.svg"
                imageSize: Qt.size(20 * _memberListView._unit, 20 * _memberListView._unit)
                onClicked: _memberListView.visible = false
            }
        }
    }

    // ---- sections ----
    Flickable {
        anchors.top: _title.bottom
        anchors.bottom: _bottomBar.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: 400 * _memberListView._unit
        contentHeight: _sections.height
        clip: true

        Column {
            id: _sections

            MVLMemberSection {
                objectName: "allSection"
                visible: !_memberListView.isGoogleClassroom
                character: MVLMemberSection.All
                model: visible ? _memberListView.members : []
                listView: _memberListView
            }
            MVLMemberSection {
                objectName: "teachersSection"
                visible: _memberListView.isGoogleClassroom
                canFold: true
                character: MVLMemberSection.Teachers
                titleText: qsTr("Teachers (%1/%2)").arg(_memberListView.teacherOnlineNumber)
                                                   .arg(_memberListView.teacherNumber)
                model: visible ? _memberListView.members : []
                listView: _memberListView
            }
            MVLMemberSection {
                objectName: "studentsSection"
                visible: _memberListView.isGoogleClassroom
                canFold: true
                character: MVLMemberSection.Students
                titleText: qsTr("Students (%1/%2)").arg(_memberListView.studentOnlineNumber)
                                                   .arg(_memberListView.studentNumber)
                model: visible ? _memberListView.members : []
                listView: _memberListView
            }
        }
    }

    // ---- bottom bar: the host's switches, or a member's raised hand ----
    Row {
        id: _bottomBar

        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 * _memberListView._unit
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8 * _memberListView._unit
        height: 48 * _memberListView._unit

        XRoundColorButton {
            id: _editAll
            objectName: "editAllButton"
            visible: _memberListView.isHostMode
            text: _memberListView.editableCount === 0 ? qsTr("Editable All") : qsTr("Uneditable All")
            enabled: _memberListView.members.length > 1
            onClicked: _memberListView.changeAllEditable()
        }
        XRoundColorButton {
            objectName: "lowerAllHandsButton"
            visible: _memberListView.isHostMode && _memberListView.raiseHandNumber > 0
            text: qsTr("Lower all hands")
            onClicked: _memberListView.cloud.handsDown("")
        }
        XRoundColorButton {
            objectName: "endRoomButton"
            visible: _memberListView.isHostMode
            text: qsTr("End room")
            onClicked: _memberListView.endRoom()
        }
        XRoundToolButton {
            objectName: "raiseHandButton"
            readonly property bool isRaised: !!_memberListView.model && _memberListView.model.isHandRaised
            visible: !_memberListView.isHostMode
            enabled: !!_memberListView.model && _memberListView.model.canRaiseHand
            image: "qrc:/image/room/hand_normal.svg"
            imageSize: Qt.size(20 * _memberListView._unit, 20 * _memberListView._unit)
            checked: isRaised
            ToolTip.visible: hovered
            ToolTip.text: isRaised ? qsTr("Hand Raised") : qsTr("Raise hand")
            onClicked: _memberListView.pressRaiseHand()
        }
    }

    MVLCustomDialog {
        id: _message
        objectName: "memberListMessage"
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }

    MVLCustomDialog {
        id: _question

        property var callback: null

        objectName: "memberListQuestion"
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onRejected: {
            callback = null
            close()
        }
        onAccepted: {
            const run = callback
            callback = null
            close()
            if (run)
                run()
        }
    }
}
