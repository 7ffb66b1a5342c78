pragma Singleton
import QtQuick
import QtMultimedia

// The media devices and the enumerations the media views use, with the rules that pick cameras
// and camera formats (plain functions, so they can be checked without a camera).
QtObject {
    id: _self

    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2 }
    enum Status { NoMedia = 0, Loading = 1, Loaded = 2, Stalled = 3, Buffering = 4, Buffered = 5, EndOfMedia = 6, InvalidMedia = 7 }
    enum Error { NoError = 0, ResourceError = 1, FormatError = 2, NetworkError = 3, AccessDenied = 4 }
    enum PlaybackState { StoppedState = 0, PlayingState = 1, PausedState = 2 }
    enum CameraErrorType { NoError = 0, CameraError = 1 }

    readonly property string cameraNameTag: "description"
    readonly property string cameraIdTag: "id"
    // Opening the devices starts the media back-end (the device monitor, the sound server, the
    // camera probe), which nothing on the first screen needs: they are made on the event-loop
    // turn after this object is first used, or at once by devicesNow(). Null until then.
    property MediaDevices devices: null
    // The cameras; empty until the devices are open.
    property var availableCameras: []

    // The cameras the devices list when they open, emitted before availableCameras takes them:
    // a holder of its own copy takes this as its starting list, so that the change of
    // availableCameras that follows does not read as a camera plugged in.
    signal camerasFound(var cameras)

    // Held in a plain object, so that a binding that calls devicesNow() depends neither on the
    // `devices` property it may set nor loops over it.
    readonly property var _made: ({ devices: null })
    readonly property Component _devicesComponent: Component {
        MediaDevices {}
    }

    // The media devices, opened now if they are not open yet.
    function devicesNow() {
        if (_made.devices)
            return _made.devices
        // No parent (this object is no item); the plain object keeps it, the engine deletes it.
        const made = _devicesComponent.createObject(null)
        _made.devices = made
        made.videoInputsChanged.connect(_self._updateCameras)
        const cameras = filterCameras(made.videoInputs, Qt.platform.os)
        camerasFound(cameras)
        // availableCameras is already an empty list: only a list with cameras is news.
        if (cameras.length > 0)
            availableCameras = cameras
        // Last, so that whoever follows `devices` finds the cameras in place.
        devices = made
        return made
    }

    function _updateCameras() {
        availableCameras = filterCameras(_made.devices.videoInputs, Qt.platform.os)
    }

    Component.onCompleted: Qt.callLater(_self.devicesNow)

    // Windows lists virtual cameras of this driver category among the inputs; they show nothing.
    readonly property string virtualCameraCategory: "{45ab5b3b-2e15-4452-a2cb-87e5fdd026fb}"

    function filterCameras(inputs, os) {
        const result = []
        for (let i = 0; i < inputs.length; ++i) {
            const id = deviceIdText(inputs[i]).toLowerCase()
            if (os === "windows" && id.indexOf(virtualCameraCategory) >= 0)
                continue
            result.push(inputs[i])
        }
        return result
    }

    // A device's id as text, whether it arrives as a string or as bytes.
    function deviceIdText(device) {
        const id = device ? device[cameraIdTag] : ""
        if (id === undefined || id === null)
            return ""
        if (typeof id === "string")
            return id
        return String.fromCharCode.apply(null, new Uint8Array(id))
    }

    // Best camera format first: a known pixel format, then at least 20 frames per second, then
    // the larger picture (width, then height), then the higher frame rate.
    function sortCameraFormats(formats) {
        const list = []
        for (let i = 0; i < formats.length; ++i)
            list.push(formats[i])
        list.sort(compareCameraFormats)
        return list
    }

    function compareCameraFormats(a, b) {
        const validA = a.pixelFormat !== 0, validB = b.pixelFormat !== 0
        if (validA !== validB)
            return validA ? -1 : 1
        const fluentA = a.maxFrameRate >= 20, fluentB = b.maxFrameRate >= 20
        if (fluentA !== fluentB)
            return fluentA ? -1 : 1
        if (a.resolution.width !== b.resolution.width)
            return b.resolution.width - a.resolution.width
        if (a.resolution.height !== b.resolution.height)
            return b.resolution.height - a.resolution.height
        return b.maxFrameRate - a.maxFrameRate
    }
}
