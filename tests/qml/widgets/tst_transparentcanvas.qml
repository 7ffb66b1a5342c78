import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import Mirvale.Views

// The see-through sheet in the real widgets view: its size and place at opening, the resize and
// drag handles within the canvas, and its own ink, which a close takes away.
Item {
    id: _root

    width: 1920
    height: 1080

    // The program's item registry, which the sheet makes its scene with.
    MirvaleModule {
        id: _registry
    }

    Component {
        id: _viewComponent

        MVLWidgetsView {
            width: _root.width
            height: _root.height
            editor: null
        }
    }

    TestCase {
        id: _test

        name: "TransparentCanvas"
        when: windowShown

        readonly property real unit: MVLStyle.uiScaleFactor
        property var view: null

        function initTestCase() {
            Mirvale.module = _registry
        }

        function openSheet() {
            if (!view)
                view = createTemporaryObject(_viewComponent, _root)
            verify(view)
            verify(view.openTransparentCanvas())
            const sheet = view.transparentCanvas
            tryVerify(() => sheet.canvas !== null && sheet.canvas.pageModel !== null)
            return sheet
        }

        function cleanup() {
            view = null
        }

        function child(sheet, name) {
            const found = findChild(sheet.contentItem, name)
            verify(found, name + " is there")
            return found
        }

        // Presses `item` in its middle and moves the pointer by (dx, dy) in steps. The points are
        // the window's: the item moves with the card while it is dragged.
        function dragBy(item, dx, dy) {
            const start = item.mapToItem(_root, item.width / 2, item.height / 2)
            mousePress(_root, start.x, start.y)
            for (let i = 1; i <= 5; ++i)
                mouseMove(_root, start.x + dx * i / 5, start.y + dy * i / 5)
            mouseRelease(_root, start.x + dx, start.y + dy)
        }

        function drawOn(sheet) {
            const canvas = sheet.canvas
            const y = canvas.height / 3
            mousePress(canvas, canvas.width / 4, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(canvas, canvas.width / 4 + i * canvas.width / 20, y + i * 3)
            mouseRelease(canvas, canvas.width * 3 / 4, y + 30)
        }

        // A click that no earlier click makes a double click of.
        function tap(item) {
            verify(item)
            mouseMove(item, item.width / 2, item.height / 2)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(item)
        }

        function test_opensAtTheStartSizeInTheMiddle() {
            const sheet = openSheet()
            compare(sheet.largeSize, Qt.size(960 * unit, 540 * unit))
            compare(sheet.x, (_root.width - 960 * unit) / 2)
            compare(sheet.y, (_root.height - 540 * unit) / 2)
            // A sheet moved and resized opens again at the start size, in the middle.
            dragBy(child(sheet, "sheetScaleButton"), 200, 100)
            dragBy(child(sheet, "sheetDragButton"), -150, -80)
            verify(sheet.largeSize.width > 960 * unit)
            sheet.close()
            openSheet()
            compare(sheet.largeSize, Qt.size(960 * unit, 540 * unit))
            compare(Qt.point(sheet.x, sheet.y),
                    Qt.point((_root.width - 960 * unit) / 2, (_root.height - 540 * unit) / 2))
        }

        // Moving left or up only shrinks, down to 600 x 350 pixels; moving right or down only
        // grows, up to the canvas's edges.
        function test_resize_data() {
            const bounds = Qt.rect(0, 0, 1920, 1080)
            return [
                { tag: "smaller", press: Qt.size(960, 540), dx: -100, dy: -40, pos: Qt.point(100, 100),
                  size: Qt.size(860, 500) },
                { tag: "not below the minimum", press: Qt.size(960, 540), dx: -900, dy: -900,
                  pos: Qt.point(100, 100), size: Qt.size(600, 350) },
                { tag: "larger", press: Qt.size(960, 540), dx: 100, dy: 60, pos: Qt.point(100, 100),
                  size: Qt.size(1060, 600) },
                { tag: "not past the canvas", press: Qt.size(960, 540), dx: 2000, dy: 2000,
                  pos: Qt.point(100, 100), size: Qt.size(1820, 980) },
                { tag: "growing never shrinks a card past the edge", press: Qt.size(1900, 1000), dx: 10,
                  dy: 10, pos: Qt.point(100, 200), size: Qt.size(1900, 1000) },
                { tag: "shrinking never grows a card under the minimum", press: Qt.size(500, 300), dx: -10,
                  dy: -10, pos: Qt.point(0, 0), size: Qt.size(500, 300) },
            ]
        }

        function test_resize(data) {
            const sheet = openSheet()
            compare(sheet.resizedSize(data.press, data.dx, data.dy, data.pos, Qt.rect(0, 0, 1920, 1080)),
                    data.size)
        }

        // Through the handle itself: the sheet cannot be made smaller than 600 x 350 pixels.
        function test_handleStopsAtTheMinimum() {
            const sheet = openSheet()
            // Above the minimum first, whatever the interface's scale made of the start size.
            dragBy(child(sheet, "sheetScaleButton"), 2000, 2000)
            verify(sheet.largeSize.width > 600 && sheet.largeSize.height > 350)
            compare(sheet.x + sheet.width, _root.width, "the right edge stops at the canvas's")
            compare(sheet.y + sheet.height, _root.height, "the bottom edge stops at the canvas's")
            dragBy(child(sheet, "sheetScaleButton"), -2000, -2000)
            compare(sheet.largeSize, Qt.size(600, 350))
            compare(Qt.size(sheet.width, sheet.height), Qt.size(600, 350))
        }

        // The grip moves the card, but not out of the canvas.
        function test_dragStaysInTheCanvas() {
            const sheet = openSheet()
            const start = Qt.point(sheet.x, sheet.y)
            dragBy(child(sheet, "sheetDragButton"), 50, 30)
            compare(Qt.point(sheet.x, sheet.y), Qt.point(start.x + 50, start.y + 30))
            dragBy(child(sheet, "sheetDragButton"), -5000, -5000)
            compare(Qt.point(sheet.x, sheet.y), Qt.point(0, 0))
        }

        // The sheet's ink stays while it is a pill, and a close takes it away and gives the bar its
        // first pen back.
        function test_closeClearsInkAndBar() {
            let sheet = openSheet()
            const bar = sheet.toolbar
            tap(findChild(bar, "paneColor1"))
            tap(findChild(bar, "panePenButton"))
            tap(findChild(bar, "paneWidth2"))
            drawOn(sheet)
            tryCompare(sheet.canvas.pageModel.items, "count", 1)
            verify(!bar.penPop.visible, "drawing closes the pen's pop-up")
            tap(findChild(bar, "paneEraserButton"))
            tap(findChild(bar, "paneStrikethroughEraser"))
            compare(sheet.canvas.mode, MVLCanvasView.ModeDeathray)
            sheet.switchToSmallView()
            sheet.switchToLargeView()
            compare(sheet.canvas.pageModel.items.count, 1, "minimising keeps the ink")
            sheet.close()
            sheet = openSheet()
            compare(sheet.canvas.pageModel.items.count, 0)
            compare(sheet.canvas.mode, MVLCanvasView.ModePolyline)
            verify(Qt.colorEqual(sheet.canvas.lineColor, "#000000"))
            compare(sheet.canvas.lineWidth, MVLStyle.widthArray[0])
            compare(sheet.toolbar.lastEraserMode, MVLCanvasView.ModeEraser)
        }

        // The sheet is see-through: its page and face let the board show.
        function test_seeThrough() {
            const sheet = openSheet()
            compare(sheet.canvas.pageModel.backgroundColor.a, 0)
            compare(sheet.defaultBackgroundColor.a, 0x26 / 255)
        }
    }
}
