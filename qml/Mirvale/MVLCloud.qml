import QtQuick

// The cloud view while rooms are not built: the application always edits locally. It has the
// face the shell and the editor use; every room operation reports failure.
Item {
    id: _cloud

    // The room modes; the two "Become" modes stand for a room being set up.
    enum Mode {
        ModeLocal = 0,
        ModeBecomeClient = 1,
        ModeClient = 2,
        ModeBecomeHost = 3,
        ModeHost = 4
    }

    // Whether rooms and the file-sharing uploads are part of the program; the controls that lead
    // to them (sharing by QR code) are hidden until they are.
    readonly property bool isAvailable: false
    readonly property int mode: MVLCloud.ModeLocal
    readonly property bool isActive: false
    readonly property bool isReadOnly: false
    readonly property bool isSuspended: false
    readonly property bool isUsingScreenFollow: false
    readonly property bool isUsingUserMark: false
    readonly property string memberId: ""
    // The room's members: none outside a room.
    readonly property QtObject memberList: QtObject {
        readonly property var model: []
        readonly property int count: 0
    }

    signal userMarksChanged()

    // Leaving a room that does not exist is done at once.
    function quit(callback) {
        if (typeof callback === "function")
            callback()
    }

    function member(memberId) {
        return null
    }

    function clientName(memberId) {
        return ""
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

    function userMarksForPage(page) {
        return []
    }

    function refreshUserMarks() {
    }

    function notifyUpdatePage(page, flag) {
    }

    function skip(name) {
        console.info("[SKIP] MVLCloud." + name + ": not built yet")
    }
}
