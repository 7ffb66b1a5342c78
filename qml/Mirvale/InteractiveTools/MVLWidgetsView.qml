import QtQuick

// The editor's classroom widgets (camera, browser, split views, screen recorder). None of them
// is part of the program yet; the faces other views read are here with the answers of "nothing
// open", and the calls that would start something say so and report failure.
Item {
    id: _widgets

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

    function openAIFunction(url, size) {
        console.info("[SKIP] MVLWidgetsView.openAIFunction: not built yet")
        return false
    }
}
