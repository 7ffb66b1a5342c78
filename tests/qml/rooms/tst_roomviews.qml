import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// The room views in the real editor with the real room controller, whose room client talks to
// the room server stand-in: the toolbar's room buttons, the join pop's answers to the server's
// codes, the toasts' hold on the room's events, a read-only member following the host's screen,
// and the room id QR code dialog closing when the room goes.
Item {
    id: root

    width: 1920
    height: 1080

    MirvaleModule {
        id: _module
    }

    MVLEditor {
        id: _editor

        anchors.fill: parent
        module: _module
    }

    MVLCloud {
        id: _cloud
        anchors.fill: parent
    }

    Component {
        id: _pageComponent
        MVLPageModel {}
    }

    // A host of its own on the same room server, opening the rooms members join.
    MVLCloudCoordinator {
        id: _host
        manager: MVLCloudManager {
            roomType: "C"
            nickname: "Host"
        }
    }

    TestCase {
        name: "RoomViews"
        when: windowShown

        readonly property var toolBar: _editor.toolBar

        function initTestCase() {
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            Mirvale.selection = _editor.selection
            Mirvale.workspace = root
            Mirvale.cloud = _cloud
            tryVerify(() => _editor.canvas.pageModel !== null, 5000, "no page")
        }

        function init() {
            roomServer.reset()
            toolBar.closeAllPop()
            toolBar.warningDialog.close()
            tryVerify(() => !toolBar.isBarOpened, 2000, "a pop stayed open")
        }

        function cleanup() {
            MVLCloudToastView.close()
            _cloud.closeDataSyncView()
            toolBar.warningDialog.close()
            if (toolBar.roomIdQRCodeDialog)
                toolBar.roomIdQRCodeDialog.close()
            _cloud.isUsingScreenFollow = false
            _cloud.sharedPageId = ""
            _cloud.mode = MVLCloud.ModeLocal
        }

        // Clicks the item once it shows, is enabled and has stopped moving (the toolbar's bars
        // lay out again when buttons come and go).
        function click(item) {
            tryVerify(() => item.visible && item.enabled, 2000, item.objectName + " cannot be clicked")
            let last = ""
            tryVerify(() => {
                const at = item.mapToItem(null, 0, 0)
                const now = at.x + "," + at.y + "," + item.width + "," + item.height
                const still = now === last
                last = now
                wait(50)
                return still
            }, 3000, item.objectName + " keeps moving")
            mouseClick(item)
        }

        function openJoinPop() {
            const addMember = findChild(toolBar, "addMemberButton")
            verify(addMember.visible, "no Add member button while editing alone")
            click(addMember)
            const cloudPop = toolBar.cloudPop
            // Clicked once it has settled where it opens, and a second after the click of the
            // test before, which the pop would ignore.
            tryVerify(() => cloudPop.isOpen && cloudPop.scale === 1)
            wait(1000)
            click(findChild(cloudPop, "joinWhiteboardButton"))
            tryVerify(() => toolBar.joinRoomPop.isOpen && toolBar.joinRoomPop.scale === 1)
            verify(!cloudPop.isOpen)
            return toolBar.joinRoomPop
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const ch of text)
                keyClick(ch)
            compare(field.text, text)
        }

        // What the join pop does with each answer of the room server: the room id asked for is
        // the typed code after "C"; "4226" and "422" mark the field and keep the pop, "4221" and
        // any other failure close it with the dialog's message.
        function test_joinAnswers_data() {
            return [
                { tag: "unknown room", code: 0, markField: true, message: "" },
                { tag: "4226", code: 4226, markField: true, message: "" },
                { tag: "422", code: 422, markField: true, message: "" },
                { tag: "4221", code: 4221, markField: false,
                  message: "Unable to join the Cloud Whiteboard. The number of connections has reached the limit." },
                { tag: "500", code: 500, markField: false,
                  message: "Unable to use Cloud Whiteboard. Please check the Internet connection again." }
            ]
        }

        function test_joinAnswers(data) {
            const pop = openJoinPop()
            typeInto(pop.roomIdField, "123")
            typeInto(pop.nameField, "Robin")
            if (data.code !== 0)
                roomServer.failNext("room/right/client", data.code)
            click(pop.joinButton)
            tryVerify(() => roomServer.callCount("room/right/client") === 1, 10000, "the server was not asked")
            compare(roomServer.lastOptions("room/right/client").room_id, "C123")
            tryVerify(() => !_cloud.dataSyncDialog.visible, 10000, "the wait stayed open")
            compare(_cloud.mode, MVLCloud.ModeLocal)
            if (data.markField) {
                tryVerify(() => pop.roomIdHint.visible)
                verify(pop.isOpen)
                verify(!toolBar.warningDialog.visible)
                // Typing again hides the mark.
                pop.roomIdField.text = "1234"
                verify(!pop.roomIdHint.visible)
            } else {
                tryVerify(() => !pop.visible, 3000, "the pop stayed open")
                tryVerify(() => toolBar.warningDialog.visible)
                compare(toolBar.warningDialog.text, data.message)
            }
        }

        // A room the server knows is joined with its code; without the cloud transport behind
        // the server the member cannot sign in, so the join is undone and said to have failed.
        function test_joinOpenRoom() {
            let opened = null
            _host.loadRoomHostInfo((ok, code) => opened = ok)
            tryVerify(() => opened !== null, 10000, "the host's room did not open")
            verify(opened)
            const roomId = _host.manager.roomId
            verify(roomId.startsWith("C"), roomId)
            const pop = openJoinPop()
            typeInto(pop.roomIdField, roomId.substring(1))
            typeInto(pop.nameField, "Robin")
            click(pop.joinButton)
            tryVerify(() => _cloud.mode === MVLCloud.ModeBecomeClient, 10000, "the join was refused")
            compare(_cloud.roomId, roomId)
            compare(_cloud.nickname, "Robin")
            verify(_cloud.dataSyncDialog.visible)
            compare(_cloud.dataSyncDialog.contentText, "Please wait, synchronizing data...")
            tryVerify(() => !pop.visible, 3000, "the pop stayed open")
            tryVerify(() => _cloud.mode === MVLCloud.ModeLocal, 20000, "the failed join was not undone")
            tryVerify(() => toolBar.warningDialog.visible)
            compare(toolBar.warningDialog.text, "Join cloud whiteboard fail. Plesase try again.")
            verify(!_cloud.dataSyncDialog.visible)
            tryVerify(() => roomServer.callCount("room/leave") === 1, 10000, "the room was not left")
            // Only a join that got into the room is offered again.
            compare(_cloud.lastJoinRoomId, "")
            compare(_cloud.roomId, "")
        }

        // "Invite member" opens a room as its host and sends the pages up; without storage
        // behind the server the room's snapshot cannot go up, so the room is closed again and
        // the host told.
        function test_inviteWithoutStorage() {
            const addMember = findChild(toolBar, "addMemberButton")
            click(addMember)
            tryVerify(() => toolBar.cloudPop.isOpen && toolBar.cloudPop.scale === 1)
            wait(1000)
            click(findChild(toolBar.cloudPop, "inviteMemberButton"))
            tryVerify(() => roomServer.callCount("room/right/host") === 1, 10000, "no room was asked for")
            compare(roomServer.lastOptions("room/right/host").member_name, "Host")
            tryVerify(() => _cloud.mode === MVLCloud.ModeBecomeHost, 10000, "the room was refused")
            tryVerify(() => _cloud.mode === MVLCloud.ModeLocal, 20000, "the failed room stayed open")
            tryVerify(() => toolBar.warningDialog.visible)
            compare(toolBar.warningDialog.text, "Failed to open Cloud Whiteboard. Please try again.")
            tryVerify(() => roomServer.callCount("room/release") === 1, 10000, "the room was not closed")
            tryVerify(() => !_cloud.dataSyncDialog.visible)
            verify(!_cloud.snapshot.running)
        }

        // The pop's two labels are shown whole.
        function test_cloudPopLabelsWhole() {
            click(findChild(toolBar, "addMemberButton"))
            tryVerify(() => toolBar.cloudPop.isOpen && toolBar.cloudPop.scale === 1)
            for (const name of ["inviteMemberButton", "joinWhiteboardButton"]) {
                const button = findChild(toolBar.cloudPop, name)
                verify(!button.contentItem.truncated, button.text + " is cut")
            }
            toolBar.cloudPop.close()
        }

        // "Join" waits for a room id and a name that is not only blanks.
        function test_joinNeedsIdAndName() {
            const pop = openJoinPop()
            typeInto(pop.roomIdField, "42")
            typeInto(pop.nameField, "   ")
            verify(!pop.joinButton.enabled)
            typeInto(pop.nameField, "Ana")
            verify(pop.joinButton.enabled)
            pop.roomIdField.text = ""
            verify(!pop.joinButton.enabled)
        }

        // A toast that is not full screen holds the room's events back until it closes; the
        // full-screen "Exiting..." does not.
        function test_toastSuspends_data() {
            return [
                { tag: "message", fullScreen: false, suspends: true },
                { tag: "full screen", fullScreen: true, suspends: false }
            ]
        }

        function test_toastSuspends(data) {
            verify(!_cloud.isSuspended)
            MVLCloudToastView.open("Reconnecting...", data.fullScreen)
            verify(MVLCloudToastView.visible)
            compare(_cloud.isSuspended, data.suspends)
            // A second message while one shows holds the room once.
            MVLCloudToastView.open("Lost connection. Trying to reconnect now...", data.fullScreen)
            MVLCloudToastView.close()
            verify(!_cloud.isSuspended)
            verify(!MVLCloudToastView.visible)
        }

        function test_toastClosesAfterInterval() {
            MVLCloudToastView.open("Successfully connected", false, 100)
            verify(_cloud.isSuspended)
            tryVerify(() => !MVLCloudToastView.visible, 2000)
            verify(!_cloud.isSuspended)
        }

        // A read-only member follows the page and rectangle the host shares: the mask shows and
        // the board no longer pans.
        function test_readOnlyFollowerIsMasked() {
            const canvas = _editor.canvas
            const first = canvas.pageModel
            _editor.insertPage(canvas.pageCount)
            tryVerify(() => canvas.pageCount >= 2)
            canvas.pageIndex = canvas.pageCount - 1
            _cloud.mode = MVLCloud.ModeClient
            tryVerify(() => _cloud.isReadOnly, 2000, "a member without the right is not read-only")
            verify(canvas.isNavigationEnabled)
            _cloud.manager.screenFollowChanged({ current_page_id: first.objectName,
                                                 visible_rect: { x: 100, y: 50, width: 960, height: 540 } })
            compare(_cloud.sharedPageId, first.objectName)
            compare(canvas.pageModel, first)
            verify(_cloud.isUsingScreenFollow)
            const followMask = Array.from(_editor.children).find(child => child.frameItem !== undefined)
            verify(followMask, "no follow mask in the editor")
            tryVerify(() => followMask.visible)
            verify(!canvas.isNavigationEnabled, "a follower can still pan")
            // The host stops sharing: the mask goes and the board pans again.
            _cloud.manager.screenFollowChanged({ visible_rect: 0 })
            verify(!_cloud.isUsingScreenFollow)
            tryVerify(() => !followMask.visible)
            verify(canvas.isNavigationEnabled)
        }

        // The room id dialog closes once the room is gone, whichever way, and on Escape.
        function test_roomIdDialogCloses_data() {
            return [
                { tag: "Escape", key: Qt.Key_Escape },
                { tag: "connection lost", signal: "connectionStateChanged" },
                { tag: "idle time-out", signal: "idleTimeout" },
                { tag: "room deleted", signal: "roomDeleted" }
            ]
        }

        function test_roomIdDialogCloses(data) {
            const dialog = toolBar.roomIdQRCodeDialog
            verify(dialog)
            _cloud.openRoomIdDialog()
            tryVerify(() => dialog.opened)
            if (data.key)
                keyClick(data.key)
            else
                _cloud.manager[data.signal]()
            tryVerify(() => !dialog.visible, 2000, "the dialog stayed open")
            if (!data.key)
                _cloud.messageDialog.close()
        }

        // Pages a host imports take a fresh name when the scene has one of theirs already; a
        // page with a name of its own keeps it.
        function test_importedPageNames() {
            _cloud.mode = MVLCloud.ModeHost
            const used = _editor.canvas.pageModel.objectName
            const twin = _pageComponent.createObject(root, { objectName: used })
            const fresh = _pageComponent.createObject(root, { objectName: "page-of-its-own" })
            toolBar.importFlows.prepareForRoom([twin, fresh])
            verify(twin.objectName !== "" && twin.objectName !== used, twin.objectName)
            compare(_editor.canvas.sceneModel.findPage(twin.objectName), null)
            compare(fresh.objectName, "page-of-its-own")
            twin.destroy()
            fresh.destroy()
        }

        // What the room's end says: the idle time-out in the message dialog, a deleted room to a
        // member in the toolbar's dialog.
        function test_roomEndMessages() {
            _cloud.mode = MVLCloud.ModeClient
            _cloud.manager.roomDeleted()
            tryVerify(() => toolBar.warningDialog.visible)
            compare(toolBar.warningDialog.text,
                    "The Cloud Whiteboard has ended. You can keep on editing contents on the whiteboard.")
            toolBar.warningDialog.close()
            _cloud.manager.idleTimeout()
            tryVerify(() => _cloud.messageDialog.opened)
            compare(_cloud.messageDialog.titleText, "Connection timeout")
            compare(_cloud.messageDialog.contentText, "You've been logged out due to inactivity.")
            _cloud.messageDialog.close()
        }

        // The participants panel opens at its place each time, wherever it was dragged.
        function test_memberListOpensAtItsPlace() {
            _cloud.mode = MVLCloud.ModeClient
            const panel = _editor.memberListView
            click(findChild(toolBar, "memberListButton"))
            tryVerify(() => panel.visible)
            const home = Qt.point(panel.x, panel.y)
            compare(home.x, 16 * MVLStyle.uiScaleFactor)
            panel.x += 300
            panel.y -= 200
            click(findChild(toolBar, "memberListButton"))
            tryVerify(() => !panel.visible)
            click(findChild(toolBar, "memberListButton"))
            tryVerify(() => panel.visible)
            compare(Qt.point(panel.x, panel.y), home)
        }

        // The host's badge opens the room id dialog on a tap, not after a drag.
        function test_hostBadge() {
            _cloud.mode = MVLCloud.ModeHost
            const badge = _editor.hostRoomIdView
            tryVerify(() => badge.visible)
            const dialog = toolBar.roomIdQRCodeDialog
            mouseDrag(badge, badge.width / 2, badge.height / 2, 40, 30)
            wait(100)
            verify(!dialog.visible, "a drag opened the dialog")
            verify(badge.x > 16 * MVLStyle.uiScaleFactor)
            mouseClick(badge)
            tryVerify(() => dialog.opened)
        }

        // In a room the invite button opens the room id dialog for the host and is gone for a
        // member, whose toolbar shows the member list instead.
        function test_roomButtonsFollowMode() {
            const addMember = findChild(toolBar, "addMemberButton")
            const memberList = findChild(toolBar, "memberListButton")
            const share = findChild(toolBar, "shareScreenButton")
            verify(addMember.visible && !memberList.visible && !share.visible)
            _cloud.mode = MVLCloud.ModeClient
            tryVerify(() => !addMember.visible && memberList.visible && !share.visible)
            _cloud.mode = MVLCloud.ModeHost
            tryVerify(() => addMember.visible && memberList.visible && share.visible)
            // The dialog shows the room's id as it is when it opens (the room client forgets
            // a room without telling).
            _cloud.roomId = "C777"
            click(addMember)
            tryVerify(() => toolBar.roomIdQRCodeDialog.opened)
            compare(findChild(toolBar.roomIdQRCodeDialog.contentItem, "roomIdText").text, "C777")
            verify(toolBar.roomIdQRCodeDialog.url.endsWith("C777"), toolBar.roomIdQRCodeDialog.url)
        }
    }
}
