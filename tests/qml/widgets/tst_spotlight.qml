import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import "qrc:/qml/Mirvale/InteractiveTools/MVLSpotlightRules.js" as Rules

// The spotlight and revealer: the window's clamps and the cover's corners as tables, then the
// real view driven with the mouse, inside a screen that is smaller than the view as in the editor.
TestCase {
    id: _test

    name: "Spotlight"
    when: windowShown
    // A test case is hidden by default; the cards and views here are driven through their pictures.
    visible: true
    width: 1400
    height: 900

    readonly property rect screen: Qt.rect(300, 200, 800, 500)
    readonly property real unit: MVLStyle.uiScaleFactor

    Component {
        id: _view
        MVLSpotlightView {
            width: _test.width
            height: _test.height
        }
    }

    function box(x, y, width, height) {
        return { x: x, y: y, width: width, height: height }
    }

    function test_clampBox_data() {
        return [
            { tag: "inside stays", box: box(400, 300, 120, 120), x: 400, y: 300 },
            { tag: "far right: the centre stops at the right edge", box: box(5000, 300, 120, 120),
              x: 1100 - 60, y: 300 },
            { tag: "far left and up: the centre stops at the corner", box: box(-900, -900, 120, 80),
              x: 300 - 60, y: 200 - 40 },
            { tag: "half out is allowed", box: box(1040, 640, 120, 120), x: 1040, y: 640 }
        ]
    }

    function test_clampBox(data) {
        const clamped = Rules.clampBox(data.box, screen)
        compare(clamped.x, data.x)
        compare(clamped.y, data.y)
        compare(clamped.width, data.box.width)
    }

    function test_forwardStep_data() {
        return [
            { tag: "away from the press counts", press: Qt.point(0, 0), previous: Qt.point(5, 5),
              current: Qt.point(9, 12), dx: 4, dy: 7 },
            { tag: "back towards the press is dropped per axis", press: Qt.point(0, 0),
              previous: Qt.point(10, 10), current: Qt.point(6, 14), dx: 0, dy: 4 },
            { tag: "the other direction", press: Qt.point(100, 100), previous: Qt.point(90, 95),
              current: Qt.point(80, 97), dx: -10, dy: 0 }
        ]
    }

    function test_forwardStep(data) {
        const step = Rules.forwardStep(data.press, data.previous, data.current)
        compare(step.dx, data.dx)
        compare(step.dy, data.dy)
    }

    // A 400 x 300 cover with a margin of 10 in the middle of the screen (box 420 x 320).
    function test_dragCorner_data() {
        const start = box(490, 290, 420, 320)
        return [
            { tag: "top-left inwards", corner: Rules.TopLeft, box: start, dx: 50, dy: 20,
              expected: box(540, 310, 370, 300) },
            { tag: "top-left cannot shrink below the minimum", corner: Rules.TopLeft, box: start,
              dx: 1000, dy: 1000, expected: box(730, 430, 180, 180) },
            { tag: "bottom-right cannot shrink below the minimum", corner: Rules.BottomRight,
              box: start, dx: -1000, dy: -1000, expected: box(490, 290, 180, 180) },
            { tag: "top-left stops at the screen edge less the margin", corner: Rules.TopLeft,
              box: start, dx: -1000, dy: -1000, expected: box(290, 190, 620, 420) },
            { tag: "bottom-right stops at the screen edge plus the margin", corner: Rules.BottomRight,
              box: start, dx: 1000, dy: 1000, expected: box(490, 290, 620, 420) },
            { tag: "top-right moves the top and the right edge", corner: Rules.TopRight, box: start,
              dx: -30, dy: 40, expected: box(490, 330, 390, 280) },
            { tag: "bottom-left moves the bottom and the left edge", corner: Rules.BottomLeft,
              box: start, dx: 30, dy: -40, expected: box(520, 290, 390, 280) }
        ]
    }

    function test_dragCorner(data) {
        const moved = Rules.dragCorner(data.box, data.corner, { dx: data.dx, dy: data.dy }, screen,
                                       160, 160, 10)
        compare(moved, data.expected)
    }

    function test_sideBarPosition_data() {
        const size = Qt.size(80, 300)
        return [
            { tag: "right of the window", box: box(400, 300, 200, 200), size: size,
              x: 400 + 200 - 10 + 24, y: 250 },
            { tag: "left when it would leave the screen", box: box(950, 300, 200, 200), size: size,
              x: 950 + 10 - 24 - 80, y: 250 },
            { tag: "kept inside the screen vertically", box: box(400, 100, 200, 100), size: size,
              x: 614, y: 200 },
            { tag: "kept inside at the bottom", box: box(400, 650, 200, 100), size: size,
              x: 614, y: 400 }
        ]
    }

    function test_sideBarPosition(data) {
        const position = Rules.sideBarPosition(data.box, data.size, 24, 10, screen)
        compare(position.x, data.x)
        compare(position.y, data.y)
    }

    // ---- the view ----

    function openView(opacity, fixedRatio, width, height, isRevealer, shape) {
        const view = createTemporaryObject(_view, _test)
        verify(view)
        view.resetValue(screen, opacity, fixedRatio, width, height, isRevealer, shape)
        return view
    }

    function centreOf(rect) {
        return Qt.point(rect.x + rect.width / 2, rect.y + rect.height / 2)
    }

    // A click that no earlier click makes a double click of.
    function tap(item) {
        verify(item)
        mouseMove(item, item.width / 2, item.height / 2)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        mouseClick(item)
    }

    function child(view, name) {
        const found = findChild(view, name)
        verify(found, name + " is there")
        return found
    }

    function test_firstOpening() {
        const view = openView(0.8, true, 400 * unit, 400 * unit, false, MVLSpotlightView.Shape.Circle)
        compare(centreOf(view.windowRect), centreOf(screen))
        compare(view.widthValue, 400 * unit)
        compare(view.heightValue, 400 * unit)
        compare(view.contourType, MVLSpotlightView.Shape.Circle)
        compare(view.maskColor.a.toFixed(2), "0.80")
        verify(child(view, "circleMask").visible)
        verify(!child(view, "revealerCover").visible)
    }

    // Sizes the screen cannot hold, or under the minimum, come back within bounds.
    function test_remembredSizesAreBounded() {
        const view = openView(0.5, false, 5000, 20, false, MVLSpotlightView.Shape.Square)
        compare(view.widthValue, screen.width)
        compare(view.heightValue, 160 * unit)
        compare(view.contourType, MVLSpotlightView.Shape.Square)
    }

    function test_dragFarRightStopsAtTheEdge() {
        const view = openView(0.8, true, 200, 200, false, MVLSpotlightView.Shape.Circle)
        const area = child(view, "windowDragArea")
        mousePress(area, area.width / 2, area.height / 2)
        for (let step = 1; step <= 10; ++step)
            mouseMove(area, area.width / 2 + 150, area.height / 2)
        mouseRelease(area, area.width / 2 + 150, area.height / 2)
        compare(centreOf(view.windowRect).x, screen.x + screen.width)
        compare(centreOf(view.windowRect).y, centreOf(screen).y)
    }

    function test_revealerCornerStopsAtTheMinimum() {
        const view = openView(0.8, true, 400, 300, true, MVLSpotlightView.Shape.Circle)
        compare(view.contourType, MVLSpotlightView.Shape.Square)
        compare(view.maskColor.a, 0, "the revealer darkens nothing")
        verify(child(view, "revealerCover").visible)
        const corner = child(view, "corner" + Rules.TopLeft)
        mousePress(corner, corner.width / 2, corner.height / 2)
        for (let step = 1; step <= 20; ++step)
            mouseMove(corner, corner.width / 2 + 40, corner.height / 2 + 40)
        mouseRelease(corner, corner.width / 2 + 40, corner.height / 2 + 40)
        compare(view.widthValue, 160 * unit)
        compare(view.heightValue, 160 * unit)
    }

    function test_fitToScreenCoversTheBoard() {
        const view = openView(0.8, true, 300, 300, true, MVLSpotlightView.Shape.Circle)
        const fit = child(view, "fitButton")
        verify(fit.enabled)
        tap(fit)
        compare(view.widthValue, screen.width)
        compare(view.heightValue, screen.height)
        compare(centreOf(view.windowRect), centreOf(screen))
        verify(!fit.enabled, "disabled while the cover fills the screen")
    }

    function test_backToSpotlightKeepsTheSize() {
        const view = openView(0.7, true, 300, 300, true, MVLSpotlightView.Shape.Circle)
        const corner = child(view, "corner" + Rules.BottomRight)
        mousePress(corner, corner.width / 2, corner.height / 2)
        mouseMove(corner, corner.width / 2 - 30.4, corner.height / 2 - 10)
        mouseRelease(corner, corner.width / 2 - 30.4, corner.height / 2 - 10)
        tap(child(view, "modeButton"))
        compare(view.currentMode, MVLSpotlightView.Mode.Spotlight)
        compare(view.contourType, MVLSpotlightView.Shape.Circle)
        compare(view.fixedRatio, false)
        compare(view.widthValue, Math.round(view.widthValue))
        verify(Math.abs(view.widthValue - 270) <= 1)
        verify(Math.abs(view.heightValue - 290) <= 1)
        compare(view.maskColor.a.toFixed(2), "0.70")
    }

    function test_controlToolbar() {
        const view = openView(0.8, false, 500, 300, false, MVLSpotlightView.Shape.Circle)
        tap(child(view, "settingsButton"))
        verify(view.controlToolbar.visible)
        verify(child(view, "widthSlider").visible)
        tap(child(view, "fixedRatioSwitch"))
        compare(view.fixedRatio, true)
        compare(view.widthValue, 300)
        compare(view.heightValue, 300)
        compare(centreOf(view.windowRect), centreOf(screen), "the size changes about the centre")
        tap(child(view, "squareButton"))
        compare(view.contourType, MVLSpotlightView.Shape.Square)
        verify(child(view, "squareMask").visible)
        // A tap elsewhere closes the pop-outs.
        mouseClick(_test, 5, 5)
        verify(!view.controlToolbar.visible)
    }

    function test_pressAndHoldMovesTheWindow() {
        const view = openView(0.8, true, 200, 200, false, MVLSpotlightView.Shape.Circle)
        mousePress(view, screen.x + 100, screen.y + 120)
        tryVerify(() => centreOf(view.windowRect).x === screen.x + 100, 3000)
        mouseRelease(view, screen.x + 100, screen.y + 120)
        compare(centreOf(view.windowRect).y, screen.y + 120)
    }

    function test_closeTellsTheLook() {
        const view = openView(0.65, false, 333, 222, true, MVLSpotlightView.Shape.Square)
        const closed = []
        view.aboutToClose.connect(function() { closed.push(Array.from(arguments)) })
        tap(child(view, "spotlightCloseButton"))
        compare(closed.length, 1)
        compare(closed[0][0].toFixed(2), "0.65")
        compare(closed[0].slice(1), [false, 333, 222, true, MVLSpotlightView.Shape.Square])
    }
}
