import QtQuick
import QtTest
import Mirvale
import Mirvale.Models

// The room views in whole rooms on loopback: the editor's room controller hosts a room through
// "Invite member" (pages, snapshot, transport, broker) or joins one by its code, beside room
// clients of the test's own. A broker stop is told and recovered, and closes the room id dialog;
// turning screen sharing on takes every member's editing right; a join waits for the room's
// queued actions before the member is in.
Item {
    id: root

    width: 1920
    height: 1080

    // Timers of the room clients run this many times faster (the auto-connect time-out is then
    // 18 s, the reconnection tries every half second).
    readonly property real timeScale: 10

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

    // A member of the room the views host.
    MVLCloudCoordinator {
        id: _member
        manager: MVLCloudManager {
            roomType: "C"
            nickname: "Ann"
        }
    }

    // A host of its own with a scene of one page, for the views to join.
    MVLCloudCoordinator {
        id: _host
        manager: MVLCloudManager {
            roomType: "C"
            nickname: "Host"
        }
    }

    MVLSceneModel {
        id: _hostScene
        module: _module
    }

    MVLCloudSnapshot {
        id: _hostSnapshot

        property var done: null

        manager: _host.manager
        scene: _hostScene
        interval: 5 * 60 * 1000
        onUpdated: (fileUrl, pagesOnly) => _host.uploadSnapshot(fileUrl, pagesOnly, ok => done(ok))
        onUpdateFailed: done(false)
    }

    // The toast's messages, in order.
    property var toasts: []

    Connections {
        target: MVLCloudToastView
        function onMessageChanged() {
            if (MVLCloudToastView.message !== "")
                root.toasts.push(MVLCloudToastView.message)
        }
        function onVisibleChanged() {
            if (MVLCloudToastView.visible && root.toasts[root.toasts.length - 1] !== MVLCloudToastView.message)
                root.toasts.push(MVLCloudToastView.message)
        }
    }

    // Called once when the views' room client has signed in to the room (test_joinWaits...).
    property var onViewsSignedIn: null

    Connections {
        target: _cloud
        function onAuthFinished(succeeded) {
            const react = root.onViewsSignedIn
            root.onViewsSignedIn = null
            if (react)
                react(succeeded)
        }
    }

    TestCase {
        name: "RoomBroker"
        when: windowShown

        readonly property var toolBar: _editor.toolBar

        function initTestCase() {
            if (!roomServices.available)
                skip("mosquitto is not installed")
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            Mirvale.selection = _editor.selection
            Mirvale.workspace = root
            Mirvale.cloud = _cloud
            for (const client of [_cloud.manager, _member.manager, _host.manager])
                roomServices.prepare(client, root.timeScale)
            tryVerify(() => _editor.canvas.pageModel !== null, 5000, "no page")
        }

        function init() {
            root.toasts = []
        }

        function cleanup() {
            root.onViewsSignedIn = null
            // A test that stopped half-way leaves no wait or message over the window, and the
            // room's events flowing.
            _cloud.closeDataSyncView()
            MVLCloudToastView.close()
            while (_cloud.isSuspended)
                _cloud.resume()
            _cloud.autoConnectFailDialog.close()
            roomServices.restoreBroker()
            if (toolBar.roomIdQRCodeDialog)
                toolBar.roomIdQRCodeDialog.close()
            toolBar.warningDialog.close()
        }

        function cleanupTestCase() {
            if (!roomServices.available)
                return
            leaveViewsRoom()
            if (_member.manager.mode !== MVLCloud.ModeLocal)
                _member.leaveRoom()
            if (_host.manager.mode !== MVLCloud.ModeLocal)
                _host.closeRoom()
        }

        // Clicks the item once it shows, is enabled and has stopped moving.
        function click(item) {
            tryVerify(() => item.visible && item.enabled, 3000, item.objectName + " cannot be clicked")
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

        // Calls fn(callback) and waits for the callback's first argument.
        function answer(fn, ms = 15000) {
            let result = undefined
            fn(value => result = value)
            tryVerify(() => result !== undefined, ms, "no answer")
            return result
        }

        function leaveViewsRoom() {
            if (_cloud.mode === MVLCloud.ModeLocal)
                return
            answer(callback => _cloud.quit(() => callback(true)))
            MVLCloudToastView.close()
            tryCompare(_cloud, "mode", MVLCloud.ModeLocal, 10000)
        }

        // The views host a room through "Invite member", as the user does; the room id dialog
        // opens once the room is connected.
        function hostWithViews() {
            if (_cloud.mode === MVLCloud.ModeHost && _cloud.connectionState === MVLCloudManager.StateConnected)
                return
            leaveViewsRoom()
            click(findChild(toolBar, "addMemberButton"))
            tryVerify(() => toolBar.cloudPop.isOpen && toolBar.cloudPop.scale === 1)
            wait(1000)
            click(findChild(toolBar.cloudPop, "inviteMemberButton"))
            tryVerify(() => _cloud.mode === MVLCloud.ModeHost, 30000, "the room did not open")
            compare(_cloud.connectionState, MVLCloudManager.StateConnected)
            tryVerify(() => toolBar.roomIdQRCodeDialog.opened, 5000, "no room id dialog for the new room")
            verify(!_cloud.dataSyncDialog.visible)
            toolBar.roomIdQRCodeDialog.close()
        }

        // The test's member joins the room the views host, with no editing right yet.
        function joinMember() {
            const manager = _member.manager
            if (manager.mode === MVLCloud.ModeClient && manager.roomId === _cloud.roomId
                    && manager.connectionState === MVLCloudManager.StateConnected)
                return
            if (manager.mode !== MVLCloud.ModeLocal)
                answer(callback => _member.leaveRoom(() => callback(true)))
            manager.roomId = _cloud.roomId
            verify(answer(callback => _member.loadRoomClientInfo(ok => callback(ok))), "the member was refused")
            manager.mode = MVLCloud.ModeBecomeClient
            verify(answer(callback => _member.loadServerInfo(ok => callback(ok))))
            tryCompare(manager, "connectionState", MVLCloudManager.StateConnected, 15000)
            manager.mode = MVLCloud.ModeClient
            tryVerify(() => _cloud.memberList && _cloud.memberList.count >= 2, 10000,
                      "the host does not list the member")
        }

        // The broker goes away under a hosted room: the host is told the connection is lost and
        // that it reconnects, the room id dialog closes, and once the broker is back the room is
        // connected again and says so, still hosted.
        function test_brokerStopIsToldAndRecovered() {
            hostWithViews()
            _cloud.openRoomIdDialog()
            tryVerify(() => toolBar.roomIdQRCodeDialog.opened)
            root.toasts = []

            roomServices.stopBroker()
            tryCompare(_cloud, "connectionState", MVLCloudManager.StateAborted, 15000)
            tryVerify(() => !toolBar.roomIdQRCodeDialog.visible, 3000, "the room id dialog stayed open")
            tryVerify(() => root.toasts.includes("Lost connection. Trying to reconnect now..."), 3000,
                      "the loss was not told: " + root.toasts.join(" | "))
            tryVerify(() => _cloud.isReconnecting, 3000, "no reconnection")
            tryVerify(() => MVLCloudToastView.visible && MVLCloudToastView.message === "Reconnecting...", 3000,
                      "the reconnection was not told: " + root.toasts.join(" | "))

            verify(roomServices.startBroker(), "the broker did not start again")
            tryCompare(_cloud, "connectionState", MVLCloudManager.StateConnected, 15000)
            tryVerify(() => root.toasts.includes("Successfully connected"), 3000,
                      "the reconnection was not told: " + root.toasts.join(" | "))
            verify(!_cloud.isReconnecting)
            tryVerify(() => !MVLCloudToastView.visible, 5000, "the message stayed")
            verify(!_cloud.isSuspended, "the room's events are still held back")
            compare(_cloud.mode, MVLCloud.ModeHost)
            verify(!_cloud.autoConnectFailDialog.visible)
        }

        // Turning screen sharing on takes back every member's editing right; turning it off
        // leaves the rights as they are.
        function test_screenShareWithdrawsRights() {
            hostWithViews()
            joinMember()
            const share = findChild(toolBar, "shareScreenButton")
            if (_cloud.isUsingScreenFollow)
                click(share)
            verify(!_cloud.isUsingScreenFollow)

            _cloud.publishEditable([_member.manager.memberId], true)
            tryVerify(() => !_member.isReadOnly, 10000, "the member did not get the right")
            tryCompare(_cloud, "editableCount", 1, 10000)

            click(share)
            verify(_cloud.isUsingScreenFollow)
            tryVerify(() => _member.isReadOnly, 10000, "the member kept the right")
            tryCompare(_cloud, "editableCount", 0, 10000)
        }

        // A host of the test's own opens a room with the scene's snapshot.
        function hostRoomOfItsOwn() {
            const manager = _host.manager
            if (manager.mode === MVLCloud.ModeHost && manager.connectionState === MVLCloudManager.StateConnected)
                return _hostScene.page(0)
            if (_hostScene.pageCount === 0)
                verify(_hostScene.insertPage(0), "the host has no page")
            verify(answer(callback => _host.loadRoomHostInfo(ok => callback(ok))), "no room for the host")
            manager.mode = MVLCloud.ModeBecomeHost
            verify(answer(callback => { _hostSnapshot.done = callback; _hostSnapshot.startForScene(true) }),
                   "the host's snapshot did not go up")
            verify(answer(callback => _host.loadServerInfo(ok => callback(ok))))
            tryCompare(manager, "connectionState", MVLCloudManager.StateConnected, 15000)
            manager.mode = MVLCloud.ModeHost
            return _hostScene.page(0)
        }

        function openJoinPop() {
            // Nothing to save first: the join goes on without the save question.
            _editor.commandStack.clear()
            click(findChild(toolBar, "addMemberButton"))
            tryVerify(() => toolBar.cloudPop.isOpen && toolBar.cloudPop.scale === 1)
            wait(1000)
            click(findChild(toolBar.cloudPop, "joinWhiteboardButton"))
            tryVerify(() => toolBar.joinRoomPop.isOpen && toolBar.joinRoomPop.scale === 1)
            return toolBar.joinRoomPop
        }

        // "Join" with the room's code (the id without its "C") and a name, as the user does.
        function joinWithViews(roomId) {
            const pop = openJoinPop()
            typeInto(pop.roomIdField, roomId.substring(1))
            typeInto(pop.nameField, "Robin")
            click(pop.joinButton)
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const ch of text)
                keyClick(ch)
            compare(field.text, text)
        }

        // A member is in only once the room's queued actions are applied: the room's scene and
        // the host's edits that came in meanwhile. The join looks again every half second while
        // actions are queued; here the room's events are held back during the join (as a page
        // selection or a message does) while the host changes its page three times.
        function test_joinWaitsForQueuedActions() {
            leaveViewsRoom()
            const hostPage = hostRoomOfItsOwn()
            const colours = ["#ff0000", "#00ff00", "#0000ff"]

            let signedIn = false
            root.onViewsSignedIn = ok => {
                signedIn = ok
                if (ok)
                    _cloud.suspend()
            }
            let entered = null
            const modeSeen = () => {
                if (_cloud.mode === MVLCloud.ModeClient && entered === null) {
                    const page = _editor.canvas.sceneModel.findPage(hostPage.objectName)
                    entered = { busy: _cloud.isBusy(),
                                colour: page ? String(page.backgroundColor) : "no page" }
                }
            }
            _cloud.modeChanged.connect(modeSeen)

            const deltas = roomServices.callCount("whiteboard/delta")
            joinWithViews(_host.manager.roomId)
            tryVerify(() => signedIn, 20000, "the views did not sign in to the room")
            verify(_cloud.isSuspended)
            // Edits made once the room's backlog was fetched come in live, not with the backlog.
            tryVerify(() => roomServices.callCount("whiteboard/delta") > deltas, 10000, "no backlog was fetched")

            // The host's edits reach the member's queue and are taken from it.
            const published = roomServices.publishedCount()
            for (const colour of colours) {
                hostPage.backgroundColor = colour
                _host.notifyUpdatePage(hostPage, false)
            }
            tryVerify(() => roomServices.publishedCount() >= published + colours.length, 10000,
                      "the host's edits were not published")
            tryVerify(() => roomServices.queueSize(_cloud.manager) === 0, 10000, "the member did not take them")
            wait(300)
            compare(_cloud.mode, MVLCloud.ModeBecomeClient)
            verify(_cloud.isBusy())
            verify(_cloud.dataSyncDialog.visible, "the member waits without the wait dialog")

            _cloud.resume()
            tryCompare(_cloud, "mode", MVLCloud.ModeClient, 10000)
            _cloud.modeChanged.disconnect(modeSeen)
            verify(entered)
            verify(!entered.busy, "the member was in while room actions were still queued")
            compare(entered.colour, Qt.color(colours[colours.length - 1]).toString())
            verify(!_cloud.dataSyncDialog.visible)
        }

        // The host ends its room: the room's deletion reaches the member, who is told and keeps
        // the room's content to go on editing alone.
        function test_deletedRoomEndsForTheMember() {
            leaveViewsRoom()
            const hostPage = hostRoomOfItsOwn()
            joinWithViews(_host.manager.roomId)
            tryCompare(_cloud, "mode", MVLCloud.ModeClient, 30000)
            verify(_editor.canvas.sceneModel.findPage(hostPage.objectName), "the room's page is not on the board")

            _host.closeRoom()
            tryVerify(() => toolBar.warningDialog.visible, 15000, "the member was not told")
            compare(toolBar.warningDialog.text,
                    "The Cloud Whiteboard has ended. You can keep on editing contents on the whiteboard.")
            tryCompare(_cloud, "mode", MVLCloud.ModeLocal, 5000)
            verify(_editor.canvas.sceneModel.findPage(hostPage.objectName), "the room's content was dropped")
        }
    }
}
