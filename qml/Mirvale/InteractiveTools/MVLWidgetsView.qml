import QtQuick

// The editor's classroom widgets (camera, browser, split views, screen recorder). None of them
// is part of the program yet; the faces other views read are here with the answers of "nothing
// open", and the calls that would start something say so and report failure. While
// `isAvailable` is false every control that leads here is hidden.
Item {
    id: _widgets

    readonly property bool isAvailable: false

    // The camera view while one is open.
    property Item cameraView: null

    readonly property QtObject browser: QtObject {
        property bool isLargeView: false
    }

    readonly property QtObject triSplit: QtObject {
        property bool isLargeView: false

        function switchToSmallView() {
            isLargeView = false
        }
    }

    // The screen recorder as the settings dialog and the quit protocol see it: no audio
    // devices, never recording, so it never holds up quitting.
    readonly property QtObject screenRecorder: QtObject {
        property var audioDevices: []
        property string audioInput: ""
        property bool isRecording: false

        function refreshDevicesInfo() {
            audioDevices = []
        }

        // Nothing records, so there is nothing to stop and no reason to veto quitting.
        function quit() {
        }
    }

    // Closes every open widget; none can be open yet.
    function closeAllTools() {
    }

    function openCountdownTimer() {
        return skip("openCountdownTimer")
    }

    function openStopWatch() {
        return skip("openStopWatch")
    }

    function openScoreBoard() {
        return skip("openScoreBoard")
    }

    function openDraw() {
        return skip("openDraw")
    }

    function openTriSplit() {
        return skip("openTriSplit")
    }

    function openTransparentCanvas() {
        return skip("openTransparentCanvas")
    }

    function openBrowser() {
        return skip("openBrowser")
    }

    function openSpinnerWheel() {
        return skip("openSpinnerWheel")
    }

    // The image tools for the picture at `url` of `size`.
    function openAIFunction(url, size) {
        return skip("openAIFunction")
    }

    function skip(name) {
        console.info("[SKIP] MVLWidgetsView." + name + ": not built yet")
        return false
    }
}
