import QtQuick

// A room being opened, with the operations the export view calls: it records the calls, keeps
// the data-sync view's cancel action, and answers uploads as told.
Item {
    id: _cloud

    property int mode: 3  // ModeBecomeHost
    // A cloud that uploads: sharing by QR code is offered with it.
    property bool isAvailable: true
    property bool isFileSharingAvailable: true
    property bool isConnectionAborted: false
    // Whether uploads succeed.
    property bool uploadsSucceed: true
    property var calls: []
    property var uploads: []
    property var cancelAction: null
    property bool dataSyncOpen: false

    readonly property QtObject snapshot: QtObject {
        property int scenes: 0
        property int stops: 0

        function startForScene(now) { ++scenes }
        function stop() { ++stops }
    }

    signal authFinished(bool ok)
    signal snapshotFinished(bool ok)

    function record(name) { calls = calls.concat([name]) }

    function suspend() { record("suspend") }
    function resume() { record("resume") }
    function openDataSyncView(cancel) {
        record("openDataSyncView")
        cancelAction = cancel
        dataSyncOpen = true
    }
    function closeDataSyncView() {
        record("closeDataSyncView")
        dataSyncOpen = false
    }
    function closeRoom(callback) {
        record("closeRoom")
        mode = 0
        if (callback)
            callback()
    }
    function uploadFile(url, mimeType, callback) {
        uploads = uploads.concat([{ url: url.toString(), mimeType: mimeType }])
        const ok = uploadsSucceed
        Qt.callLater(function () { callback(ok) })
    }
    function loadServerInfo(callback) {
        record("loadServerInfo")
        callback(true)
    }
    function publishSharedVisibleRect() { record("publishSharedVisibleRect") }

    // The person cancels the data-sync view.
    function cancelDataSync() {
        if (cancelAction)
            cancelAction()
    }
}
