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

    camera: QM.Camera {
        id: _camera
        cameraDevice: _self._deviceFor(_self.deviceId)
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
