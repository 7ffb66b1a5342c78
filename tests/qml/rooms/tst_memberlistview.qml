import QtQuick
import QtTest
import Mirvale
import Mirvale.MemberListViews

// The participants panel on members made here: the host's switches at the editing limit, the
// rows' names and letters, and the raise order written to the members. The room it acts on
// records what the panel asks of it; the panel itself is the program's.
Item {
    id: _root
    width: 1280
    height: 900

    Component {
        id: _memberComponent
        MVLMember {}
    }

    QtObject {
        id: _room

        property int mode: MVLCloud.ModeHost
        property int connectionState: MVLCloudManager.StateConnected
        property string roomType: "C"
        property int editableCount: 0
        property bool isUsingUserMark: false
        property var memberList: []
        property var calls: []

        function publishEditable(ids, editable) { calls.push(["publishEditable", ids, editable]) }
        function handsDown(id, callback) {
            calls.push(["handsDown", id])
            if (typeof callback === "function")
                callback(true)
        }
        function publishForbidRaiseHand(ids) { calls.push(["publishForbidRaiseHand", ids]) }
        function removeMember(id) { calls.push(["removeMember", id]) }
        function handUp() { calls.push(["handUp"]) }
        function quit(callback) { calls.push(["quit"]) }
    }

    MVLMemberListView {
        id: _view
        cloud: _room
        memberList: _room.memberList
        visible: true
    }

    TestCase {
        name: "MemberListView"
        when: windowShown

        function makeMembers(count, props) {
            const members = []
            for (let i = 0; i < count; ++i) {
                const member = _memberComponent.createObject(_root, Object.assign({
                    objectName: "m" + i, clientName: "Member " + i, isOnline: true, isHost: i === 0, isSelf: i === 0
                }, props ? props(i) : {}))
                members.push(member)
            }
            return members
        }

        function init() {
            _room.calls = []
            _room.editableCount = 0
            _room.mode = MVLCloud.ModeHost
            _room.memberList = []
        }

        function cleanup() {
            _view.messageDialog.close()
            _view.questionDialog.close()
            for (const member of _room.memberList)
                member.destroy()
            _room.memberList = []
        }

        function test_editableAll_data() {
            return [
                { tag: "251 members", count: 251, refused: false },
                { tag: "252 members", count: 252, refused: true }
            ]
        }

        // "Editable All" with one member too many says so and publishes nothing.
        function test_editableAll(data) {
            _room.memberList = makeMembers(data.count)
            compare(_view.editAllButton.text, "Editable All")
            verify(_view.editAllButton.enabled)
            mouseClick(_view.editAllButton)
            if (data.refused) {
                tryVerify(() => _view.messageDialog.opened)
                compare(_view.messageDialog.contentText, "Can not editable over 250 people")
                compare(_room.calls.length, 0)
            } else {
                verify(!_view.messageDialog.visible)
                compare(_room.calls.length, 1)
                compare(_room.calls[0][0], "publishEditable")
                compare(_room.calls[0][1].length, data.count)
                compare(_room.calls[0][2], true)
            }
        }

        function test_uneditableAll() {
            _room.memberList = makeMembers(3)
            _room.editableCount = 2
            compare(_view.editAllButton.text, "Uneditable All")
            mouseClick(_view.editAllButton)
            compare(_room.calls, [["publishEditable", [], false]])
        }

        // The badge of one member: at the limit a grant is refused, taking a right back is not.
        function test_editableBadge_data() {
            return [
                { tag: "grant", editable: false, count: 10, call: true, message: "" },
                { tag: "grant at limit", editable: false, count: 250, call: false, message: "Over editable limit" },
                { tag: "take back at limit", editable: true, count: 250, call: true, message: "" }
            ]
        }

        function test_editableBadge(data) {
            _room.memberList = makeMembers(2, i => ({ isEditable: i === 1 && data.editable }))
            _room.editableCount = data.count
            const row = findRow("m1")
            verify(row)
            compare(row.editableBadge.tipText, data.editable ? "Not Editable" : "Editable")
            mouseClick(row.editableBadge)
            if (data.call) {
                compare(_room.calls, [["publishEditable", ["m1"], !data.editable]])
                verify(!_view.messageDialog.visible)
            } else {
                compare(_room.calls, [])
                tryVerify(() => _view.messageDialog.opened)
                compare(_view.messageDialog.contentText, data.message)
            }
        }

        // Without the connection the host's switches do nothing.
        function test_switchesNeedConnection() {
            _room.memberList = makeMembers(3)
            _room.connectionState = MVLCloudManager.StateAborted
            mouseClick(_view.editAllButton)
            mouseClick(findRow("m1").editableBadge)
            _room.connectionState = MVLCloudManager.StateConnected
            compare(_room.calls, [])
        }

        // A blank name is listed as "User" with "U"; a name is shown as text, never as markup.
        function test_rowTexts() {
            _room.memberList = makeMembers(3, i => ({ clientName: i === 1 ? "  " : i === 2 ? "<b>Bo</b>" : "Host" }))
            const blank = findRow("m1")
            compare(findChild(blank, "memberName").text, "User")
            compare(findChild(blank, "memberInitial").text, "U")
            const markup = findChild(findRow("m2"), "memberName")
            compare(markup.text, "<b>Bo</b>")
            compare(markup.textFormat, Text.PlainText)
            compare(findChild(findRow("m0"), "memberRole").text, "(Host, Me)")
            compare(findChild(_view, "participantsTitle").text, "3 Participants")
        }

        // Avatars of other schemes than http(s) are not loaded: the letter shows instead.
        function test_avatarOnlyFromWeb() {
            _room.memberList = makeMembers(2, i => ({ clientImageUrl: i === 1 ? "file:///etc/hostname" : "" }))
            verify(findChild(findRow("m1"), "memberInitial").visible)
        }

        // Raised hands are numbered by their time, from 1, and listed in that order.
        function test_raiseOrder() {
            const times = ["", "300", "100", "200"]
            _room.memberList = makeMembers(4, i => ({ isHandRaised: i > 0, raiseHandTime: times[i] }))
            compare(_view.raiseHandNumber, 3)
            compare(_room.memberList.map(m => m.raiseHandOrder), [0, 3, 1, 2])
            _room.memberList[2].isHandRaised = false
            compare(_view.raiseHandNumber, 2)
            compare(_room.memberList.map(m => m.raiseHandOrder), [0, 2, 0, 1])
            const rows = findChild(_view, "allSection").rows
            compare([0, 1, 2, 3].map(i => rows.itemAt(i).model.objectName), ["m0", "m3", "m1", "m2"])
        }

        // The host's ban of hand-raising goes out once the hand is down; "Drop out" asks first.
        function test_hostMenu() {
            _room.memberList = makeMembers(2, i => ({ clientName: i === 1 ? "Kim" : "Host" }))
            _view.toggleRaiseHandForbidden(_room.memberList[1])
            compare(_view.raiseHandForbiddens, ["m1"])
            compare(_room.calls, [["handsDown", "m1"], ["publishForbidRaiseHand", ["m1"]]])
            _room.calls = []
            _view.dropOut(_room.memberList[1])
            tryVerify(() => _view.questionDialog.opened)
            compare(_view.questionDialog.contentText, "Kim will be drop out. Do you agree?")
            compare(_room.calls, [])
            _view.questionDialog.accepted()
            compare(_room.calls, [["removeMember", "m1"]])
            _room.mode = MVLCloud.ModeLocal
            compare(_view.raiseHandForbiddens, [])
        }

        function findRow(id) {
            const rows = findChild(_view, "allSection").rows
            for (let i = 0; i < rows.count; ++i) {
                if (rows.itemAt(i).model.objectName === id)
                    return rows.itemAt(i)
            }
            return null
        }
    }
}
