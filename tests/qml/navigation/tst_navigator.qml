import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The navigator pop on a real canvas of the viewport's aspect (960 x 540 for a 1920 x 1080
// viewport, so the canvas shows exactly the page's visible rectangle).
Item {
    id: _root
    width: 1400
    height: 900

    NavigationScene {
        id: _scene
        width: 960
        height: 540
    }

    MVLNavigatorView {
        id: _navigator
        startX: 980
        endX: 980
        startY: 20
        endY: 20
        canvas: _scene.canvas
    }

    // A room member's or host's side of a room.
    Item {
        id: _room
        property int mode: 2
        property bool isReadOnly: false
        property bool isSuspended: false
    }

    SignalSpy {
        id: _opened
        target: _navigator
        signalName: "opened"
    }

    TestCase {
        name: "Navigator"
        when: windowShown

        readonly property QtObject page: _scene.canvas.pageModel
        readonly property Item miniature: _navigator.miniature
        readonly property size canvasSize: Qt.size(_scene.canvas.width, _scene.canvas.height)

        function init() {
            Mirvale.cloud = null
            _scene.makePages(1)
            _navigator.preferredCanvasRect = Qt.rect(0, 0, 0, 0)
            _navigator.open()
            if (_opened.count === 0)
                _opened.wait(3000)
            _opened.clear()
            waitForRendering(_navigator)
        }

        function cleanup() {
            Mirvale.cloud = null
            _navigator.close()
        }

        function findChild(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function click(name) {
            const button = findChild(_navigator, name)
            verify(button, name)
            verify(button.visible && button.enabled, name + " is usable")
            mouseClick(button)
        }

        function fuzzyRect(actual, expected, tolerance, what) {
            const t = tolerance || 0.5
            verify(Math.abs(actual.x - expected.x) <= t && Math.abs(actual.y - expected.y) <= t
                   && Math.abs(actual.width - expected.width) <= t
                   && Math.abs(actual.height - expected.height) <= t,
                   (what || "rect") + ": " + actual + " != " + expected)
        }

        // A copy: a rectangle read from a property follows the property.
        function copy(r) {
            return Qt.rect(r.x, r.y, r.width, r.height)
        }

        function setScale(scale) {
            page.resetVisibleRect()
            page.visibleRect = page.bestVisibleRectForScale(canvasSize, scale)
            fuzzyCompare(page.scale, scale, 1e-6)
        }

        function test_zoomSteps_data() {
            return [
                { tag: "in from 100 %", start: 1.0, button: "zoomInButton", expected: 1.25, text: "125%" },
                { tag: "out from 100 %", start: 1.0, button: "zoomOutButton", expected: 0.75, text: "75%" },
                { tag: "in from 20 % to the first step", start: 0.2, button: "zoomInButton", expected: 0.25, text: "25%" },
                { tag: "in from 110 % rounds to the step first", start: 1.1, button: "zoomInButton", expected: 1.25, text: "125%" },
                // Asks for a scale of 0: the page keeps to its minimum.
                { tag: "out from 25 % stops at the minimum", start: 0.25, button: "zoomOutButton", expected: -1, text: "20%" },
            ]
        }

        function test_zoomSteps(data) {
            setScale(data.start)
            const centre = Qt.point(page.visibleRect.x + page.visibleRect.width / 2,
                                    page.visibleRect.y + page.visibleRect.height / 2)
            click(data.button)
            const expected = data.expected < 0 ? page.minScale : data.expected
            fuzzyCompare(page.scale, expected, 1e-6)
            compare(findChild(_navigator, "zoomText").text, data.text)
            // Zooming keeps the centre of the view.
            fuzzyCompare(page.visibleRect.x + page.visibleRect.width / 2, centre.x, 0.5)
            fuzzyCompare(page.visibleRect.y + page.visibleRect.height / 2, centre.y, 0.5)
        }

        function test_tapCentresTheView() {
            page.boundingRect = Qt.rect(-1920, -1080, 5760, 3240)
            waitForRendering(miniature)
            fuzzyRect(miniature.sourceRect, Qt.rect(-1920, -1080, 5760, 3240), 0.5, "shows the bounding area")
            // A tap at three quarters across and a third down.
            const x = miniature.width * 0.75
            const y = miniature.height / 3
            mouseClick(miniature, x, y)
            const target = Qt.point(-1920 + 5760 * 0.75, -1080 + 3240 / 3)
            fuzzyCompare(page.visibleRect.x + page.visibleRect.width / 2, target.x, 6)
            fuzzyCompare(page.visibleRect.y + page.visibleRect.height / 2, target.y, 6)
            fuzzyCompare(page.scale, 1, 1e-6)
            verify(!_navigator.isBusy)
        }

        function test_drag_data() {
            return [
                { tag: "under the tolerance: nothing", dx: 1, dy: -1 },
                { tag: "a longer drag pans by the mapped distance", dx: 40, dy: 20 },
            ]
        }

        function test_drag(data) {
            page.boundingRect = Qt.rect(-1920, -1080, 5760, 3240)
            waitForRendering(miniature)
            const before = copy(page.visibleRect)
            const k = 5760 / miniature.width
            // Whole pixels: pointer events carry no fractions.
            const start = Qt.point(Math.round(miniature.width / 2), Math.round(miniature.height / 2))
            mousePress(miniature, start.x, start.y)
            verify(_navigator.isBusy)
            mouseMove(miniature, start.x + data.dx / 2, start.y + data.dy / 2, -1, Qt.LeftButton)
            mouseMove(miniature, start.x + data.dx, start.y + data.dy, -1, Qt.LeftButton)
            mouseRelease(miniature, start.x + data.dx, start.y + data.dy)
            verify(!_navigator.isBusy)
            const small = Math.abs(data.dx) < miniature.tolerance && Math.abs(data.dy) < miniature.tolerance
            const expected = small ? before
                                   : Qt.rect(before.x + data.dx * k, before.y + data.dy * k,
                                             before.width, before.height)
            fuzzyRect(page.visibleRect, expected, 1, "visible rectangle")
        }

        function test_dragStaysInsideTheBoundingArea() {
            page.boundingRect = Qt.rect(-1920, -1080, 5760, 3240)
            waitForRendering(miniature)
            mousePress(miniature, miniature.width / 2, miniature.height / 2)
            for (let i = 1; i <= 10; ++i)
                mouseMove(miniature, miniature.width / 2 + i * 40, miniature.height / 2 + i * 40, -1, Qt.LeftButton)
            mouseRelease(miniature, miniature.width / 2 + 400, miniature.height / 2 + 400)
            fuzzyRect(page.visibleRect, Qt.rect(1920, 1080, 1920, 1080), 1, "clamped to the bounding area")
        }

        function test_visibleAreaLargerThanContentGrowsTheBoundingRect() {
            _scene.canvas.insertRect(Qt.rect(800, 400, 320, 180))
            setScale(0.5)  // shows 3840 x 2160 about the viewport's centre
            const visible = copy(page.visibleRect)
            page.boundingRect = Qt.rect(800, 400, 320, 180)
            waitForRendering(miniature)
            // The miniature shows the whole visible area around the content.
            const source = copy(miniature.sourceRect)
            verify(source.x <= visible.x + 0.5 && source.y <= visible.y + 0.5
                   && source.x + source.width >= visible.x + visible.width - 0.5
                   && source.y + source.height >= visible.y + visible.height - 0.5,
                   "source " + source + " holds the visible area " + visible)
            fuzzyCompare(source.x + source.width / 2, 960, 0.5)
            // A drag first grows the page's bounding rectangle to the visible area's size.
            mousePress(miniature, miniature.width / 2, miniature.height / 2)
            const bounding = copy(page.boundingRect)
            verify(bounding.width >= visible.width - 0.5 && bounding.height >= visible.height - 0.5,
                   "bounding " + bounding + " grew to " + visible)
            fuzzyCompare(bounding.x + bounding.width / 2, 960, 0.5)
            mouseRelease(miniature, miniature.width / 2, miniature.height / 2)
        }

        function test_fitToScreen_data() {
            return [
                { tag: "whole viewport", preferred: Qt.rect(0, 0, 0, 0) },
                { tag: "preferred rectangle", preferred: Qt.rect(100, 20, 480, 300) },
            ]
        }

        function test_fitToScreen(data) {
            const fit = findChild(_navigator, "fitButton")
            verify(!fit.enabled, "nothing to fit on an empty page")
            _scene.canvas.insertRect(Qt.rect(3000, 2000, 400, 300))
            _navigator.preferredCanvasRect = data.preferred
            click("fitButton")
            verify(page.scale <= 1 + 1e-9, "never magnified: " + page.scale)
            // The content's centre lands on the centre of the target area on the canvas.
            const area = data.preferred.width > 0 ? data.preferred
                                                  : Qt.rect(0, 0, canvasSize.width, canvasSize.height)
            const perPage = page.scale * canvasSize.width / 1920
            const cx = (3200 - page.visibleRect.x) * perPage
            const cy = (2150 - page.visibleRect.y) * perPage
            fuzzyCompare(cx, area.x + area.width / 2, 1)
            fuzzyCompare(cy, area.y + area.height / 2, 1)
        }

        function test_reset() {
            setScale(2)
            page.visibleRect = Qt.rect(300, 200, page.visibleRect.width, page.visibleRect.height)
            click("resetButton")
            fuzzyRect(page.visibleRect, Qt.rect(0, 0, 1920, 1080), 0.01, "default view")
        }

        function test_resetHiddenForRoomMembers_data() {
            return [
                { tag: "local", mode: -1, shown: true },
                { tag: "room member", mode: 2, shown: false },
                { tag: "joining member", mode: 1, shown: false },
                { tag: "room host", mode: 4, shown: true },
            ]
        }

        function test_resetHiddenForRoomMembers(data) {
            if (data.mode >= 0) {
                _room.mode = data.mode
                Mirvale.cloud = _room
            }
            compare(findChild(_navigator, "resetButton").visible, data.shown)
            if (!data.shown) {
                setScale(2)
                const before = copy(page.visibleRect)
                _navigator.resetView()
                fuzzyRect(page.visibleRect, before, 0.01, "a member's view stays")
            }
        }

        function test_nothingWithoutNavigation() {
            page.boundingRect = Qt.rect(-1920, -1080, 5760, 3240)
            _scene.canvas.isNavigationEnabled = false
            const before = copy(page.visibleRect)
            verify(!findChild(_navigator, "zoomInButton").enabled)
            mouseClick(miniature, miniature.width * 0.9, miniature.height * 0.9)
            _navigator.zoomIn()
            fuzzyRect(page.visibleRect, before, 0.01, "unchanged")
            _scene.canvas.isNavigationEnabled = true
        }

        // The miniature is a still picture: the frames of a pan that stays inside the page's
        // area leave it alone, while an edit (one step in the history) is drawn into it soon
        // after.
        function test_pictureFollowsEditsNotPans() {
            const picture = miniature.picture
            tryVerify(() => picture.refreshCount > 0, 3000, "first picture")
            wait(400)
            page.boundingRect = Qt.rect(-1920, -1080, 5760, 3240)
            wait(400)
            const before = picture.refreshCount
            const v = copy(page.visibleRect)
            for (let i = 1; i <= 10; ++i)
                page.visibleRect = Qt.rect(v.x + 10 * i, v.y + 5 * i, v.width, v.height)
            wait(300)
            // (The slow periodic retake may fall into this moment once.)
            verify(picture.refreshCount - before <= 1, "a pan inside the area retakes nothing")
            verify(_scene.canvas.insertRect(Qt.rect(200, 200, 400, 300),
                                            { fillColor: "#20a020", lineWidth: 0 }))
            tryVerify(() => picture.refreshCount > before, 1000, "an edit retakes the picture")
        }
    }
}
