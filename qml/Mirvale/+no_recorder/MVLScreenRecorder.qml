import QtQuick

// Stands in for the screen recorder where recording is switched off or cannot work (no X11
// display to grab): the same interface, never recording, no devices and nothing to save. The
// views that lead to recording hide while `isAvailable` is false.
QtObject {
    readonly property bool isAvailable: false
    readonly property bool isRecording: false
    readonly property bool isBusy: false
    readonly property var videoDevices: []
    readonly property var audioDevices: []
    property string audioInput: "audio-not-assigned"
    // 0 recording, 1 live stream, as the recorder numbers them.
    property int type: 0
    property string liveStreamKey
    property string liveStreamUrl

    signal saveFinished(url file)
    signal errorOccurred(string reason)
    signal recordStopped()
    signal aboutToSave()

    function start() {
        console.info("[SKIP] MVLScreenRecorder.start: screen recording is not available")
    }

    function stop() {
    }

    function saveVideo(file) {
    }

    function refreshDevicesInfo() {
    }

    function hasVideo() {
        return false
    }

    // Nothing is ever recorded here, so no folder is made for it.
    function recordingsFolder() {
        return ""
    }
}
