import QtQuick
import QtTest
import Mirvale

// Copy and paste between the whiteboard and the system clipboard: a copy leaves a picture of
// the selection for other programs and keeps the items for the whiteboard; a paste takes the
// copied items first, then a picture, then text.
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

        name: "Clipboard"
        when: windowShown

        property var editor: null

        // A flow that provokes no failure runs without a warning (script errors included).
        function compareNoWarnings() {
            compare(qmlWarnings.take(), [])
        }

        function init() {
            qmlWarnings.install()
            probe.clearClipboard()
            editor = createTemporaryObject(_editorComponent, _root)
            tryVerify(function() { return editor.transfer !== null && editor.canvas.pageModel !== null })
            // The page's views exist once the first frame has been laid out.
            waitForRendering(editor)
            qmlWarnings.take()
        }

        function clip() {
            return findChild(editor.transfer, "imageClip")
        }

        // A red and a blue square side by side, selected; the models in that order.
        function selectPair() {
            const canvas = editor.canvas
            const red = canvas.insertRect(Qt.rect(200, 100, 100, 80),
                                          { "fillColor": "#ff0000", "lineColor": "#ff0000", "lineWidth": 2 })
            const blue = canvas.insertRect(Qt.rect(340, 140, 60, 60),
                                           { "fillColor": "#0000ff", "lineColor": "#0000ff", "lineWidth": 2 })
            verify(red !== null && blue !== null)
            canvas.trySelectItems([red, blue])
            tryCompare(editor.selection, "count", 2)
            waitForRendering(editor)
            return [red, blue]
        }

        function copyPair() {
            const pair = selectPair()
            verify(editor.transfer.copySelection())
            tryVerify(function() { return probe.clipboardImage().width > 0 }, 5000,
                      "the copy's picture reaches the clipboard")
            return pair
        }

        function test_copyLeavesPictureOfSelectionAndKeepsItems() {
            const pair = copyPair()
            const bounds = editor.canvas.itemsBoundingRect(pair)
            const picture = probe.clipboardImage()
            compare(picture.width, Math.ceil(bounds.width))
            compare(picture.height, Math.ceil(bounds.height))
            // What is in the picture: each square where it lies within the selection.
            compare(probe.clipboardImage(250 - bounds.x, 140 - bounds.y).color, "#ff0000")
            compare(probe.clipboardImage(370 - bounds.x, 170 - bounds.y).color, "#0000ff")

            // The clip lets go of the page soon after; the copied items stay through the
            // clipboard change the copy itself made.
            tryCompare(clip(), "visible", false)
            verify(clip().sourceItem === null)
            wait(50)
            verify(editor.canvas.hasClipboardItems)

            // A copy made elsewhere replaces what the whiteboard had copied.
            probe.setClipboardText("copied in another program")
            tryCompare(editor.canvas, "hasClipboardItems", false)
            compareNoWarnings()
        }

        function test_copyWithoutSelectionDoesNothing() {
            verify(!editor.transfer.copySelection())
            verify(!editor.canvas.hasClipboardItems)
            verify(!clip().visible)
            wait(100)
            compare(probe.clipboardImage().width, 0)
        }

        function test_paste_data() {
            return [
                { tag: "copied items before the picture", source: "items", expect: "items" },
                { tag: "picture before text", source: "textAndImage", expect: "insertImages" },
                { tag: "text", source: "text", expect: "insertText" },
                { tag: "empty clipboard", source: "empty", expect: "" },
            ]
        }

        function test_paste(data) {
            const page = editor.canvas.pageModel
            if (data.source === "items") {
                copyPair()
                tryCompare(clip(), "visible", false)
            } else if (data.source === "textAndImage") {
                probe.setClipboardTextAndImage("some words", 30, 20, "#00ff00")
            } else if (data.source === "text") {
                probe.setClipboardText("some words")
            }
            const itemsBefore = page.items.count
            editor.mode = MVLStyle.penMode

            compare(editor.transfer.paste(), data.expect !== "")

            const images = editor.callsOf("insertImages")
            const texts = editor.callsOf("insertText")
            compare(images.length, data.expect === "insertImages" ? 1 : 0)
            compare(texts.length, data.expect === "insertText" ? 1 : 0)
            compare(page.items.count, itemsBefore + (data.expect === "items" ? 2 : 0))
            compare(editor.mode, data.expect === "" ? MVLStyle.penMode : MVLStyle.selectMode)
            if (data.expect === "insertImages") {
                compare(images[0].files.length, 1)
                const file = probe.imageInfo(images[0].files[0], 15, 10)
                compare(file.width, 30)
                compare(file.height, 20)
                compare(file.color, "#00ff00")
            }
            if (data.expect === "insertText")
                compare(texts[0].text, "some words")
            compareNoWarnings()
        }
    }
}
