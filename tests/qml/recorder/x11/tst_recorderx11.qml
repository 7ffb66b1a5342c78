import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools

// The recorder widget driving Debian's ffmpeg on the suite's X server: two seconds of moving bars
// recorded from the widgets view, stopped with the widget's stop button and saved through the
// save dialog make a Matroska file with one H.264 video stream of the screen's size (even sizes,
// as the encoder needs them).
Item {
    id: _root

    width: 1280
    height: 720

    Rectangle {
        id: _bar

        width: 80
        height: _root.height
        color: "#2040e0"
        NumberAnimation on x {
            from: 0
            to: _root.width - 80
            duration: 1000
            loops: Animation.Infinite
        }
    }

    MVLWidgetsView {
        id: _widgets

        anchors.fill: parent
        editor: null
    }

    TestCase {
        name: "RecorderX11"
        when: windowShown

        function test_recordAndSaveThroughTheWidget() {
            const tool = _widgets.screenRecorder
            verify(tool.isAvailable)
            tool.audioInput = "audio-not-assigned"
            tool.type = 0
            verify(_widgets.openScreenRecorder())
            tryVerify(() => tool.isRecording && !tool.isBusy, 15000, "ffmpeg reports that it captures")
            // At least two seconds in: a busy machine can step the clock past any one second.
            tryVerify(() => tool.recorderInformation >= "00:00:02", 10000, tool.recorderInformation)
            mouseClick(findChild(tool, "recorderStopButton"))
            tryVerify(() => !tool.isRecording, 15000)

            const target = testFiles.url("recording.mkv")
            verify(testFiles.answerFileDialog(target))
            tryVerify(() => !tool.recorder.hasVideo(), 30000, "the work file goes once it is saved")
            verify(!tool.messageDialog.opened, tool.messageDialog.contentText)
            const streams = testFiles.probeStreams(target)
            compare(streams.length, 1)
            compare(streams[0].codec_type, "video")
            compare(streams[0].codec_name, "h264")
            const screen = Screen.width * Screen.devicePixelRatio
            compare(streams[0].width, screen - screen % 2)
            const screenHeight = Screen.height * Screen.devicePixelRatio
            compare(streams[0].height, screenHeight - screenHeight % 2)
        }
    }
}
