import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The page strip on a real canvas: its pictures against grabs of the pages themselves, pages
// with images, reordering by long press and drag, the page menu and its limits, and the wheel.
Item {
    id: _root
    width: 1400
    height: 900

    NavigationScene {
        id: _scene
        width: 960
        height: 540
    }

    // Counts what reaches the canvas's side of the window.
    MouseArea {
        id: _below
        property int wheels: 0
        property int presses: 0
        anchors.fill: parent
        onWheel: (wheel) => { ++wheels; wheel.accepted = true }
        onPressed: ++presses
    }

    MVLThumbView {
        id: _thumb
        startX: 1000
        endX: 1000
        startY: 60
        endY: 60
        editor: _scene.editor
        canvas: _scene.canvas
    }

    Item {
        id: _room
        property int mode: 4
        property bool isReadOnly: false
        property bool isSuspended: false
    }

    SignalSpy {
        id: _opened
        target: _thumb
        signalName: "opened"
    }

    TestCase {
        name: "ThumbView"
        when: windowShown

        readonly property QtObject scene: _scene.sceneModel

        function init() {
            Mirvale.cloud = null
            _below.wheels = 0
            _below.presses = 0
        }

        function cleanup() {
            Mirvale.cloud = null
            _thumb.close()
            tryCompare(_thumb, "visible", false)
        }

        function open() {
            _opened.clear()
            _thumb.open()
            _opened.wait(3000)
            waitForRendering(_thumb)
        }

        function cellAt(index) {
            const cells = _thumb.grid.contentItem.children
            for (let i = 0; i < cells.length; ++i) {
                if (cells[i].snapshot !== undefined && cells[i].index === index)
                    return cells[i]
            }
            return null
        }

        function findChild(item, name) {
            if (item.objectName === name && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The grab result lives only during its callback: the picture is taken there.
        function grab(item) {
            let image = null
            verify(item.grabToImage(function(result) { image = result.image }))
            tryVerify(() => image !== null, 5000, "grabbed")
            return image
        }

        // The picture of a cell once its snapshot was taken.
        function cellPicture(index) {
            const cell = cellAt(index)
            verify(cell, "cell " + index)
            tryVerify(() => cell.snapshot.refreshCount > 0, 3000, "picture taken")
            waitForRendering(_thumb)
            return { cell: cell, image: grab(cell.snapshot), shows: cell.snapshot.sourceRect }
        }

        function canvasPicture(index) {
            _scene.canvas.pageIndex = index
            waitForRendering(_scene.canvas)
            const image = grab(_scene.canvas)
            _scene.canvas.pageIndex = 0
            return image
        }

        function drawThreePages() {
            _scene.makePages(3)
            const ink = { fillColor: "#202020", lineColor: "#202020", lineWidth: 24 }
            _scene.onPage(0, (c) => c.insertRect(Qt.rect(120, 120, 600, 840), ink))
            _scene.onPage(1, (c) => c.insertOval(Qt.rect(660, 240, 600, 600), ink))
            _scene.onPage(2, (c) => {
                c.insertRect(Qt.rect(1200, 100, 600, 300), ink)
                c.insertRect(Qt.rect(200, 700, 1500, 280), ink)
            })
        }

        function test_cellsMatchTheirPages() {
            drawThreePages()
            open()
            const viewport = Qt.rect(0, 0, 1920, 1080)
            const canvases = [canvasPicture(0), canvasPicture(1), canvasPicture(2)]
            for (let i = 0; i < 3; ++i) {
                const cell = cellPicture(i)
                for (let j = 0; j < 3; ++j) {
                    const d = pixels.blockDifference(cell.image, cell.shows, canvases[j], viewport,
                                                     viewport, 16, 9)
                    verify(d >= 0, "comparable pictures")
                    if (i === j)
                        verify(d < 28, "cell " + i + " matches its page: " + d)
                    else
                        verify(d > 60, "cell " + i + " differs from page " + j + ": " + d)
                }
            }
        }

        // A picture just inserted on the shown page is still loading when the strip opens: its
        // cell waits before it takes the page's picture.
        function test_pageWithImageShowsItAfterItsLateRefresh() {
            _scene.makePages(2)
            _scene.canvas.pageIndex = 1
            verify(_scene.canvas.insertImage(fixtures.redImage,
                                             { x: 760, y: 390, width: 400, height: 300 }))
            open()
            const cell = cellAt(1)
            verify(cell)
            tryVerify(() => cell.snapshot.refreshCount > 0, 8000)
            waitForRendering(_thumb)
            const picture = grab(cell.snapshot)
            // The image's place in the cell.
            const s = cell.snapshot.sourceRect
            const k = cell.snapshot.width / s.width
            const area = Qt.rect((800 - s.x) * k, (430 - s.y) * k, 320 * k, 220 * k)
            const share = pixels.colorShare(picture, area, Qt.rgba(230 / 255, 20 / 255, 20 / 255, 1))
            verify(share > 0.8, "the image is in the picture: " + share)
        }

        // A page left before its picture finished loading has never been drawn with it: the
        // picture that arrives while the page is hidden still shows in its cell.
        function test_hiddenPageShowsAPictureThatLoadedLate() {
            _scene.makePages(2)
            _scene.canvas.pageIndex = 1
            verify(_scene.canvas.insertImage(fixtures.redImage,
                                             { x: 760, y: 390, width: 400, height: 300 }))
            _scene.canvas.pageIndex = 0
            open()
            const cell = cellAt(1)
            verify(cell)
            tryVerify(() => cell.snapshot.refreshCount > 0, 8000)
            waitForRendering(_thumb)
            const picture = grab(cell.snapshot)
            const s = cell.snapshot.sourceRect
            const k = cell.snapshot.width / s.width
            const area = Qt.rect((800 - s.x) * k, (430 - s.y) * k, 320 * k, 220 * k)
            const share = pixels.colorShare(picture, area, Qt.rgba(230 / 255, 20 / 255, 20 / 255, 1))
            verify(share > 0.8, "the image is in the picture: " + share)
        }

        function test_nearlyEmptyPageIsNotMagnified() {
            _scene.makePages(1)
            _scene.onPage(0, (c) => c.insertRect(Qt.rect(940, 520, 40, 40),
                                                 { fillColor: "black", lineColor: "black", lineWidth: 2 }))
            open()
            const cell = cellPicture(0)
            const ink = pixels.inkBounds(cell.image, "white")
            verify(ink.width > 0, "the rectangle is drawn")
            // 40 units of a page at most 100 %: at most 40 / 1920 of the cell's width.
            const most = 40 / 1920 * cell.cell.snapshot.width + 3
            verify(ink.width <= most && ink.height <= most, "shown at most at 100 %: " + ink)
            // ...and in the middle.
            fuzzyCompare(ink.x + ink.width / 2, cell.cell.snapshot.width / 2, 3)
        }

        // Long-presses the cell of page `from` and drags it onto the cell of page `onto`.
        function dragCell(from, onto) {
            const source = cellAt(from)
            const target = cellAt(onto)
            verify(source && target)
            const start = source.mapToItem(_root, source.width / 2, source.height / 2)
            const end = target.mapToItem(_root, target.width / 2, target.height / 4)
            mousePress(_root, start.x, start.y)
            wait(700)
            verify(source.held, "lifted by the long press")
            const steps = 12
            for (let i = 1; i <= steps; ++i)
                mouseMove(_root, start.x, start.y + (end.y - start.y) * i / steps, 16, Qt.LeftButton)
            mouseRelease(_root, end.x, end.y)
        }

        function test_reorderByLongPressAndDrag() {
            _scene.makePages(6)
            const pages = []
            for (let i = 0; i < 6; ++i)
                pages.push(scene.page(i))
            open()
            dragCell(4, 1)
            // The press went to page 5 first; the drop is one move.
            compare(_scene.editor.calls, ["selectPage(4)", "movePage(4,1)"])
            compare(_scene.commandStack.count, 1)
            compare(_scene.commandStack.undoTitle, "Move page")
            compare(scene.page(1), pages[4])
            compare(scene.page(2), pages[1])
            compare(_scene.canvas.pageIndex, 1)
            compare(_below.presses, 0)
            // The strip shows the new order.
            tryVerify(() => cellAt(1) && cellAt(1).page === pages[4])
        }

        function test_releaseInPlaceMovesNothing() {
            _scene.makePages(3)
            open()
            const cell = cellAt(2)
            const p = cell.mapToItem(_root, cell.width / 2, cell.height / 2)
            mousePress(_root, p.x, p.y)
            wait(700)
            verify(cell.held)
            mouseRelease(_root, p.x, p.y)
            compare(_scene.editor.calls, ["selectPage(2)"])
            compare(_scene.commandStack.count, 0)
        }

        function openMenu() {
            const more = findChild(_thumb, "moreButton")
            verify(more, "the current cell has More")
            mouseClick(more)
            const menu = findChild(_thumb, "pageMenu")
            verify(menu, "menu open")
            return menu
        }

        function test_menuActions_data() {
            return [
                { tag: "copy", button: "copyPageButton", call: "duplicatePage(1,2)", pages: 4, current: 2 },
                { tag: "insert", button: "insertPageButton", call: "insertPage(2)", pages: 4, current: 2 },
                { tag: "delete", button: "deletePageButton", call: "deletePage(1)", pages: 2, current: -1 },
            ]
        }

        function test_menuActions(data) {
            _scene.makePages(3)
            _scene.canvas.pageIndex = 1
            open()
            const menu = openMenu()
            mouseClick(findChild(menu, data.button))
            compare(_scene.editor.calls, [data.call])
            compare(scene.pageCount, data.pages)
            if (data.current >= 0)
                compare(_scene.canvas.pageIndex, data.current)
            verify(!findChild(_thumb, "pageMenu"), "the menu closed")
        }

        function test_pageLimits_data() {
            return [
                { tag: "room, 30 pages", room: true, pages: 30, canAdd: false },
                { tag: "room, 29 pages", room: true, pages: 29, canAdd: true },
                { tag: "local, 30 pages", room: false, pages: 30, canAdd: true },
            ]
        }

        function test_pageLimits(data) {
            _scene.makePages(data.pages)
            if (data.room)
                Mirvale.cloud = _room
            open()
            const menu = openMenu()
            compare(findChild(menu, "copyPageButton").enabled, data.canAdd)
            compare(findChild(menu, "insertPageButton").enabled, data.canAdd)
            verify(findChild(menu, "deletePageButton").enabled)
            // A disabled button does nothing.
            mouseClick(findChild(menu, "copyPageButton"))
            compare(scene.pageCount, data.canAdd ? data.pages + 1 : data.pages)
        }

        function test_wheelAndPressesStayInTheStrip() {
            _scene.makePages(12)
            open()
            const inside = [
                Qt.point(_thumb.width / 2, 40),                  // over a cell, strip at its top
                Qt.point(8, _thumb.height / 2),                  // beside the cells
                Qt.point(_thumb.width / 2, _thumb.height - 4),   // the bottom edge
            ]
            for (let i = 0; i < inside.length; ++i) {
                mouseWheel(_thumb, inside[i].x, inside[i].y, 0, 120)
                mouseWheel(_thumb, inside[i].x, inside[i].y, 0, -120)
            }
            _thumb.grid.positionViewAtEnd()
            mouseWheel(_thumb, _thumb.width / 2, _thumb.height / 2, 0, -120)
            mouseClick(_thumb, 8, _thumb.height / 2)
            compare(_below.wheels, 0)
            compare(_below.presses, 0)
            // The same wheel beside the strip reaches the canvas's side.
            mouseWheel(_root, 500, 300, 0, 120)
            compare(_below.wheels, 1)
        }

        function test_currentCellFollowsThePageAndScrollsIntoView() {
            _scene.makePages(20)
            open()
            _scene.canvas.pageIndex = 17
            tryVerify(() => cellAt(17) !== null, 2000, "cell of page 18 made")
            const cell = cellAt(17)
            tryVerify(() => {
                const p = cell.mapToItem(_thumb.grid, 0, 0)
                return p.y >= -1 && p.y + cell.height <= _thumb.grid.height + 1
            }, 2000, "in view")
            verify(findChild(cell, "moreButton"), "the current cell has More")
        }
    }
}
