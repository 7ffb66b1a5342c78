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
    readonly property MediaDevices devices: MediaDevices {}
    readonly property var availableCameras: filterCameras(devices.videoInputs, Qt.platform.os)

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
