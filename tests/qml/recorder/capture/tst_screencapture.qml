import QtQuick
import QtQuick.Window
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views

// A real whiteboard window shows a pattern of four colours; the screen capture, in a transparent
// full-screen window above it, frames the pattern and sends it to the whiteboard, as the floating
// workspace does, or saves it to a file.
Item {
    id: _root

    width: 64
    height: 64

    readonly property rect patternRect: Qt.rect(200, 240, 400, 300)
    readonly property var quadrants: [
        { x: 100, y: 75, color: "#e02020" }, { x: 300, y: 75, color: "#20c040" },
        { x: 100, y: 225, color: "#2040e0" }, { x: 300, y: 225, color: "#f0d020" }
    ]

    Window {
        id: _board

        x: 0
        y: 0
        width: 1920
        height: 1080
        flags: Qt.FramelessWindowHint
        color: "white"

        MirvaleModule {
            id: _registry
        }
        MVLCommandStack {
            id: _commands
        }
        MVLSceneLoader {
            id: _loader

            module: _registry
            commandStack: _commands
            viewport: Qt.size(1920, 1080)
            canvasSize: Qt.size(_canvas.width, _canvas.height)
            onNewCompleted: (scene) => scene.insertPage(0)
        }
        MVLCanvas {
            id: _canvas

            anchors.fill: parent
            module: _registry
            sceneModel: _loader.scene
        }

        // The pattern, drawn over the board.
        Grid {
            x: _root.patternRect.x
            y: _root.patternRect.y
            columns: 2
            Repeater {
                model: _root.quadrants
                Rectangle {
                    required property var modelData
                    width: 200
                    height: 150
                    color: modelData.color
                }
            }
        }
    }

    Window {
        id: _overlay

        x: 0
        y: 0
        width: 1920
        height: 1080
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
        color: "transparent"

        MVLFloatingScreenCapture {
            id: _capture
        }
    }

    SignalSpy {
        id: _captured
        target: _capture
        signalName: "captured"
    }

    SignalSpy {
        id: _closed
        target: _capture
        signalName: "closed"
    }

    TestCase {
        name: "ScreenCapture"
        when: windowShown

        function initTestCase() {
            _loader.reset()
            tryVerify(() => _canvas.pageModel !== null, 5000)
            _board.visible = true
            tryVerify(() => _board.active || _board.visibility !== Window.Hidden)
            waitForRendering(_canvas)
            _overlay.visible = true
            _overlay.raise()
            waitForRendering(_capture.parent)
        }

        function init() {
            _captured.clear()
            _closed.clear()
            _capture.open()
            _capture.frame = _root.patternRect
            waitForRendering(_capture)
        }

        function cleanup() {
            _capture.messageDialog.close()
            _capture.close()
        }

        function near(seen, want) {
            const w = Qt.color(want)
            return Math.abs(seen.r - w.r) < 0.05 && Math.abs(seen.g - w.g) < 0.05 && Math.abs(seen.b - w.b) < 0.05
        }

        function compareQuadrants(pixelAt, what) {
            for (const q of _root.quadrants) {
                const seen = pixelAt(q.x, q.y)
                verify(near(seen, q.color), what + " at " + q.x + "," + q.y + ": " + seen + " instead of " + q.color)
            }
        }

        // The framed pattern goes into the whiteboard: the picture inserted there has its pixels,
        // without the darkened screen, the outline, the handles or the buttons.
        function test_regionToWhiteboard() {
            if (!captureFiles.hasCompositor)
                skip("no compositor: a transparent window hides the screen under it")
            mouseClick(_capture.buttonBar.children[2])
            verify(_capture.addToCanvas)
            verify(!_capture.buttonBar.visible, "hidden before the screen is grabbed")
            _captured.wait(5000)
            const url = _captured.signalArguments[0][0]
            verify(!_capture.addToCanvas)
            compare(captureFiles.imageSize(url), Qt.size(400, 300))
            _capture.close()
            compare(_closed.count, 1)

            const image = _canvas.insertImage(url, { x: 1200, y: 600, width: 400, height: 300 })
            verify(image)
            waitForRendering(_canvas, 5000)
            let picture = null
            tryVerify(() => {
                picture = grabImage(_canvas)
                return near(picture.pixel(1200 + 100, 600 + 75), _root.quadrants[0].color)
            }, 5000, "the inserted image shows on the board")
            compareQuadrants((x, y) => picture.pixel(1200 + x, 600 + y), "inserted image")
        }

        // Saving writes the framed region into the chosen file and closes the capture.
        function test_regionToFile() {
            if (!captureFiles.hasCompositor)
                skip("no compositor: a transparent window hides the screen under it")
            const file = captureFiles.url("pattern.png")
            _capture.saveTo(file)
            tryVerify(() => _closed.count === 1, 5000)
            compare(_captured.count, 0)
            compare(captureFiles.imageSize(file), Qt.size(400, 300))
            compareQuadrants((x, y) => captureFiles.pixel(file, x, y), "saved picture")
            verify(!_capture.messageDialog.opened)
        }

        // A file that cannot be written: the capture closes and says so.
        function test_failedSaveSaysSo() {
            _capture.saveTo(captureFiles.url("missing-folder/pattern.png"))
            tryVerify(() => _closed.count === 1, 5000)
            tryVerify(() => _capture.messageDialog.opened)
            compare(_capture.messageDialog.contentText, "Save failed.")
        }

        // A grab for the whiteboard that cannot be kept: the frame and its buttons come back,
        // `addToCanvas` is cleared, a message shows and nothing is inserted.
        function test_failedGrabForTheWhiteboardShowsTheFrameAgain() {
            verify(captureFiles.blockFolder(MVLContext.tempFolder))
            _capture.toWhiteboard()
            verify(!_capture.isFrameShown)
            tryVerify(() => _capture.messageDialog.opened, 5000)
            verify(captureFiles.restoreFolder(MVLContext.tempFolder))
            compare(_capture.messageDialog.contentText, _capture.grabFailedText)
            verify(_capture.isFrameShown)
            verify(_capture.buttonBar.visible)
            verify(!_capture.addToCanvas)
            verify(_capture.visible)
            compare(_captured.count, 0)
        }
    }
}
