import QtQuick
import Qt5Compat.GraphicalEffects
import Mirvale
import Mirvale.Multimedia

// A camera's picture and the state of its controls. The picture fills the item keeping its
// aspect ratio, zoomed around the centre (and clipped), rotated by `orientation` and mirrored
// left to right on the screen when `isFlipped`. The capture runs only while `deviceId` is set.
//
// The capture is made from `captureComponent`: null for the multimedia layer's camera wrapper,
// or another maker of an object with the wrapper's face (deviceId, videoOutput, active,
// hasDevice, errorCode, errorOccurred, start, stop, setCameraFormat, displayName). The picture is
// whatever reaches the video output.
Item {
    id: _camera

    property string deviceId
    // The camera's microphone is not monitored. When false, the microphone that belongs to the
    // running camera plays on the default output while the picture runs.
    property bool muted: true
    property int orientation: 0
    property bool isFlipped: false
    property real zoom: 1
    readonly property real maximumZoom: 5
    readonly property real zoomStep: 0.5
    // Applied to the picture only; never read back from the device.
    property real brightness: 0
    readonly property real maximumBrightness: 1
    readonly property real brightnessStep: 0.2
    readonly property bool isPlaying: _capture !== null && _capture.active === true
    property bool hasError: false
    readonly property string unavailableText:
        qsTr("Image is not available! The camera is in use by another application.")
    readonly property string errorString: hasError ? unavailableText : ""
    // The part of the item the picture covers (inside the letterbox bars, within the item).
    readonly property rect contentRect: _coveredRect(_still.held && _still.hasPicture ? _still.contentRect : _output.contentRect,
                                                     zoom, _sideways, width, height)
    property Component captureComponent: null
    readonly property QtObject capture: _capture
    readonly property string displayName: _capture ? _capture.displayName : ""
    // Plays the camera's microphone; its `source` is empty when the camera has none.
    readonly property alias microphone: _microphone

    property QtObject _capture: null
    readonly property bool _sideways: Math.abs(orientation % 180) === 90

    function play() {
        if (!_capture)
            return
        if (!_capture.hasDevice) {
            hasError = true
            return
        }
        hasError = false
        _capture.start()
    }

    // Stops the capture. The last picture stays unless `keepPicture` is false (a camera that is
    // going away need not wait for a picture of it).
    function pause(keepPicture) {
        if (!_capture || !_capture.active)
            return
        // The output empties when the capture stops: the last frame it received is kept first.
        if (keepPicture !== false)
            _still.held = true
        _capture.stop()
    }

    function zoomIn() { zoom = Math.min(maximumZoom, zoom + zoomStep) }
    function zoomOut() { zoom = Math.max(1, zoom - zoomStep) }

    // Tenths, so that five steps land on 1 exactly.
    function brighten() { brightness = Math.min(maximumBrightness, Math.round((brightness + brightnessStep) * 10) / 10) }
    function darken() { brightness = Math.max(-maximumBrightness, Math.round((brightness - brightnessStep) * 10) / 10) }

    function _coveredRect(inner, zoom, sideways, width, height) {
        const w = (sideways ? inner.height : inner.width) * zoom
        const h = (sideways ? inner.width : inner.height) * zoom
        const shownW = Math.min(width, w), shownH = Math.min(height, h)
        return Qt.rect((width - shownW) / 2, (height - shownH) / 2, shownW, shownH)
    }

    // A new capture (at creation and on every change of device): stopped, its format chosen,
    // the picture settings back to neutral, the error cleared, then one start.
    function _renew() {
        if (deviceId === "") {
            _dropCapture()
            return
        }
        if (!_capture) {
            const maker = captureComponent || _cameraWrapper
            _capture = maker.createObject(_camera, { deviceId: deviceId })
            if (!_capture) {
                console.warn("[FAIL] MVLCamera: cannot make the capture:", maker.errorString())
                hasError = true
                return
            }
            _capture.videoOutput = _output.videoOutput
            _capture.errorOccurred.connect(_failed)
        }
        _capture.stop()
        _capture.deviceId = deviceId
        _capture.setCameraFormat()
        brightness = 0
        zoom = 1
        hasError = false
        _still.held = false
        Qt.callLater(play)
    }

    function _dropCapture() {
        if (!_capture)
            return
        _capture.stop()
        _capture.destroy()
        _capture = null
        _still.held = false
    }

    function _failed(code, text) {
        console.warn("[FAIL] camera", deviceId, "reports an error:", code, text)
        hasError = true
    }

    // The microphone is heard only while the picture runs and sound is on. A new microphone
    // (another camera) starts silent, so this runs again after every change of it.
    function _followMicrophone() {
        if (muted || !isPlaying || _microphone.source === "")
            _microphone.stop()
        else
            _microphone.start()
    }

    onDeviceIdChanged: Qt.callLater(_renew)
    onIsPlayingChanged: {
        if (isPlaying)
            _still.held = false
        _followMicrophone()
    }
    onMutedChanged: _followMicrophone()
    Component.onCompleted: Qt.callLater(_renew)
    Component.onDestruction: _dropCapture()

    clip: true

    Component {
        id: _cameraWrapper
        Camera {}
    }

    MVLAudioTool {
        id: _microphone

        source: _camera.displayName
        onSourceChanged: _camera._followMicrophone()
    }

    // Left to right on the screen, whatever the rotation.
    Item {
        anchors.fill: parent
        transform: Scale {
            origin.x: _camera.width / 2
            xScale: _camera.isFlipped ? -1 : 1
        }

        Item {
            id: _turned

            anchors.centerIn: parent
            width: _camera._sideways ? parent.height : parent.width
            height: _camera._sideways ? parent.width : parent.height
            rotation: _camera.orientation
            scale: _camera.zoom

            VideoOutput {
                id: _output

                anchors.fill: parent
                fillMode: MVLMultimedia.PreserveAspectFit
                brightness: _camera.brightness
            }
            // The frozen picture: the output's last frame, drawn and brightened as the output.
            MvVideoStill {
                id: _still

                anchors.fill: parent
                visible: held && hasPicture
                videoSink: _output.videoSink
                layer.enabled: _camera.brightness !== 0
                layer.effect: BrightnessContrast {
                    brightness: 0.35 * _camera.brightness
                }
            }
        }
    }
}
