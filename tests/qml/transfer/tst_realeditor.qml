import QtQuick
import QtTest
import Mirvale

// The transfer flows through the real editor, as the window uses them: what is dropped, pasted
// or photographed ends up as items of the page, each insertion undoable.
Item {
    id: _root

    width: 1280
    height: 720

    MirvaleModule {
        id: _module
    }

    Component {
        id: _editorComponent

        MVLEditor {
            anchors.fill: parent
            module: _module
        }
    }

    Component {
        id: _viewComponent

        Rectangle {
            color: "#ff00ff"
        }
    }

    TestCase {
        id: _test

        name: "RealEditor"
        when: windowShown

        property var editor: null

        function init() {
            probe.clearClipboard()
            editor = createTemporaryObject(_editorComponent, _root)
            Mirvale.module = _module
            Mirvale.editor = editor
            Mirvale.canvas = editor.canvas
            Mirvale.selection = editor.selection
            tryVerify(function() { return editor.canvas.pageModel !== null })
            waitForRendering(editor)
            probe.clearRequests()
        }

        function cleanup() {
            Mirvale.editor = null
            Mirvale.canvas = null
            Mirvale.selection = null
        }

        function page() {
            return editor.canvas.pageModel
        }

        // A drag from another program onto the editor's canvas: the local file and the fetched
        // picture both become valid image items of the page, at the drop point.
        function test_dragAndDropOntoTheEditor() {
            const local = probe.writeImage("editor-local.png", 40, 40, "#ffff00")
            editor.mode = MVLStyle.penMode
            verify(probe.dragAndDrop(editor.canvas, 640, 360, [local, probe.url("/red.png")], ""))
            compare(editor.mode, MVLStyle.selectMode)
            tryVerify(function() { return page().items.count === 2 }, 10000)
            tryVerify(function() {
                for (let i = 0; i < 2; ++i) {
                    if (!page().items.get(i).isContentValid)
                        return false
                }
                return true
            }, 10000)
            compare(probe.requestCount("/red.png"), 1)
            const centre = editor.canvas.pageContentLayer().mapFromItem(editor.canvas, 640, 360)
            for (let i = 0; i < 2; ++i) {
                const item = page().items.get(i)
                fuzzyCompare(item.x + item.width / 2, centre.x, 1)
                fuzzyCompare(item.y + item.height / 2, centre.y, 1)
            }
            verify(editor.commandStack.canUndo)
        }

        // Copied items come back as items; the clipboard got their picture meanwhile.
        function test_copyAndPasteThroughTheEditor() {
            const rect = editor.canvas.insertRect(Qt.rect(300, 200, 120, 90),
                                                  { "fillColor": "#00ff00", "lineColor": "#00ff00", "lineWidth": 2 })
            editor.canvas.trySelectItems([rect])
            tryCompare(editor.selection, "count", 1)
            waitForRendering(editor)
            editor.copySelectedItemsToClipboard()
            tryVerify(function() { return probe.clipboardImage().width > 0 }, 5000)
            compare(probe.clipboardImage(60, 45).color, "#00ff00")
            tryCompare(findChild(editor.transfer, "imageClip"), "visible", false)

            editor.mode = MVLStyle.penMode
            editor.pasteFromClipboard()
            compare(page().items.count, 2)
            compare(editor.mode, MVLStyle.selectMode)
            editor.undo()
            compare(page().items.count, 1)
        }

        // A picture of a view goes onto the page beside it.
        function test_snapshotThroughTheEditor() {
            const view = createTemporaryObject(_viewComponent, _root,
                                               { "x": 100, "y": 200, "width": 160, "height": 90 })
            waitForRendering(view)
            verify(editor.takeItemSnapshot(view))
            tryVerify(function() { return page().items.count === 1 && page().items.get(0).isContentValid }, 10000)
            const item = page().items.get(0)
            const at = editor.canvas.pageContentLayer().mapFromItem(_root, 260, 200)
            fuzzyCompare(item.x, at.x, 1)
            fuzzyCompare(item.y, at.y, 1)
        }
    }
}
