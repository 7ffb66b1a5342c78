import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import Mirvale.Multimedia

// The camera window over a clip played into its picture as a camera would deliver it: brightness
// and zoom steps, rotation, mirror and freeze checked on the picture's pixels against the clip's
// first frame, the device list, the snapshot, closing, and the paths without a usable camera.
Item {
    id: _root
    width: 1500
    height: 900

    // The parts of the editor the camera window reads and calls.
    Item {
        id: _editor

        property var availableCameras: []
        property bool isUserControlled: true
        property var snapshots: []

        function takeItemSnapshot(item, keystone) {
            snapshots = snapshots.concat([{ item: item, keystone: keystone }])
            return true
        }
    }

    readonly property var twoCameras: [{ id: "desk", description: "Desk camera" },
                                       { id: "web", description: "Webcam" }]

    Component {
        id: _clipCamera
        ClipCamera {
            source: fixtures.clip
        }
    }
    Component {
        id: _busyCamera
        ClipCamera {
            source: fixtures.clip
            busy: true
        }
    }
    Component {
        id: _viewComponent
        MVLCameraView {
            editor: _editor
        }
    }

    // The clip's first frame, 1:1, to read the expected colours from; right of the window.
    Image {
        id: _frame
        x: 1180
        source: fixtures.clipFrame
    }

    TestCase {
        name: "CameraView"
        when: windowShown

        function init() {
            _editor.availableCameras = _root.twoCameras
            _editor.isUserControlled = true
            _editor.snapshots = []
        }

        function findChild(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function control(view, name) {
            const found = findChild(view, name)
            verify(found, name + " is missing")
            return found
        }

        function press(view, name) {
            const button = control(view, name)
            verify(button.visible && button.enabled, name + " cannot be pressed")
            mouseClick(button)
            // The pointer leaves, for no tooltip to lie over the picture.
            mouseMove(_root, 1, 1)
        }

        // A shown camera window whose picture has arrived.
        function openView(capture) {
            const view = createTemporaryObject(_viewComponent, _root,
                                               { captureComponent: capture === undefined ? _clipCamera : capture })
            view.open()
            verify(view.visible)
            return view
        }

        function openPlaying() {
            const view = openView()
            tryVerify(() => view.camera !== null && view.camera.isPlaying, 10000, "the clip never plays")
            waitForPicture(view.camera)
            return view
        }

        // The clip is 4:3 in a wider area: once its size is known the picture is letterboxed.
        function waitForPicture(camera) {
            tryVerify(() => camera.contentRect.width > 0 && camera.contentRect.width < camera.width - 1,
                      10000, "no picture arrived")
            wait(300)
        }

        // Where the frame's point (u, v), in fractions of its size, lies on the screen, in
        // fractions of the picture: turned by `orientation` (clockwise), then mirrored.
        function shownAt(u, v, orientation, flipped) {
            const turn = ((orientation % 360) + 360) % 360
            let p = turn === 90 ? [1 - v, u] : turn === 180 ? [1 - u, 1 - v] : turn === 270 ? [v, 1 - u] : [u, v]
            if (flipped)
                p = [1 - p[0], p[1]]
            return p
        }

        function colourAt(image, x, y) {
            return [image.red(x, y), image.green(x, y), image.blue(x, y)]
        }

        function near(a, b, tolerance) {
            return Math.abs(a[0] - b[0]) <= tolerance && Math.abs(a[1] - b[1]) <= tolerance
                    && Math.abs(a[2] - b[2]) <= tolerance
        }

        // Points of the frame inside a patch of one colour, away from the moving parts of the
        // test picture (the scrolling colour band and the counter).
        function steadyPoints(frame) {
            const points = []
            for (let y = 10; y < frame.height; y += 20) {
                for (let x = 10; x < frame.width; x += 20) {
                    if (y > 155 && y < 230)
                        continue
                    if (x > 235 && x < 305 && y > 75 && y < 165)
                        continue
                    const centre = colourAt(frame, x, y)
                    let even = true
                    for (let dy = -6; dy <= 6 && even; dy += 3) {
                        for (let dx = -6; dx <= 6 && even; dx += 3)
                            even = near(colourAt(frame, x + dx, y + dy), centre, 12)
                    }
                    if (even)
                        points.push({ x: x, y: y, colour: centre })
                }
            }
            return points
        }

        // The window's picture: grabs of nested items are cut from the wrong place, so the whole
        // window is grabbed and items are found in it by their position.
        function grabCamera(camera) {
            return grabImage(_root)
        }

        // The picture's colour where the frame's pixel (x, y) shows.
        function pictureColour(picture, camera, frame, x, y) {
            const rect = camera.contentRect
            const origin = camera.mapToItem(_root, 0, 0)
            const p = shownAt((x + 0.5) / frame.width, (y + 0.5) / frame.height, camera.orientation, camera.isFlipped)
            return colourAt(picture, Math.floor(origin.x + rect.x + p[0] * rect.width),
                            Math.floor(origin.y + rect.y + p[1] * rect.height))
        }

        // The frame's steady points that the picture does not show in their colour.
        function misplacedPoints(camera) {
            const frame = grabImage(_frame)
            const picture = grabCamera(camera)
            const points = steadyPoints(frame)
            verify(points.length > 20, "too few steady points in the clip's frame")
            return points.filter(p => !near(pictureColour(picture, camera, frame, p.x, p.y), p.colour, 48))
                         .map(p => p.x + "," + p.y)
        }

        // ---- picture ----

        function test_pictureFollowsMirrorAndRotation_data() {
            return [
                { tag: "as delivered", mirrors: 0, turns: 0, orientation: 0 },
                { tag: "mirrored", mirrors: 1, turns: 0, orientation: 0 },
                { tag: "a quarter turn", mirrors: 0, turns: 1, orientation: -90 },
                { tag: "half a turn", mirrors: 0, turns: 2, orientation: -180 },
                { tag: "three quarters, mirrored", mirrors: 1, turns: 3, orientation: -270 }
            ]
        }

        function test_pictureFollowsMirrorAndRotation(data) {
            const view = openPlaying()
            for (let i = 0; i < data.mirrors; ++i)
                press(view, "cameraMirrorButton")
            for (let i = 0; i < data.turns; ++i)
                press(view, "cameraRotateButton")
            compare(view.camera.orientation, data.orientation)
            compare(view.camera.isFlipped, data.mirrors === 1)
            waitForPicture(view.camera)
            compare(misplacedPoints(view.camera), [])
        }

        function test_rotatingFourTimesComesBack() {
            const view = openPlaying()
            const angles = []
            for (let i = 0; i < 4; ++i) {
                press(view, "cameraRotateButton")
                angles.push(view.camera.orientation)
            }
            compare(angles, [-90, -180, -270, 0])
            // Sideways the picture is as tall as the area: its letterbox bars are above and below.
            press(view, "cameraRotateButton")
            tryVerify(() => Math.abs(view.camera.contentRect.width / view.camera.contentRect.height - 240 / 320) < 0.02,
                      5000, "the letterbox does not follow the turn")
            fuzzyCompare(view.camera.contentRect.height, view.camera.height, 1)
        }

        // Five steps each way from the middle; the end of the range disables its step.
        function test_brightnessSteps_data() {
            return [
                { tag: "up", step: "cameraBrightnessUpButton", other: "cameraBrightnessDownButton",
                  texts: ["60%", "70%", "80%", "90%", "100%"], end: 1,
                  // The black bar in the top left corner turns grey.
                  x: 20, y: 10, before: c => c < 40, after: c => c > 60 },
                { tag: "down", step: "cameraBrightnessDownButton", other: "cameraBrightnessUpButton",
                  texts: ["40%", "30%", "20%", "10%", "0%"], end: -1,
                  // The white bar in the top right corner turns grey.
                  x: 300, y: 10, before: c => c > 215, after: c => c < 190 }
            ]
        }

        function test_brightnessSteps(data) {
            const view = openPlaying()
            const frame = grabImage(_frame)
            const red = () => pictureColour(grabCamera(view.camera), view.camera, frame, data.x, data.y)[0]
            verify(data.before(red()), "unexpected colour before: " + red())
            press(view, "cameraBrightnessButton")
            const value = control(view, "cameraBrightnessPopupValue")
            compare(value.text, "50%")
            const shown = []
            for (let i = 0; i < 5; ++i) {
                press(view, data.step)
                shown.push(value.text)
            }
            compare(shown, data.texts)
            compare(view.camera.brightness, data.end)
            compare(control(view, data.step).enabled, false)
            compare(control(view, data.other).enabled, true)
            wait(200)
            verify(data.after(red()), "the picture's brightness did not change: " + red())
        }

        function test_zoomSteps() {
            const view = openPlaying()
            press(view, "cameraZoomButton")
            const value = control(view, "cameraZoomPopupValue")
            compare(value.text, "1x")
            compare(control(view, "cameraZoomOutButton").enabled, false)
            const width = view.camera.contentRect.width
            const shown = []
            for (let i = 0; i < 8; ++i) {
                press(view, "cameraZoomInButton")
                shown.push(value.text)
            }
            compare(shown, ["1.5x", "2x", "2.5x", "3x", "3.5x", "4x", "4.5x", "5x"])
            compare(control(view, "cameraZoomInButton").enabled, false)
            // Zoomed, the picture covers the whole area and is cut at its edges.
            compare(view.camera.contentRect, Qt.rect(0, 0, view.camera.width, view.camera.height))
            verify(width < view.camera.width)
            press(view, "cameraZoomOutButton")
            compare(value.text, "4.5x")
        }

        // A frozen picture stays (the capture stops, which empties its output) and cannot be
        // brightened or zoomed; unfreezing brings the moving picture back.
        function test_freezeKeepsTheFrame() {
            const view = openPlaying()
            const frame = grabImage(_frame)
            // A point of the scrolling colour band.
            const band = () => pictureColour(grabCamera(view.camera), view.camera, frame, 160, 195)
            press(view, "cameraFreezeButton")
            tryCompare(view.camera, "isPlaying", false, 5000)
            compare(control(view, "cameraFreezeButton").tipText, "Unfreeze")
            compare(control(view, "cameraBrightnessButton").enabled, false)
            compare(control(view, "cameraZoomButton").enabled, false)
            compare(control(view, "cameraMirrorButton").enabled, true)
            wait(300)
            const still = band()
            wait(800)
            compare(band(), still)
            compare(misplacedPoints(view.camera), [])
            // Mirroring turns the frozen picture too.
            press(view, "cameraMirrorButton")
            wait(200)
            compare(misplacedPoints(view.camera), [])

            press(view, "cameraFreezeButton")
            tryCompare(view.camera, "isPlaying", true, 5000)
            compare(control(view, "cameraBrightnessButton").enabled, true)
            tryVerify(() => !near(band(), still, 8), 5000, "the picture does not move again")
        }

        // The frozen picture keeps the brightness it had while moving: a point of the blue bar,
        // whose red and green rise when brightened, unlike the grey behind the picture.
        function test_freezeKeepsTheBrightness() {
            const view = openPlaying()
            const frame = grabImage(_frame)
            const blue = () => pictureColour(grabCamera(view.camera), view.camera, frame, 140, 30)
            verify(near(blue(), [0, 0, 255], 40), "unexpected colour before: " + blue())
            for (let i = 0; i < 5; ++i)
                view.camera.brighten()
            tryVerify(() => blue()[0] > 60 && blue()[2] > 215, 5000, "the picture was not brightened: " + blue())
            const brightened = blue()
            press(view, "cameraFreezeButton")
            tryCompare(view.camera, "isPlaying", false, 5000)
            wait(300)
            verify(near(blue(), brightened, 24), "the frozen picture is " + blue() + ", not " + brightened)
        }

        // ---- devices ----

        function test_deviceChoice() {
            const view = openPlaying()
            const list = control(view, "cameraDeviceList")
            verify(list.visible)
            compare(list.displayText, "Desk camera")
            compare(view.camera.capture.deviceId, "desk")

            // Another device: a new capture with neutral settings.
            press(view, "cameraRotateButton")
            press(view, "cameraMirrorButton")
            view.camera.brighten()
            view.camera.zoomIn()
            view.defaultDeviceId = "web"
            view.open()
            compare(list.displayText, "Webcam")
            compare(view.defaultDeviceId, "")
            tryCompare(view.camera.capture, "deviceId", "web")
            tryCompare(view.camera, "isPlaying", true, 10000)
            compare([view.camera.orientation, view.camera.isFlipped, view.camera.zoom, view.camera.brightness],
                    [0, false, 1, 0])

            // A device that is not in the list keeps the selection.
            view.defaultDeviceId = "gone"
            view.open()
            compare(list.displayText, "Webcam")
            compare(view.chosenDeviceId, "web")
            compare(view.defaultDeviceId, "")
        }

        function test_defaultDeviceTakenWhenShown() {
            const view = createTemporaryObject(_viewComponent, _root, { captureComponent: _clipCamera })
            view.defaultDeviceId = "web"
            view.open()
            compare(view.chosenDeviceId, "web")
            tryVerify(() => view.camera !== null && view.camera.capture !== null
                            && view.camera.capture.deviceId === "web", 5000)
        }

        // ---- the camera's microphone ----

        // What the sound server records once it has settled; [] is checked after a while, as
        // a stream that should not start could start late.
        function expectRecorded(expected, why) {
            if (expected.length > 0) {
                tryVerify(() => JSON.stringify(soundServer.recordedSources()) === JSON.stringify(expected),
                          10000, why + ": " + JSON.stringify(soundServer.recordedSources()))
            } else {
                tryVerify(() => soundServer.recordedSources().length === 0, 10000,
                          why + ": " + JSON.stringify(soundServer.recordedSources()))
                wait(300)
                compare(soundServer.recordedSources(), [], why)
            }
        }

        // Each stand-in camera has a microphone of its name on the sound server: it is heard
        // only while sound is on and the picture runs, and another camera brings its own.
        function test_microphoneFollowsTheCamera() {
            if (!soundServer.hasSound)
                skip("[SKIP] no sound server")
            const view = openPlaying()
            compare(view.camera.muted, true)
            expectRecorded([], "heard while muted")

            view.camera.muted = false
            expectRecorded(["clip_desk_mic"], "the desk camera's microphone is not heard")

            view.defaultDeviceId = "web"
            view.open()
            tryCompare(view.camera, "displayName", "Clip web", 5000)
            expectRecorded(["clip_web_mic"], "the webcam's microphone is not the one heard")

            press(view, "cameraFreezeButton")
            tryCompare(view.camera, "isPlaying", false, 5000)
            expectRecorded([], "heard while frozen")
            press(view, "cameraFreezeButton")
            expectRecorded(["clip_web_mic"], "not heard again after unfreezing")

            view.camera.muted = true
            expectRecorded([], "heard after muting")
            view.camera.muted = false
            expectRecorded(["clip_web_mic"], "not heard after unmuting")

            view.close()
            expectRecorded([], "heard after the window closed")
        }

        // ---- without a usable camera ----

        function test_noUsableCamera_data() {
            return [
                { tag: "no camera", cameras: [], capture: _clipCamera, listShown: false },
                { tag: "held by another program", cameras: _root.twoCameras, capture: _busyCamera, listShown: true }
            ]
        }

        function test_noUsableCamera(data) {
            _editor.availableCameras = data.cameras
            const view = openView(data.capture)
            tryCompare(view, "showsError", true, 5000)
            compare(control(view, "cameraDeviceList").visible, data.listShown)
            const text = control(view, "cameraErrorText")
            verify(text.visible)
            compare(text.text, "Image is not available! The camera is in use by another application.")
            verify(control(view, "cameraRetryButton").visible)
            compare(control(view, "cameraPicture").visible, false)
            for (const name of ["cameraMirrorButton", "cameraRotateButton", "cameraFreezeButton",
                                "cameraSnapshotButton", "cameraBrightnessButton", "cameraZoomButton"])
                compare(control(view, name).enabled, false, name)
            compare(control(view, "cameraExpandButton").visible, false)
            // Trying again while nothing changed keeps the error.
            press(view, "cameraRetryButton")
            wait(200)
            compare(view.showsError, true)
        }

        // The camera is free again: "Please try again" brings the picture.
        function test_tryAgainRecovers() {
            const view = openView(_busyCamera)
            tryCompare(view, "showsError", true, 5000)
            view.camera.capture.busy = false
            press(view, "cameraRetryButton")
            tryCompare(view, "showsError", false, 5000)
            tryCompare(view.camera, "isPlaying", true, 10000)
            verify(control(view, "cameraExpandButton").visible)
            verify(control(view, "cameraMirrorButton").enabled)
        }

        // The multimedia layer's own wrapper on a machine without cameras: nothing to open.
        function test_cameraWrapperWithoutDevice() {
            if (MVLMultimedia.devicesNow().videoInputs.length > 0)
                skip("[SKIP] this machine has a camera")
            _editor.availableCameras = [{ id: "unplugged", description: "Unplugged camera" }]
            const view = openView(null)
            tryCompare(view, "showsError", true, 5000)
            verify(control(view, "cameraErrorText").visible)
        }

        // ---- window ----

        function test_snapshotOfTheCamera() {
            const view = openPlaying()
            press(view, "cameraSnapshotButton")
            compare(_editor.snapshots.length, 1)
            compare(_editor.snapshots[0].item, view.camera)
            compare(_editor.snapshots[0].keystone, false)
            _editor.isUserControlled = false
            compare(control(view, "cameraSnapshotButton").enabled, false)
        }

        function test_expandAndClose() {
            const view = openPlaying()
            compare([view.width, view.height], [648 * MVLStyle.uiScaleFactor, 600 * MVLStyle.uiScaleFactor])
            press(view, "cameraExpandButton")
            compare([view.width, view.height], [1024 * MVLStyle.uiScaleFactor, 860 * MVLStyle.uiScaleFactor])
            compare([view.x, view.y], [(_root.width - view.width) / 2, (_root.height - view.height) / 2])
            compare(control(view, "cameraExpandButton").tipText, "Restore down")
            press(view, "cameraRotateButton")
            press(view, "cameraZoomButton")
            verify(control(view, "cameraZoomPopup").visible)

            press(view, "cameraCloseButton")
            compare(view.visible, false)
            compare(view.isLargeView, false)
            tryCompare(view, "camera", null)

            view.open()
            tryVerify(() => view.camera !== null && view.camera.isPlaying, 10000)
            compare(view.camera.orientation, 0)
            compare(control(view, "cameraZoomPopup").visible, false)
            compare([view.x, view.y], [(_root.width - view.width) / 2, (_root.height - view.height) / 2])
        }

        // Popups close each other; the bar's presses do not move the window.
        function test_popupsAndBar() {
            const view = openPlaying()
            press(view, "cameraBrightnessButton")
            verify(control(view, "cameraBrightnessPopup").visible)
            press(view, "cameraZoomButton")
            verify(control(view, "cameraZoomPopup").visible)
            compare(control(view, "cameraBrightnessPopup").visible, false)
            press(view, "cameraZoomButton")
            compare(control(view, "cameraZoomPopup").visible, false)

            const start = Qt.point(view.x, view.y)
            mouseDrag(view, 20, view.height - 10, 60, -40)
            compare(Qt.point(view.x, view.y), start)
            mouseDrag(view, view.width - 150, 40, 60, 40)
            verify(view.x !== start.x || view.y !== start.y, "the top bar does not drag the window")
        }
    }
}
