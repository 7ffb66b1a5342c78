import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// Recording from the real editor's main toolbar, with recording switched on by the test's
// environment and the test's own ffmpeg: the record button, its pop, going live through the
// stream settings and the countdown, stopping from the button, and quitting while it streams.
Item {
    id: root

    width: 1920
    height: 1080

    MirvaleModule {
        id: _module
    }

    MVLEditor {
        id: _editor

        anchors.fill: parent
        module: _module
    }

    TestCase {
        id: _test

        name: "RecorderToolBar"
        when: windowShown

        readonly property var toolBar: _editor.toolBar
        readonly property var recorder: _editor.interactiveViews.screenRecorder
        property int quitCalls: 0

        function vetoQuit() {
            quitCalls += 1
            Mirvale.isReadyToQuit = false
        }

        function initTestCase() {
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            Mirvale.selection = _editor.selection
            tryVerify(() => _editor.canvas.pageModel !== null, 5000, "no page")
            Mirvale.aboutToQuit.connect(vetoQuit)
        }

        function cleanupTestCase() {
            Mirvale.aboutToQuit.disconnect(vetoQuit)
        }

        function shownItem(name) {
            const item = findChild(toolBar, name)
            verify(item, name)
            tryVerify(() => item.visible && item.scale === 1 && item.opacity === 1, 3000, name + " shows")
            return item
        }

        function test_goLiveFromTheToolbarAndStop() {
            const button = findChild(toolBar, "recordButton")
            verify(button)
            verify(toolBar.recordPop, "the recorder works here, so the toolbar has its pops")
            verify(toolBar.joinLiveStreamPop)
            verify(button.visible)
            compare(button.tipText, "Recording")

            mouseClick(button)
            shownItem("recordPop")
            mouseClick(findChild(toolBar.recordPop, "goLiveButton"))
            const streamPop = shownItem("joinLiveStreamPop")
            verify(!toolBar.recordPop.visible || toolBar.recordPop.state !== "open")
            streamPop.form.keyField.text = "toolbar-key"
            mouseClick(streamPop.form.customButton)
            streamPop.form.urlField.text = "file:///tmp/stream.flv"
            verify(!streamPop.goLiveButton.enabled)
            streamPop.form.urlField.text = "rtmp://127.0.0.1:1/live"
            mouseClick(streamPop.goLiveButton)

            const countdown = _editor.interactiveViews.countdownView
            tryVerify(() => countdown.popup.opened, 3000)
            tryVerify(() => recorder.isRecording, 8000)
            verify(recorder.isLive)
            compare(recorder.liveStreamUrl, "rtmp://127.0.0.1:1/live")
            tryVerify(() => !recorder.isBusy, 5000)
            compare(button.tipText, "Stop recording")
            verify(button.enabled)

            // Quitting while streaming asks first and, on "OK", stops and quits at once.
            Mirvale.quit()
            tryVerify(() => recorder.quitDialog.opened)
            compare(recorder.quitDialog.contentText, "Live streaming will stop.")
            compare(quitCalls, 1, "the first quit was held up")
            recorder.quitDialog.accepted()
            compare(quitCalls, 2)
            tryVerify(() => !recorder.isRecording, 10000)
            compare(button.tipText, "Recording")
            // The flags clear as "q" is sent; ffmpeg ends a moment later, and the recorder's one
            // capture process must have ended before the next test starts another.
            wait(1000)
        }

        // The record button stops a running recording; the recording is then offered for saving.
        function test_recordButtonStops() {
            recorder.type = 0
            verify(_editor.interactiveViews.openScreenRecorder())
            tryVerify(() => recorder.isRecording && !recorder.isBusy, 5000)
            const button = findChild(toolBar, "recordButton")
            mouseClick(button)
            tryVerify(() => !recorder.isRecording, 10000)
            verify(testFiles.cancelFileDialog())
            verify(recorder.recorder.hasVideo(), "a cancelled save keeps the recording")
        }
    }
}
