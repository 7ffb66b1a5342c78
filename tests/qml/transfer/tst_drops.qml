import QtQuick
import QtTest
import Mirvale

// Drops on the canvas: local image files are inserted at once, image addresses are fetched
// from the loopback server one after another and each inserted once it has arrived, text
// becomes a text item; anything else is refused without a request.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        TransferEditor {}
    }

    TestCase {
        id: _test

        name: "Drops"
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
            probe.clearRequests()
        }

        function drop(x, y, urls, text) {
            return editor.dropOnCanvas({ "x": x, "y": y, "hasUrls": urls.length > 0, "urls": urls,
                                         "hasText": text !== "", "text": text })
        }

        function pagePoint(x, y) {
            return editor.canvas.pageContentLayer().mapFromItem(editor.canvas, x, y)
        }

        function comparePoint(actual, expected) {
            fuzzyCompare(actual.x, expected.x, 0.5)
            fuzzyCompare(actual.y, expected.y, 0.5)
        }

        // Colours of lossy files: each channel within a small distance.
        function compareColor(actual, expected) {
            for (let i = 1; i < 7; i += 2) {
                const a = parseInt(actual.substr(i, 2), 16)
                const e = parseInt(expected.substr(i, 2), 16)
                verify(Math.abs(a - e) <= 8, actual + " is not " + expected)
            }
        }

        function compareImageFile(url, width, height, color) {
            const info = probe.imageInfo(url, width / 2, height / 2)
            verify(info.exists, url + " is a readable image")
            compare(info.width, width)
            compare(info.height, height)
            compareColor(info.color, color)
        }

        function waitForInsertions(count) {
            tryVerify(function() { return editor.callsOf("insertImage").length >= count }, 10000)
            tryCompare(editor.transfer, "isLoadingDrop", false)
            compare(editor.transfer.pendingDropCount, 0)
            compare(editor.callsOf("insertImage").length, count)
        }

        function test_remoteImagesAreInsertedInOrderEachOnceLoaded() {
            verify(drop(500, 300, [probe.url("/red.png"), probe.url("/blue.jpg")], ""))
            compare(editor.mode, MVLStyle.selectMode)
            compare(editor.closedPops, 1)
            // Nothing is inserted before its picture has arrived.
            compare(editor.callsOf("insertImage").length, 0)

            waitForInsertions(2)
            const calls = editor.callsOf("insertImage")
            compareImageFile(calls[0].url, 40, 30, "#ff0000")
            compareImageFile(calls[1].url, 24, 16, "#0000ff")
            // One after another: the second address was asked for only after the first was in.
            compare(calls[0].requests, 1)
            compare(calls[1].requests, 2)
            comparePoint(calls[0].props.hint_position, pagePoint(500, 300))
            comparePoint(calls[1].props.hint_position, pagePoint(500, 300))
            verify(/\/drop_[0-9a-f]{32}\.png$/.test(calls[0].url), calls[0].url)
            verify(/\/drop_[0-9a-f]{32}\.jpg$/.test(calls[1].url), calls[1].url)
            verify(calls[0].url.startsWith(String(MVLContext.tempFolder)), calls[0].url)
            compareNoWarnings()
        }

        function test_failedImageIsSkipped_data() {
            return [
                { tag: "not found", path: "/missing.png" },
                { tag: "not a picture", path: "/garbage.png" },
            ]
        }

        function test_failedImageIsSkipped(data) {
            verify(drop(300, 200, [probe.url(data.path), probe.url("/red.png")], ""))
            waitForInsertions(1)
            compare(probe.requestCount(data.path), 1)
            compareImageFile(editor.callsOf("insertImage")[0].url, 40, 30, "#ff0000")
        }

        function test_unansweredImageGivesWayToTheNext() {
            editor.transfer.dropTimeout = 300
            verify(drop(300, 200, [probe.url("/hang.png"), probe.url("/red.png")], ""))
            waitForInsertions(1)
            compare(probe.requestCount("/hang.png"), 1)
            compareImageFile(editor.callsOf("insertImage")[0].url, 40, 30, "#ff0000")
        }

        // Local files go in at once, and the addresses of the same drop are fetched right after.
        function test_mixedDropInsertsLocalFilesThenFetches() {
            const local = probe.writeImage("local.png", 12, 10, "#ffff00")
            verify(drop(640, 360, [probe.url("/red.png"), local], ""))
            compare(editor.calls.length, 1)
            compare(editor.calls[0].fn, "insertImages")
            compare(editor.calls[0].files, [String(local)])
            verify(editor.calls[0].templateList === null)
            comparePoint(editor.calls[0].position, pagePoint(640, 360))

            waitForInsertions(1)
            compare(editor.calls.length, 2)
            compare(editor.calls[1].fn, "insertImage")
            compareImageFile(editor.calls[1].url, 40, 30, "#ff0000")
            compareNoWarnings()
        }

        // Two drops while the first is still loading: one queue, in drop order, each at its point.
        function test_secondDropQueuesBehindTheFirst() {
            verify(drop(100, 100, [probe.url("/red.png")], ""))
            verify(drop(900, 500, [probe.url("/blue.jpg")], ""))
            waitForInsertions(2)
            const calls = editor.callsOf("insertImage")
            comparePoint(calls[0].props.hint_position, pagePoint(100, 100))
            comparePoint(calls[1].props.hint_position, pagePoint(900, 500))
            verify(calls[0].url !== calls[1].url)
            compareNoWarnings()
        }

        function test_textDropBecomesTextAtTheDropPoint() {
            verify(drop(400, 250, [], "hello board"))
            const texts = editor.callsOf("insertText")
            compare(texts.length, 1)
            compare(texts[0].text, "hello board")
            comparePoint(texts[0].props.hint_position, pagePoint(400, 250))
            compare(editor.mode, MVLStyle.selectMode)
            compare(editor.closedPops, 1)
            compareNoWarnings()
        }

        // The saved file is named from the time, never from the address, whatever it holds.
        function test_savedNameIgnoresTheAddressText() {
            const address = String(probe.url("/red.png")) + "?name=../../evil.sh"
            verify(drop(300, 300, [address], ""))
            waitForInsertions(1)
            const url = editor.callsOf("insertImage")[0].url
            verify(/\/drop_[0-9a-f]{32}\.png$/.test(url), url)
            verify(url.startsWith(String(MVLContext.tempFolder)), url)
        }

        function test_refusedDrop_data() {
            return [
                { tag: "ftp", urls: ["ftp://127.0.0.1/red.png"] },
                { tag: "not an image", urls: [String(probe.url("/page.html"))] },
                { tag: "image name only in the query", urls: [String(probe.url("/fetch.php")) + "?file=red.png"] },
                { tag: "missing local file", urls: ["file:///nonexistent/folder/red.png"] },
                { tag: "data address", urls: ["data:image/png;base64,iVBORw0KGgo="] },
                { tag: "script", urls: ["javascript:void(0)//red.png"] },
                { tag: "empty text", urls: [] },
            ]
        }

        function test_refusedDrop(data) {
            editor.mode = MVLStyle.penMode
            verify(!drop(300, 300, data.urls, ""))
            wait(200)
            compare(editor.calls.length, 0)
            compare(editor.mode, MVLStyle.penMode)
            compare(editor.closedPops, 0)
            compare(probe.allRequestCount(), 0)
            compare(editor.transfer.pendingDropCount, 0)
        }

        // A drag from another program, delivered by the window system to the window.
        function test_realDragAndDrop() {
            const local = probe.writeImage("dragged.png", 8, 6, "#00ffff")
            verify(probe.dragAndDrop(editor.canvas, 600, 320, [probe.url("/blue.jpg"), local], ""))
            compare(editor.callsOf("insertImages").length, 1)
            compare(editor.callsOf("insertImages")[0].files, [String(local)])
            comparePoint(editor.callsOf("insertImages")[0].position, pagePoint(600, 320))
            waitForInsertions(1)
            compareImageFile(editor.callsOf("insertImage")[0].url, 24, 16, "#0000ff")
            comparePoint(editor.callsOf("insertImage")[0].props.hint_position, pagePoint(600, 320))

            verify(probe.dragAndDrop(editor.canvas, 200, 150, [], "dragged words"))
            compare(editor.callsOf("insertText").length, 1)
            compare(editor.callsOf("insertText")[0].text, "dragged words")
            comparePoint(editor.callsOf("insertText")[0].props.hint_position, pagePoint(200, 150))
            compareNoWarnings()
        }
    }
}
