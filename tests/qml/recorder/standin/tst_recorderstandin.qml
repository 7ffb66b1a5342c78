import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// Recording switched on, but no X11 display to grab: the editor gets the recorder's stand-in, the
// toolbar shows no record button and has no record pops, the stream settings row hides, and
// nothing counts down or starts.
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
        name: "RecorderStandIn"
        when: windowShown

        function initTestCase() {
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            tryVerify(() => _editor.canvas.pageModel !== null, 5000, "no page")
        }

        function test_nothingLeadsToRecording() {
            const widgets = _editor.interactiveViews
            const tool = widgets.screenRecorder
            compare(tool.isAvailable, false)
            compare(tool.recorder.isAvailable, false)
            compare(tool.recorder.audioInput, "audio-not-assigned")
            verify(_editor.toolBar.usingScreenRecorder, "recording is switched on in the environment")
            compare(_editor.toolBar.recordPop, null)
            compare(_editor.toolBar.joinLiveStreamPop, null)
            verify(!findChild(_editor.toolBar, "recordButton").visible)

            compare(widgets.aboutToRecord("Video recording"), false)
            verify(!widgets.countdownView.popup.visible)
            tool.start()
            verify(!tool.isRecording)
            verify(!tool.visible)
        }
    }
}
