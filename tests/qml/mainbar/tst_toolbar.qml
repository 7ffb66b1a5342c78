import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// The main toolbar in the real editor (registry, canvas, pops), pressed with the mouse: what a
// press does while the image editor is open, the Pen button with its pop open, one pop at a
// time and no drawing point while one shows, the page buttons and the paste bar.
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

    // A second toolbar on the same editor, made by a test while its pops do not exist yet.
    Component {
        id: _freshToolBar

        MVLToolBar {
            editor: _editor
            x: 16
            width: root.width - 32
            height: 80
            y: root.height - height - 16
        }
    }

    TestCase {
        id: _test

        name: "MainToolBar"
        when: windowShown

        readonly property var editor: _editor
        readonly property var toolBar: _editor.toolBar

        function initTestCase() {
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            Mirvale.selection = _editor.selection
            tryVerify(() => _editor.canvas.pageModel !== null, 5000, "no page")
        }

        function init() {
            toolBar.closeAllPop()
            tryVerify(() => !toolBar.isBarOpened, 2000, "a pop stayed open")
            _editor.mode = MVLStyle.penMode
        }

        function cleanup() {
            Mirvale.isPresentationMode = false
            _editor.finishEditing(false)
            _editor.resetScene()
            tryVerify(() => _editor.canvas.pageModel !== null)
        }

        function button(name) {
            const found = findChild(toolBar, name)
            verify(found, name)
            return found
        }

        function press(name) {
            const target = button(name)
            tryVerify(() => target.visible && target.enabled, 2000, name + " cannot be pressed")
            mousePress(target, target.width / 2, target.height / 2)
            mouseRelease(target, target.width / 2, target.height / 2)
        }

        // A press on each bar while the image editor is open only confirms the image edit.
        function test_pressWhileImageEditorOpenOnlyConfirms_data() {
            return [
                { tag: "main bar: Pen", button: "penButton",
                  untouched: () => !toolBar.penPop.visible && _editor.mode === MVLStyle.selectMode },
                { tag: "main bar: Insert objects", button: "insertButton",
                  untouched: () => !toolBar.insertPop.visible },
                { tag: "left bar: Menu", button: "menuButton", untouched: () => !toolBar.menuBar.visible },
                { tag: "left bar: Save", button: "saveButton", untouched: () => toolBar.pendingSave === null },
                { tag: "right bar: page indicator", button: "pageIndicator",
                  untouched: () => !toolBar.thumbnailView.visible },
                { tag: "right bar: Add a new page", button: "addPageButton",
                  untouched: () => _editor.pageCount === 1 }
            ]
        }

        function test_pressWhileImageEditorOpenOnlyConfirms(data) {
            const image = _editor.insertImage(pictureUrl, {})
            verify(image)
            tryVerify(() => image.isContentValid, 5000, "the picture was not copied")
            _editor.mode = MVLStyle.selectMode
            _editor.imageEditor.openFor(image)
            tryVerify(() => _editor.imageEditor.isOpened, 2000, "the image editor did not open")

            press(data.button)
            // Confirming crops the picture in the background, then closes the editor.
            tryVerify(() => !_editor.imageEditor.isOpened, 3000, "the image edit was not confirmed")
            wait(300)
            verify(data.untouched(), "the button acted")
        }

        // Pen pressed with its pop open closes the pop, yet sets the pop's pen type as the mode.
        function test_penWithItsPopOpen_data() {
            return [
                { tag: "pen", penMode: MVLStyle.penMode },
                { tag: "highlighter", penMode: MVLStyle.highlightMode }
            ]
        }

        function test_penWithItsPopOpen(data) {
            press("penButton")
            tryVerify(() => toolBar.penPop.isOpen && toolBar.penPop.visible)
            toolBar.penPop.currentPenMode = data.penMode
            // Another mode was chosen meanwhile (a shortcut, the toolbox).
            _editor.mode = MVLStyle.selectMode

            press("penButton")
            compare(_editor.mode, data.penMode)
            tryVerify(() => !toolBar.penPop.visible, 2000, "the pen pop stayed open")
            compare(_editor.canvas.mode, MVLCanvasView.ModePolyline)
            toolBar.penPop.currentPenMode = MVLStyle.penMode
        }

        // Opening a pop closes the one that was open; while one shows the canvas draws no point
        // for the tap that closes it.
        function test_onePopAtATime() {
            compare(_editor.canvas.isDrawingPointEnabled, true)
            press("penButton")
            tryVerify(() => toolBar.penPop.isOpen)
            compare(toolBar.isBarOpened, true)
            compare(_editor.canvas.isDrawingPointEnabled, false)

            press("eraserButton")
            tryVerify(() => toolBar.eraserPop.isOpen)
            tryVerify(() => !toolBar.penPop.visible)
            press("insertButton")
            tryVerify(() => toolBar.insertPop.isOpen)
            tryVerify(() => !toolBar.eraserPop.visible)
            press("menuButton")
            tryVerify(() => toolBar.menuBar.visible)
            tryVerify(() => !toolBar.insertPop.visible)
            press("pageIndicator")
            tryVerify(() => toolBar.thumbnailView.visible)
            verify(!toolBar.menuBar.visible)

            toolBar.closeAllPop()
            tryVerify(() => !toolBar.isBarOpened)
            compare(_editor.canvas.isDrawingPointEnabled, true)
        }

        // The pops that are made on first use open on the first press, above their button, and
        // work on the toolbar's editor. Nothing runs the event loop between making the toolbar
        // and the press, so no pop exists before it.
        function test_popsMadeOnFirstPressOpenAtTheirButton_data() {
            return [
                { tag: "insert", button: "insertButton", pop: bar => bar.insertPop },
                { tag: "import", button: "importButton", pop: bar => bar.importPop },
                { tag: "toolbox", button: "toolboxButton", pop: bar => bar.toolsPop },
                { tag: "background", button: "backgroundButton", pop: bar => bar.bgColorPop },
                { tag: "pages", button: "pageIndicator", pop: bar => bar.thumbnailView }
            ]
        }

        function test_popsMadeOnFirstPressOpenAtTheirButton(data) {
            const bar = createTemporaryObject(_freshToolBar, root)
            verify(bar)
            compare(data.pop(bar), null, "made before its first use")
            const target = findChild(bar, data.button)
            verify(target.visible && target.enabled, data.button)
            mouseClick(target)
            const pop = data.pop(bar)
            verify(pop, "not made by the press")
            tryVerify(() => pop.visible && pop.isOpen && pop.scale === 1, 3000, "did not open")
            compare(pop.editor, _editor)
            compare(pop.parent, bar)
            verify(bar.isBarOpened)
            // Above the bars, over the pressed button's span.
            const place = pop.mapToItem(root, 0, 0)
            const under = target.mapToItem(root, 0, 0)
            verify(place.y + pop.height <= under.y, "not above its button")
            verify(place.x < under.x + target.width && place.x + pop.width > under.x,
                   "not over its button")
            bar.closeAllPop()
            tryVerify(() => !pop.visible)
        }

        // The menu's export pop opens wholly inside the window and above the toolbar, down to
        // its last entry.
        function test_exportPopFitsAboveTheToolbar() {
            press("menuButton")
            const menu = toolBar.menuBar
            tryVerify(() => menu.visible)
            const exportButton = findChild(menu, "exportButton")
            verify(exportButton)
            mouseClick(exportButton)
            const pop = menu.exportPop
            tryVerify(() => pop.opened)
            const barTop = button("leftBar").mapToItem(root, 0, 0).y
            const shown = ["qrcode", "mail", "image", "pdf", "iwb", "mirvale"]
                .map(type => findChild(pop, "export_" + type)).filter(entry => entry && entry.visible)
            verify(shown.length >= 5)
            for (const entry of shown) {
                const place = entry.mapToItem(root, 0, 0)
                verify(place.y >= 0, entry.objectName + " above the window: " + place.y)
                verify(place.y + entry.height <= barTop,
                       entry.objectName + " over the toolbar: " + (place.y + entry.height) + " > " + barTop)
            }
            mouseClick(exportButton)
            tryVerify(() => !pop.opened)
        }

        // The last page shows Add a new page in Next page's place.
        function test_nextOrAddPage() {
            compare(_editor.pageCount, 1)
            verify(button("addPageButton").visible)
            verify(!button("nextPageButton").visible)

            press("addPageButton")
            compare(_editor.pageCount, 2)
            compare(_editor.pageIndex, 1)
            verify(button("addPageButton").visible)
            verify(!button("nextPageButton").visible)
            compare(findChild(toolBar, "pageIndicator").contentItem.text, "2/2")

            press("previousPageButton")
            compare(_editor.pageIndex, 0)
            verify(button("nextPageButton").visible)
            verify(!button("addPageButton").visible)
            verify(!button("previousPageButton").enabled)

            press("nextPageButton")
            compare(_editor.pageIndex, 1)
            compare(_editor.commandStack.undoTitle, "Change page")
        }

        // The paste bar of each toolbar has no width while nothing can be pasted, and shows for
        // items copied on the canvas and for text on the system clipboard alike.
        function test_pasteBar_data() {
            const bars = [
                { name: "main toolbar", presentation: false, bar: "pasteBar", button: "pasteButton" },
                { name: "presentation bar", presentation: true, bar: "presentationPasteBar",
                  button: "presentationPasteButton" }
            ]
            const rows = []
            for (const bar of bars) {
                rows.push(Object.assign({ tag: bar.name + ": copied items", copy: "items", added: 1 }, bar))
                rows.push(Object.assign({ tag: bar.name + ": system clipboard text", copy: "text", added: 1 }, bar))
            }
            return rows
        }

        function test_pasteBar(data) {
            _editor.canvas.clearClipboardItems()
            MVLContext.clearClipboard()
            Mirvale.isPresentationMode = data.presentation
            const owner = data.presentation ? _editor.presentationToolbar : toolBar
            tryVerify(() => findChild(owner, data.bar) !== null, 3000, data.bar + " is missing")
            const bar = findChild(owner, data.bar)
            tryCompare(bar, "width", 0)
            verify(!bar.visible)

            if (data.copy === "items") {
                const rect = _editor.canvas.insertRect(Qt.rect(200, 200, 100, 100), {})
                verify(rect)
                _editor.canvas.trySelectItems([rect])
                _editor.copySelectedItemsToClipboard()
                _editor.canvas.tryDeselectAll()
            } else {
                MVLContext.setClipboardText("pasted words")
            }
            tryVerify(() => bar.visible && bar.width > 0, 3000, "the paste bar stayed empty")
            fuzzyCompare(bar.width, 1.333 * 60 * MVLStyle.uiScaleFactor, 0.01)
            const before = _editor.canvas.pageModel.items.count
            const target = findChild(owner, data.button)
            verify(target, data.button)
            tryVerify(() => target.visible && target.enabled, 2000, data.button + " cannot be pressed")
            mouseClick(target, target.width / 2, target.height / 2)
            tryCompare(_editor.canvas.pageModel.items, "count", before + data.added)
        }
    }
}
