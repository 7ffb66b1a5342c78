import QtQuick
import QtMultimedia as QM

// A capture session whose camera is the video input named by `deviceId` (the default input when
// none matches). Its picture goes to `videoOutput`.
QM.CaptureSession {
    id: _self

    property string deviceId
    readonly property string displayName: _camera.cameraDevice.description
    property alias active: _camera.active
    readonly property int errorCode: _camera.error
    readonly property string errorString: _camera.errorString
    readonly property var devices: MVLMultimedia.availableCameras
    // Whether there is a camera to open: the one asked for or the default input.
    readonly property bool hasDevice: MVLMultimedia.deviceIdText(_camera.cameraDevice) !== ""

    // Each failure, also a repeated one that leaves errorCode as it was.
    signal errorOccurred(int code, string text)

    camera: QM.Camera {
        id: _camera
        cameraDevice: _self._deviceFor(_self.deviceId)
        onErrorOccurred: (error, text) => _self.errorOccurred(error, text)
    }

    function start() { _camera.start() }
    function stop() { _camera.stop() }

    // Picks the camera's best format: see MVLMultimedia.sortCameraFormats.
    function setCameraFormat() {
        const sorted = MVLMultimedia.sortCameraFormats(_camera.cameraDevice.videoFormats)
        if (sorted.length > 0)
            _camera.cameraFormat = sorted[0]
    }

    function _deviceFor(id) {
        const devices = MVLMultimedia.devicesNow()
        const inputs = devices.videoInputs
        for (let i = 0; i < inputs.length; ++i) {
            if (MVLMultimedia.deviceIdText(inputs[i]) === id)
                return inputs[i]
        }
        return devices.defaultVideoInput
    }
}
