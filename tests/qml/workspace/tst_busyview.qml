import QtQuick
import QtTest
import Mirvale

// The busy overlay: the first open wins, the callback runs once after the end animation, and
// the overlay works without a workspace.
Item {
    id: _root

    width: 1280
    height: 720

    SignalSpy {
        id: _closed
        target: MVLBusyView
        signalName: "closed"
    }

    TestCase {
        name: "BusyView"
        when: windowShown

        function init() {
            Mirvale.workspace = _root
            _closed.clear()
        }

        function cleanup() {
            if (MVLBusyView.visible) {
                MVLBusyView.close()
                tryCompare(MVLBusyView, "visible", false, 5000)
            }
            Mirvale.workspace = null
        }

        function test_coversTheWorkspace() {
            MVLBusyView.open()
            verify(MVLBusyView.visible)
            compare(MVLBusyView.parent, _root)
            compare(MVLBusyView.width, _root.width)
            compare(MVLBusyView.height, _root.height)
            compare(MVLBusyView.message, "Waiting...")
            compare(MVLBusyView.style, MVLBusyView.Style.Normal)
        }

        function test_secondOpenKeepsTheFirst() {
            const calls = []
            MVLBusyView.open(MVLBusyView.Style.Bar, "Reading", () => calls.push("first"))
            MVLBusyView.open(MVLBusyView.Style.Normal, "Saving", () => calls.push("second"))
            compare(MVLBusyView.message, "Reading")
            compare(MVLBusyView.style, MVLBusyView.Style.Bar)
            MVLBusyView.close()
            // Still up while the end animation plays.
            verify(MVLBusyView.visible)
            _closed.wait(5000)
            verify(!MVLBusyView.visible)
            compare(calls, ["first"])
            // The callback was cleared: a later close does not run it again.
            MVLBusyView.close()
            compare(calls, ["first"])
        }

        function test_resumeReplacesTheCallback() {
            const calls = []
            MVLBusyView.open(MVLBusyView.Style.Normal, "", () => calls.push("open"))
            MVLBusyView.resume(() => calls.push("resume"))
            _closed.wait(5000)
            compare(calls, ["resume"])
        }

        // A caller that waits for the overlay to go must not wait for ever when it never came.
        function test_resumeWhenClosedRunsAtOnce() {
            let called = 0
            MVLBusyView.resume(() => called++)
            compare(called, 1)
        }

        function test_withoutWorkspace() {
            Mirvale.workspace = null
            let called = 0
            MVLBusyView.open(MVLBusyView.Style.Normal, "Waiting", () => called++)
            compare(MVLBusyView.parent, null)
            MVLBusyView.close()
            tryCompare(MVLBusyView, "visible", false, 5000)
            compare(called, 1)
            MVLInfoView.visible = true
            compare(MVLInfoView.parent, null)
            MVLInfoView.visible = false
        }

        function test_infoViewCoversTheWorkspace() {
            MVLInfoView.visible = true
            compare(MVLInfoView.parent, _root)
            compare(MVLInfoView.width, _root.width)
            MVLInfoView.visible = false
        }
    }
}
