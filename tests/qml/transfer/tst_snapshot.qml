import QtQuick
import QtTest
import Mirvale

// Pictures of views (a camera, a video) inserted beside them on the page: where they go, how
// large, what part of the view they keep, and that each gets a file of its own.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        TransferEditor {}
    }

    // A view over the whiteboard, as the camera widget is: one colour, with an optional inner
    // content rectangle of another.
    Component {
        id: _viewComponent

        Rectangle {
            property rect contentRect: Qt.rect(0, 0, width, height)
            property alias innerColor: _inner.color

            color: "#ff00ff"

            Rectangle {
                id: _inner

                x: parent.contentRect.x
                y: parent.contentRect.y
                width: parent.contentRect.width
                height: parent.contentRect.height
                color: parent.color
            }
        }
    }

    // Stands for the keystone corrector the editor owns: it only records how it was set up.
    Component {
        id: _correctorComponent

        Item {
            property url imageUrl
            property var callback: null
            property bool active: false
        }
    }

    TestCase {
        id: _test

        name: "Snapshot"
        when: windowShown

        property var editor: null

        // A flow that provokes no failure runs without a warning (script errors included).
        function compareNoWarnings() {
            compare(qmlWarnings.take(), [])
        }

        function init() {
            qmlWarnings.install()
            editor = createTemporaryObject(_editorComponent, _root)
            tryVerify(function() { return editor.transfer !== null && editor.canvas.pageModel !== null })
            waitForRendering(editor)
            qmlWarnings.take()
        }

        function makeView(x, y, w, h) {
            const view = createTemporaryObject(_viewComponent, _root,
                                               { "x": x, "y": y, "width": w, "height": h })
            waitForRendering(view)
            return view
        }

        // Zooms the page out so that page units and screen pixels differ by more than the
        // letterboxing of the 1920 x 1080 viewport into the window.
        function zoomOut() {
            editor.canvas.pageModel.visibleRect = Qt.rect(0, 0, 2560, 1440)
            tryVerify(function() { return Math.abs(editor.canvas.pageModel.scale - 0.75) < 1e-6 })
            waitForRendering(editor)
        }

        // Page units per screen pixel: the viewport shown in the canvas, then the page's scale.
        function pageUnitsPerPixel() {
            return 1920 / editor.canvas.width / editor.canvas.pageModel.scale
        }

        function pagePoint(x, y) {
            return editor.canvas.pageContentLayer().mapFromItem(_root, x, y)
        }

        function snapshots(count) {
            tryVerify(function() { return editor.callsOf("insertImage").length >= count }, 5000)
            return editor.callsOf("insertImage")
        }

        function test_twoSnapshotsInOneSecondGiveTwoImages() {
            const view = makeView(100, 200, 200, 120)
            verify(editor.transfer.takeItemSnapshot(view))
            verify(editor.transfer.takeItemSnapshot(view))
            const calls = snapshots(2)
            compare(calls.length, 2)
            verify(calls[0].url !== calls[1].url)
            for (let i = 0; i < 2; ++i) {
                verify(/\/snapshot_[0-9]{8}_[0-9]{6}_[0-9a-f]{32}\.png$/.test(calls[i].url), calls[i].url)
                const info = probe.imageInfo(calls[i].url, 100, 60)
                verify(info.exists)
                compare(info.width, 200)
                compare(info.height, 120)
                compare(info.color, "#ff00ff")
            }
            compareNoWarnings()
        }

        // The picture's top-left corner: right of the view, or left of it in the right third of
        // the editor; moved down by the view's height when the view reaches far above the top.
        function test_placement_data() {
            return [
                { tag: "left part", view: Qt.rect(100, 200, 200, 120), at: Qt.point(300, 200) },
                { tag: "right third", view: Qt.rect(1000, 200, 200, 120), at: Qt.point(800, 200) },
                { tag: "far above the top", view: Qt.rect(100, -100, 200, 120), at: Qt.point(300, 20) },
                { tag: "a little above the top", view: Qt.rect(100, -60, 200, 120), at: Qt.point(300, -60) },
                { tag: "right third and far above", view: Qt.rect(1000, -90, 200, 120), at: Qt.point(800, 30) },
            ]
        }

        function test_placement(data) {
            zoomOut()
            const view = makeView(data.view.x, data.view.y, data.view.width, data.view.height)
            verify(editor.transfer.takeItemSnapshot(view))
            const props = snapshots(1)[0].props
            const at = pagePoint(data.at.x, data.at.y)
            fuzzyCompare(props.x, at.x, 0.01)
            fuzzyCompare(props.y, at.y, 0.01)
            // The view's size on the screen, in page units.
            fuzzyCompare(props.width, data.view.width * pageUnitsPerPixel(), 0.01)
            fuzzyCompare(props.height, data.view.height * pageUnitsPerPixel(), 0.01)
            compareNoWarnings()
        }

        // Only the view's content rectangle is kept, centred, and sized on the page as it shows.
        function test_contentRectIsKept() {
            zoomOut()
            const view = makeView(100, 200, 200, 100)
            view.contentRect = Qt.rect(50, 0, 100, 100)
            view.innerColor = "#00ff00"
            waitForRendering(view)
            verify(editor.transfer.takeItemSnapshot(view))
            const call = snapshots(1)[0]
            const info = probe.imageInfo(call.url, 50, 50)
            compare(info.width, 100)
            compare(info.height, 100)
            compare(info.color, "#00ff00")
            compare(probe.imageInfo(call.url, 1, 1).color, "#00ff00")
            fuzzyCompare(call.props.width, 100 * pageUnitsPerPixel(), 0.01)
            fuzzyCompare(call.props.height, 100 * pageUnitsPerPixel(), 0.01)
            compareNoWarnings()
        }

        function test_keystoneWithoutCorrectorTakesPlainPicture() {
            const view = makeView(100, 200, 60, 40)
            verify(editor.transfer.takeItemSnapshot(view, true))
            const info = probe.imageInfo(snapshots(1)[0].url, 30, 20)
            compare(info.width, 60)
            compare(info.color, "#ff00ff")
        }

        // The corrector is laid over the view with its picture; what it hands back is inserted.
        function test_keystoneGoesThroughTheCorrector() {
            const corrector = createTemporaryObject(_correctorComponent, _root)
            editor.transfer.keystoneCorrector = corrector
            const view = makeView(100, 200, 60, 40)
            verify(editor.transfer.takeItemSnapshot(view, true))
            tryCompare(corrector, "active", true)
            compare(Qt.rect(corrector.x, corrector.y, corrector.width, corrector.height),
                    Qt.rect(100, 200, 60, 40))
            verify(String(corrector.imageUrl) !== "")
            compare(editor.callsOf("insertImage").length, 0)

            const straightened = makeView(0, 0, 30, 20)
            straightened.color = "#123456"
            waitForRendering(straightened)
            let handedBack = false
            verify(straightened.grabToImage(function(result) {
                corrector.callback(result)
                handedBack = true
            }))
            tryVerify(function() { return handedBack })
            const call = snapshots(1)[0]
            const info = probe.imageInfo(call.url, 15, 10)
            compare(info.width, 30)
            compare(info.color, "#123456")
            fuzzyCompare(call.props.x, pagePoint(160, 200).x, 0.01)
            compareNoWarnings()
        }

        // A picture the corrector could not straighten is inserted as it was taken.
        function test_keystoneFailureInsertsThePlainPicture() {
            const corrector = createTemporaryObject(_correctorComponent, _root)
            editor.transfer.keystoneCorrector = corrector
            const view = makeView(100, 200, 60, 40)
            verify(editor.transfer.takeItemSnapshot(view, true))
            tryCompare(corrector, "active", true)
            corrector.callback(null)
            const info = probe.imageInfo(snapshots(1)[0].url, 30, 20)
            compare(info.width, 60)
            compare(info.color, "#ff00ff")
            compareNoWarnings()
        }
    }
}
