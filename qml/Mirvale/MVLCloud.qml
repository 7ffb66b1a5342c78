import QtQuick
import Mirvale

// The room controller: the canvas's coordinator, holding the room client. Outside a room (mode
// ModeLocal) it behaves as the canvas's own coordinator: edits stay local and every acquisition
// is granted at once. The room views and their flows are not built yet: the script functions
// below keep the face the shell and the editor use, and the operations they stand for report
// failure.
MVLCloudCoordinator {
    id: _cloud

    // The room modes; the two "Become" modes stand for a room being set up.
    enum Mode {
        ModeLocal = 0,
        ModeBecomeClient = 1,
        ModeClient = 2,
        ModeBecomeHost = 3,
        ModeHost = 4
    }

    canvas: Mirvale.canvas
    manager: _manager

    // The host's snapshot of the room's scene, written every five minutes while hosting and at
    // once when the tool bar's flows ask.
    readonly property alias snapshot: _snapshot

    property alias mode: _manager.mode
    readonly property alias connectionState: _manager.connectionState
    readonly property alias isConnectionAborted: _manager.isConnectionAborted
    property alias roomType: _manager.roomType
    property alias roomId: _manager.roomId
    readonly property alias memberId: _manager.memberId
    property alias nickname: _manager.nickname
    readonly property alias memberList: _manager.memberList
    readonly property alias editableCount: _manager.editableCount
    property alias sharedVisibleRect: _manager.sharedVisibleRect

    // Whether rooms and the file-sharing uploads are part of the program; the controls that lead
    // to them (sharing by QR code) are hidden until they are.
    readonly property bool isAvailable: false
    property bool isUsingScreenFollow: false

    signal authFinished(bool succeeded)
    signal snapshotFinished(bool succeeded)
    signal idleTimeout()
    signal roomDeleted()

    MVLCloudManager {
        id: _manager

        property bool isReconnecting: false
        // The page and the screen rectangle the host shares.
        property string sharedPageId: ""
        property rect sharedVisibleRect: Qt.rect(0, 0, 0, 0)

        onAuthFinished: succeeded => _cloud.authFinished(succeeded)
        onIdleTimeout: _cloud.idleTimeout()
        onRoomDeleted: _cloud.roomDeleted()
    }

    MVLCloudSnapshot {
        id: _snapshot

        manager: _manager
        scene: Mirvale.sceneModel
        interval: 5 * 60 * 1000
        running: _manager.mode === MVLCloud.ModeHost
    }

    // Leaving a room that does not exist is done at once.
    function quit(callback) {
        if (typeof callback === "function")
            callback()
    }

    function uploadFile(url, mimeType, callback) {
        _cloud.skip("uploadFile")
        if (typeof callback === "function")
            callback(false)
    }

    function getCloudFile(url, callback) {
        _cloud.skip("getCloudFile")
        if (typeof callback === "function")
            callback("")
    }

    function getMetaInfo(url, callback) {
        _cloud.skip("getMetaInfo")
        if (typeof callback === "function")
            callback(false, {})
    }

    function downloadFile(url, targetUrl, callback) {
        _cloud.skip("downloadFile")
        if (typeof callback === "function")
            callback(false)
    }

    function skip(name) {
        console.info("[SKIP] MVLCloud." + name + ": not built yet")
    }
}
