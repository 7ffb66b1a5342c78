import QtQuick

// The room as the share and host-import flows see it: its mode, members, snapshot and data-sync
// calls are recorded; storage links come from the loopback sharing service ("/short", "/batch"
// answer {upload, download}); uploads of room pictures are held until the test answers them.
Item {
    id: _cloud

    property int mode: 0
    property bool isConnectionAborted: false
    property var memberList: []
    property bool snapshotOk: true
    property bool serverInfoOk: true
    // Uploads waiting for an answer: { url, mimeType, callback }.
    property var pendingUploads: []
    property int maxPendingUploads: 0
    property var uploadedUrls: []
    // Answer every upload at once with this, or hold them when null.
    property var autoAnswer: true
    property var log: []

    readonly property QtObject snapshot: QtObject {
        function startForPages(pages, now) {
            _cloud.record("startForPages:" + pages.length)
            Qt.callLater(function() { _cloud.snapshotFinished(_cloud.snapshotOk) })
        }

        function startForScene(now) {
            _cloud.record("startForScene")
        }

        function stop() {
            _cloud.record("stopSnapshot")
        }
    }

    signal snapshotFinished(bool ok)

    function record(entry) {
        log = log.concat([entry])
    }

    function openDataSyncView(cancelAction, isSceneImport) {
        record("openDataSyncView")
    }

    function closeDataSyncView() {
        record("closeDataSyncView")
    }

    function loadServerInfo(callback) {
        record("loadServerInfo")
        Qt.callLater(function() { callback(_cloud.serverInfoOk) })
    }

    function requestStorageUrls(endpoint, contentType, callback) {
        const request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            let reply = {}
            try {
                reply = JSON.parse(request.responseText)
            } catch (error) {
                reply = {}
            }
            if (request.status !== 200)
                callback("", "")
            else
                callback(reply.upload || "", reply.download || "")
        }
        request.open("POST", endpoint + "?type=" + encodeURIComponent(contentType))
        request.send()
    }

    function uploadFile(url, mimeType, callback) {
        uploadedUrls = uploadedUrls.concat([String(url)])
        if (autoAnswer !== null) {
            const ok = autoAnswer
            Qt.callLater(function() { callback(ok) })
            return
        }
        pendingUploads = pendingUploads.concat([{ url: String(url), mimeType: mimeType, callback: callback }])
        maxPendingUploads = Math.max(maxPendingUploads, pendingUploads.length)
    }

    // Answers the oldest held upload.
    function answerUpload(ok) {
        const upload = pendingUploads[0]
        pendingUploads = pendingUploads.slice(1)
        upload.callback(ok)
    }
}
