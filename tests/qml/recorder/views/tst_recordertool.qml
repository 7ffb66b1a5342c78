import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools

// The recorder widget on the real recorder, with an ffmpeg of the test's own on PATH that
// captures nothing but behaves as ffmpeg does (see fakeffmpeg/ffmpeg): the running time, the stop
// button, the save dialog and the saved file, a stream that ends by itself, and quitting.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _widgetsComponent

        MVLWidgetsView {
            anchors.fill: parent
            editor: null
        }
    }

    TestCase {
        id: _test

        name: "RecorderTool"
        when: windowShown

        property var widgets: null
        property var tool: null
        property int quitCalls: 0

        function vetoQuit() {
            quitCalls += 1
            Mirvale.isReadyToQuit = false
        }

        function initTestCase() {
            Mirvale.aboutToQuit.connect(vetoQuit)
        }

        function cleanupTestCase() {
            Mirvale.aboutToQuit.disconnect(vetoQuit)
        }

        function init() {
            testFiles.setEnv("FAKE_FFMPEG_CAPTURE", "")
            quitCalls = 0
            widgets = createTemporaryObject(_widgetsComponent, _root)
            verify(widgets)
            tool = widgets.screenRecorder
            verify(tool.isAvailable, "the real recorder is in place")
            tool.audioInput = "audio-not-assigned"
        }

        function cleanup() {
            testFiles.setEnv("FAKE_FFMPEG_CAPTURE", "")
            if (tool && tool.isRecording) {
                tool.stop()
                tryVerify(() => !tool.isRecording, 10000)
            }
            if (tool) {
                tool.saveFileDialog.close()
                tool.messageDialog.close()
                tool.quitDialog.close()
            }
            MVLBusyView.close()
        }

        function startRecording(type) {
            tool.type = type
            verify(widgets.openScreenRecorder())
            tryVerify(() => tool.isRecording, 5000)
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // While ffmpeg starts the panel waits and cannot stop; once it captures the time runs in
        // red and the stop button works; stopping offers the file under the start's name, and
        // accepting the dialog saves the recording there.
        function test_recordStopAndSave() {
            startRecording(0)
            verify(tool.visible)
            compare(tool.width, 228 * MVLStyle.uiScaleFactor)
            tryVerify(() => !tool.isBusy, 5000)
            const stopButton = findNamed(tool, "recorderStopButton")
            const timeText = findNamed(tool, "recorderTimeText")
            verify(stopButton && timeText)
            verify(stopButton.enabled)
            compare(timeText.color, Qt.color("#e74646"))
            tryVerify(() => tool.recorderInformation === "00:00:01", 3000)

            mouseClick(stopButton)
            tryVerify(() => !tool.isRecording, 10000)
            verify(!tool.visible)
            tryVerify(() => tool.saveFileDialog.visible, 10000)
            compare(tool.saveFileDialog.title, "Save Video File:")
            const name = "Mirvale_Record_" + Qt.formatDateTime(tool.startDate, "yyyyMMdd_hhmmss") + ".mkv"
            tryVerify(() => testFiles.fileDialogName().endsWith(name), 5000, testFiles.fileDialogName())
            verify(tool.recorder.hasVideo())

            const target = testFiles.url("lesson.mkv")
            verify(testFiles.answerFileDialog(target))
            tryVerify(() => testFiles.size(target) > 0, 10000)
            tryVerify(() => !tool.recorder.hasVideo(), 10000)
            verify(!tool.messageDialog.opened)
            compare(Mirvale.lastFolder.toString(), MVLContext.urlFolder(target).toString())
        }

        // Cancelling the save dialog keeps the recording's work file: nothing is lost by a slip.
        function test_cancelledSaveKeepsTheRecording() {
            startRecording(0)
            tryVerify(() => !tool.isBusy, 5000)
            tool.stop()
            verify(testFiles.cancelFileDialog())
            verify(tool.recorder.hasVideo())
            compare(quitCalls, 0)
        }

        // A stream the server refuses ends by itself: both flags clear and the reason shows.
        function test_refusedStreamSaysSo() {
            testFiles.setEnv("FAKE_FFMPEG_CAPTURE", "exit")
            tool.liveStreamKey = "secret-key"
            tool.liveStreamUrl = "rtmp://127.0.0.1:1/live"
            tool.type = 1
            verify(widgets.openScreenRecorder())
            verify(tool.isLive)
            tryVerify(() => tool.messageDialog.opened, 10000)
            compare(tool.messageDialog.contentText,
                    "Streaming failed. Please check stream settings and try again.")
            verify(!tool.isRecording)
            verify(!tool.isBusy)
        }

        // Quitting while recording asks first; "Cancel" keeps recording and vetoes the quit;
        // "OK" stops, and the quit goes on once the save dialog is dismissed.
        function test_quitWhileRecording() {
            startRecording(0)
            tryVerify(() => !tool.isBusy, 5000)
            Mirvale.isReadyToQuit = true
            tool.quit()
            verify(!Mirvale.isReadyToQuit, "quitting is held up")
            tryVerify(() => tool.quitDialog.opened)
            compare(tool.quitDialog.contentText, "Video recording will stop.")
            tool.quitDialog.rejected()
            verify(tool.isRecording)
            verify(!tool.isQuiting)

            tool.quit()
            tool.quitDialog.accepted()
            verify(tool.isQuiting)
            tryVerify(() => !tool.isRecording, 10000)
            tryVerify(() => tool.saveFileDialog.visible, 10000)
            compare(quitCalls, 0, "a recording quits only after its save dialog")
            verify(testFiles.cancelFileDialog())
            compare(quitCalls, 1)
        }

        // A stream quits at once when its stop is confirmed.
        function test_quitWhileStreaming() {
            tool.liveStreamKey = "secret-key"
            tool.liveStreamUrl = "rtmp://127.0.0.1:1/live"
            startRecording(1)
            tryVerify(() => !tool.isBusy, 5000)
            tool.quit()
            compare(tool.quitDialog.contentText, "Live streaming will stop.")
            tool.quitDialog.accepted()
            compare(quitCalls, 1)
            tryVerify(() => !tool.isRecording, 10000)
        }
    }
}
