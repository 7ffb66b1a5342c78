import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools

// The number draw card as the user drives it, with a random source of the test's own. The spin
// and pause timers are run by hand (drawOne, next) except in the one test that waits for them.
TestCase {
    id: _test

    name: "NumberDraw"
    when: windowShown
    // A test case is hidden by default; the cards are driven through their pictures.
    visible: true
    width: 1280
    height: 800

    readonly property real unit: MVLStyle.uiScaleFactor

    Component {
        id: _drawComponent
        MVLInteractiveDrawTool {}
    }

    // A card open on the range floor..ceil with pick numbers to draw, drawing with `randoms`
    // (used in turn; the last one repeats).
    function openDraw(floor, ceil, pick, randoms) {
        const draw = createTemporaryObject(_drawComponent, _test)
        verify(draw)
        let next = 0
        draw.random = () => randoms[Math.min(next++, randoms.length - 1)]
        draw.open()
        setRange(draw, floor, ceil)
        draw.pickNum = pick
        return draw
    }

    function setRange(draw, floor, ceil) {
        child(draw, "floorSelector").jumpTo(floor)
        child(draw, "ceilSelector").jumpTo(ceil)
        compare(draw.floorNumber, floor)
        compare(draw.ceilNumber, ceil)
    }

    function child(draw, name) {
        const found = findChild(draw.contentItem, name)
        verify(found, name + " is there")
        return found
    }

    // Runs a started draw to its end without waiting for the timers.
    function drawAll(draw) {
        for (let i = 0; i < 20 && !draw.isSetting; ++i) {
            draw.drawOne()
            draw.next()
        }
        verify(draw.isSetting, "the draw ended")
    }

    function reelDigits(draw) {
        const tens = child(draw, "tensReel")
        const units = child(draw, "unitsReel")
        return [tens.shownDigit, units.shownDigit]
    }

    function test_draws_data() {
        return [
            { tag: "1 to 3, three: each once, in the drawn order", floor: 1, ceil: 3, pick: 3,
              randoms: [0.5, 0.9, 0], numbers: [2, 3, 1], reels: [0, 1] },
            { tag: "1 to 3, a source at 1 stays in the pot", floor: 1, ceil: 3, pick: 3,
              randoms: [1], numbers: [3, 2, 1], reels: [0, 1] },
            { tag: "7 to 7 always draws 7", floor: 7, ceil: 7, pick: 1, randoms: [0.99], numbers: [7], reels: [0, 7] },
            { tag: "10 shows 1 and 0", floor: 10, ceil: 10, pick: 1, randoms: [0], numbers: [10], reels: [1, 0] },
            { tag: "99 shows 9 and 9", floor: 98, ceil: 99, pick: 1, randoms: [0.7], numbers: [99], reels: [9, 9] },
            { tag: "eight of 1 to 99", floor: 1, ceil: 99, pick: 8, randoms: [0, 0.999, 0.5, 0.25, 0, 0, 0.1, 0.9],
              numbers: [1, 99, 50, 26, 2, 3, 13, 89], reels: [8, 9] },
        ]
    }

    function test_draws(data) {
        const draw = openDraw(data.floor, data.ceil, data.pick, data.randoms)
        verify(draw.start())
        compare(draw.isSetting, false)
        compare(draw.isScrolling, true)
        drawAll(draw)
        compare(draw.results.map(r => r.number), data.numbers)
        compare(draw.results.map(r => r.index), data.numbers.map((n, i) => i + 1))
        compare(draw.isScrolling, false)
        tryVerify(() => String(reelDigits(draw)) === String(data.reels), 1000,
                  "reels " + reelDigits(draw) + ", expected " + data.reels)
        // The result list shows each number with its order from 1.
        const last = data.numbers.length
        const row = child(draw, "result_" + last)
        compare(findChild(row, "resultNumber").text, "No." + data.numbers[last - 1])
    }

    function test_startNeedsEnoughNumbers_data() {
        return [
            { tag: "three of three", floor: 1, ceil: 3, pick: 3, enabled: true },
            { tag: "four of three", floor: 1, ceil: 3, pick: 4, enabled: false },
            { tag: "one of one", floor: 7, ceil: 7, pick: 1, enabled: true },
            { tag: "lowest above highest", floor: 40, ceil: 30, pick: 1, enabled: false },
        ]
    }

    function test_startNeedsEnoughNumbers(data) {
        const draw = openDraw(data.floor, data.ceil, data.pick, [0])
        const start = child(draw, "startButton")
        compare(start.enabled, data.enabled)
        mouseClick(start)
        compare(draw.isSetting, !data.enabled)
        compare(draw.results.length, 0)
        if (!data.enabled)
            compare(draw.start(), false)
    }

    // With the real timers: a spin of 1.5 s, the number, a pause of 1 s, the next spin; the
    // settings are locked meanwhile and the minimise button is offered once the draw starts.
    function test_timedDraw() {
        const draw = openDraw(4, 5, 3, [0])
        compare(draw.minimizeEnabled, false)
        compare(child(draw, "startButton").enabled, false)
        mouseClick(child(draw, "pick_2"))
        compare(draw.pickNum, 2)
        mouseClick(child(draw, "startButton"))
        compare(draw.isSetting, false)
        verify(draw.minimizeEnabled)
        compare(child(draw, "drawSettings").enabled, false)
        mouseClick(child(draw, "pick_5"))
        compare(draw.pickNum, 2, "no change while drawing")
        wait(1000)
        compare(draw.results.length, 0, "still spinning")
        tryVerify(() => draw.results.length === 1, 2000)
        compare(draw.results[0].number, 4)
        compare(draw.isScrolling, false)
        tryCompare(draw, "isScrolling", true, 2000)
        tryVerify(() => draw.results.length === 2, 3000)
        compare(draw.results[1].number, 5)
        tryCompare(draw, "isSetting", true, 2000)
        verify(child(draw, "drawSettings").enabled)
    }

    // Closing mid-draw drops the numbers and stops the timers; opening again offers the range of
    // that draw.
    function test_closeMidDrawDiscardsAndKeepsTheRange() {
        const draw = openDraw(20, 40, 5, [0])
        verify(draw.start())
        draw.drawOne()
        compare(draw.results.length, 1)
        draw.close()
        compare(draw.results.length, 0)
        compare(draw.isSetting, true)
        compare(draw.isScrolling, false)
        compare(draw.minimizeEnabled, false)
        wait(draw.spinDuration + 200)
        compare(draw.results.length, 0, "no timer drew after the close")
        draw.open()
        compare(child(draw, "floorSelector").value, 20)
        compare(child(draw, "ceilSelector").value, 40)
        compare(draw.floorNumber, 20)
        compare(draw.ceilNumber, 40)
        compare(child(draw, "startButton").enabled, true)
    }

    // A range chosen but not drawn is not remembered.
    function test_rangeIsRememberedOnlyByADraw() {
        const draw = openDraw(5, 9, 1, [0])
        draw.close()
        draw.open()
        compare(draw.floorNumber, 1)
        compare(draw.ceilNumber, 30)
    }

    // The pill: one badge per number to draw, filled with the two-digit number once drawn; the
    // draw icon only for up to three numbers, and a taller pill for more than four.
    function test_pill_data() {
        return [
            { tag: "three", pick: 3, icon: true, height: 68 },
            { tag: "four", pick: 4, icon: false, height: 68 },
            { tag: "five", pick: 5, icon: false, height: 124 },
        ]
    }

    function test_pill(data) {
        const draw = openDraw(1, 9, data.pick, [0])
        verify(draw.start())
        draw.drawOne()
        draw.switchToSmallView()
        compare(draw.height, data.height * unit)
        compare(child(draw, "pillDrawIcon").visible, data.icon)
        const texts = []
        for (let i = 0; i < data.pick; ++i)
            texts.push(findChild(child(draw, "badge_" + i), "badgeText").text)
        compare(texts, ["01"].concat(new Array(data.pick - 1).fill("")))
        // Back in the large view the reels spin again for the next number.
        draw.next()
        draw.switchToLargeView()
        verify(child(draw, "tensReel").spinning)
    }
}
