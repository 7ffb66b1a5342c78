import QtQuick
import QtTest
import Mirvale
import Mirvale.Multimedia

// The wrappers of "Mirvale.Multimedia" over real clips, the camera rules as plain functions, and
// the address checks the media views rely on.
Item {
    id: _root
    width: 400
    height: 300

    Component {
        id: _audioComponent
        Audio {}
    }
    Component {
        id: _videoComponent
        Video {
            width: 320
            height: 240
        }
    }

    TestCase {
        name: "Multimedia"
        when: windowShown

        function format(pixelFormat, width, height, fps) {
            return { pixelFormat: pixelFormat, resolution: Qt.size(width, height), maxFrameRate: fps }
        }

        function test_cameraFormatOrder_data() {
            const f = format
            return [
                { tag: "known pixel format first",
                  formats: [f(0, 1920, 1080, 30), f(5, 640, 480, 30)], first: [640, 480, 30] },
                { tag: "fluent frame rate before size",
                  formats: [f(5, 1920, 1080, 15), f(5, 640, 480, 20)], first: [640, 480, 20] },
                { tag: "wider first",
                  formats: [f(5, 1280, 720, 30), f(5, 1920, 1080, 30)], first: [1920, 1080, 30] },
                { tag: "then taller",
                  formats: [f(5, 1280, 720, 30), f(5, 1280, 960, 30)], first: [1280, 960, 30] },
                { tag: "then faster",
                  formats: [f(5, 1280, 720, 25), f(5, 1280, 720, 60), f(5, 1280, 720, 30)],
                  first: [1280, 720, 60] },
                { tag: "no formats", formats: [], first: null }
            ]
        }

        function test_cameraFormatOrder(data) {
            const sorted = MVLMultimedia.sortCameraFormats(data.formats)
            compare(sorted.length, data.formats.length)
            if (data.first === null)
                return
            compare([sorted[0].resolution.width, sorted[0].resolution.height, sorted[0].maxFrameRate],
                    data.first)
        }

        function test_cameraFormatFullOrder() {
            const f = format
            const sorted = MVLMultimedia.sortCameraFormats([
                f(0, 3840, 2160, 60), f(5, 640, 480, 10), f(5, 640, 480, 30), f(5, 1920, 1080, 30),
                f(5, 1920, 1080, 60), f(5, 4096, 2160, 5)])
            compare(sorted.map(x => x.resolution.width + "x" + x.maxFrameRate),
                    ["1920x60", "1920x30", "640x30", "4096x5", "640x10", "3840x60"])
        }

        function test_virtualCamerasLeftOutOnWindows_data() {
            const virtualId = "\\\\?\\root#image#0000#{45AB5B3B-2E15-4452-A2CB-87E5FDD026FB}\\global"
            return [
                { tag: "windows", os: "windows", kept: ["usb-cam"] },
                { tag: "linux", os: "linux", kept: ["usb-cam", virtualId] }
            ]
        }

        function test_virtualCamerasLeftOutOnWindows(data) {
            const virtualId = "\\\\?\\root#image#0000#{45AB5B3B-2E15-4452-A2CB-87E5FDD026FB}\\global"
            const inputs = [{ id: "usb-cam", description: "USB" }, { id: virtualId, description: "Virtual" }]
            compare(MVLMultimedia.filterCameras(inputs, data.os).map(d => d.id), data.kept)
        }

        // The devices open on their own shortly after the singleton is first used, or at once
        // when asked; either way there is one set, and the cameras are the ones it lists.
        function test_devicesOpenOnceWithoutBeingAsked() {
            tryVerify(() => MVLMultimedia.devices !== null, 5000, "the devices never opened")
            const devices = MVLMultimedia.devices
            compare(MVLMultimedia.devicesNow(), devices)
            const ids = list => list.map(d => MVLMultimedia.deviceIdText(d))
            compare(ids(MVLMultimedia.availableCameras),
                    ids(MVLMultimedia.filterCameras(devices.videoInputs, Qt.platform.os)))
        }

        function test_videoResolutionFallsBack() {
            const video = createTemporaryObject(_videoComponent, _root)
            compare(video.resolution, Qt.size(800, 450))
            compare(video.hasResolution, false)
            video.source = fixtures.tone
            tryVerify(() => video.status === MVLMultimedia.Loaded || video.status === MVLMultimedia.Buffered, 10000)
            compare(video.resolution, Qt.size(800, 450))
            compare(video.hasResolution, false)
        }

        function test_videoResolutionFromMetaData() {
            const video = createTemporaryObject(_videoComponent, _root)
            video.source = fixtures.clip
            tryCompare(video, "hasResolution", true, 10000)
            compare(video.resolution, Qt.size(320, 240))
            compare(video.hasVideo, true)
        }

        function test_audioPlaysAndSeeks() {
            const audio = createTemporaryObject(_audioComponent, _root, { source: fixtures.tone })
            audio.play()
            tryCompare(audio, "playbackState", MVLMultimedia.PlayingState, 10000)
            tryVerify(() => audio.position > 300, 5000, "the position advances")
            audio.pause()
            audio.seek(1500)
            tryVerify(() => Math.abs(audio.position - 1500) < 100, 5000)
            compare(audio.duration, 2000)
        }

        function test_audioReportsErrors() {
            const audio = createTemporaryObject(_audioComponent, _root)
            const spy = createTemporaryObject(_spyComponent, _root, { target: audio, signalName: "error" })
            audio.source = fixtures.damagedClip
            audio.play()
            spy.wait(10000)
            verify(spy.signalArguments[0][0] !== MVLMultimedia.NoError)
        }

        function test_mediaInsideTemporaryFolder_data() {
            const temp = fixtures.tempFolder.toString()
            return [
                { tag: "clip inside", url: fixtures.clip, inside: true },
                { tag: "clip outside", url: fixtures.outsideClip, inside: false },
                { tag: "the folder itself", url: fixtures.tempFolder, inside: false },
                { tag: "climbing out", url: temp + "/../outside.mp4", inside: false },
                { tag: "web address", url: "http://example.com/clip.mp4", inside: false },
                { tag: "no address", url: "", inside: false }
            ]
        }

        function test_mediaInsideTemporaryFolder(data) {
            compare(MVLMediaGuard.isInsideFolder(MVLContext.tempFolder, data.url), data.inside)
        }

        function test_webLinks_data() {
            return [
                { tag: "https", url: "https://example.com/a", web: true },
                { tag: "http", url: "HTTP://example.com", web: true },
                { tag: "file", url: "file:///etc/passwd", web: false },
                { tag: "script", url: "javascript:alert(1)", web: false },
                { tag: "custom scheme", url: "ms-settings:privacy", web: false },
                { tag: "no host", url: "http:///path", web: false }
            ]
        }

        function test_webLinks(data) {
            compare(MVLMediaGuard.isWebLink(data.url), data.web)
            if (!data.web) {
                ignoreWarning(new RegExp("\\[SKIP\\] not a web link"))
                compare(MVLMediaGuard.openWebLink(data.url), false)
            }
        }

        function test_videoIds_data() {
            return [
                { tag: "plain", id: "aB3_-xYz012", valid: true },
                { tag: "short", id: "aB3_-xYz01", valid: false },
                { tag: "long", id: "aB3_-xYz0123", valid: false },
                { tag: "quote", id: "aB3_-x'z012", valid: false },
                { tag: "script", id: "');alert(1)", valid: false },
                { tag: "newline", id: "aB3_-xYz012\n", valid: false }
            ]
        }

        function test_videoIds(data) {
            compare(MVLMediaGuard.isVideoId(data.id), data.valid)
        }
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }
}
