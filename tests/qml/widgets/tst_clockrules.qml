import QtQuick
import QtTest
import "qrc:/qml/Mirvale/InteractiveTools/MVLClockRules.js" as Rules

// The lesson clocks' arithmetic: the countdown's texts and states, the stopwatch's display and its
// lap marks.
TestCase {
    name: "ClockRules"

    function test_countdownText_data() {
        return [
            { tag: "just under ten minutes reads ten", remaining: 599100, hours: false, text: "10:00" },
            { tag: "a second later it reads 09:59", remaining: 598900, hours: false, text: "09:59" },
            { tag: "a whole second boundary", remaining: 599000, hours: false, text: "09:59" },
            { tag: "the last part of a second", remaining: 900, hours: false, text: "00:01" },
            { tag: "under a second from a whole minute", remaining: 59500, hours: false, text: "01:00" },
            { tag: "the end", remaining: 0, hours: false, text: "00:00" },
            { tag: "ticks off the beat", remaining: 61234, hours: false, text: "01:02" },
            { tag: "an hour start", remaining: 3600000, hours: true, text: "01:00:00" },
            { tag: "a second into an hour", remaining: 3599000, hours: true, text: "00:59:59" },
            { tag: "under a second from a whole hour", remaining: 3599100, hours: true, text: "01:00:00" },
            { tag: "under a second from a whole minute", remaining: 3539500, hours: true, text: "00:59:00" },
            { tag: "hour form kept below an hour", remaining: 900, hours: true, text: "00:00:01" },
            { tag: "the longest set time", remaining: 86399000, hours: true, text: "23:59:59" },
            { tag: "hours, minutes and seconds", remaining: 5025300, hours: true, text: "01:23:46" }
        ]
    }

    function test_countdownText(data) {
        compare(Rules.countdownText(data.remaining, data.hours), data.text)
    }

    function test_countdownState_data() {
        return [
            { tag: "set page", setting: true, ticking: false, remaining: 0, state: "setting",
              color: "#595959" },
            { tag: "running", setting: false, ticking: true, remaining: 10100, state: "countdown",
              color: "#595959" },
            { tag: "ten seconds start final", setting: false, ticking: true, remaining: 10000,
              state: "finalCountdown", color: "#e74646" },
            { tag: "paused with time", setting: false, ticking: false, remaining: 20000,
              state: "paused", color: "#595959" },
            { tag: "paused at 8 s stays red", setting: false, ticking: false, remaining: 8000,
              state: "paused", color: "#e74646" },
            { tag: "time out", setting: false, ticking: false, remaining: 0, state: "timeOut",
              color: "#e74646" }
        ]
    }

    function test_countdownState(data) {
        const state = Rules.countdownState(data.setting, data.ticking, data.remaining)
        compare(state, data.state)
        compare(Rules.countdownTextColor(state, data.remaining), data.color)
    }

    function test_finalAnimationPosition() {
        compare(Rules.finalAnimationPosition(8000), 2000, "paused at 8 s: the animation stands at 2 s")
        compare(Rules.finalAnimationPosition(10000), 0)
        compare(Rules.finalAnimationPosition(30000), 0)
        compare(Rules.finalAnimationPosition(0), 10000)
    }

    // The tick that reads 0 is due at the deadline, never after it.
    function test_lastTickIsDueAtTheDeadline() {
        compare(Rules.nextTickInterval(5000), 100)
        compare(Rules.nextTickInterval(30), 30)
        verify(Rules.nextTickInterval(0.4) >= 1, "a Timer needs a positive interval")
    }

    function test_stopwatchText_data() {
        return [
            { tag: "start", time: 0, main: "00:00", fraction: ".00" },
            { tag: "hundredths are cut, not rounded", time: 1999, main: "00:01", fraction: ".99" },
            { tag: "minutes", time: 754321, main: "12:34", fraction: ".32" },
            { tag: "the limit", time: 3599999, main: "59:59", fraction: ".99" }
        ]
    }

    function test_stopwatchText(data) {
        compare(Rules.stopwatchMainText(data.time), data.main)
        compare(Rules.stopwatchFractionText(data.time), data.fraction)
        compare(Rules.stopwatchText(data.time), data.main + data.fraction)
    }

    function test_stopwatchTime_data() {
        return [
            { tag: "first run", now: 5000, start: 1000, pause: 0, time: 4000, timeout: false },
            { tag: "after a pause", now: 5000, start: 4000, pause: 2500, time: 3500, timeout: false },
            { tag: "at the limit", now: 3599999, start: 0, pause: 0, time: 3599999, timeout: false },
            { tag: "past the limit", now: 3600050, start: 0, pause: 0, time: 3599999, timeout: true }
        ]
    }

    function test_stopwatchTime(data) {
        const reading = Rules.stopwatchTime(data.now, data.start, data.pause)
        compare(reading.time, data.time)
        compare(reading.timeout, data.timeout)
    }

    // Splits at the given total times; returns the orders of the laps, oldest first.
    function ordersAfter(splitTimes) {
        let state = Rules.emptyLaps()
        for (const time of splitTimes)
            state = Rules.split(state, time)
        return state.laps.slice().reverse().map(lap => lap.order)
    }

    function test_lapMarks_data() {
        const N = Rules.OrderNormal, F = Rules.OrderFirst, L = Rules.OrderLast
        return [
            { tag: "one lap", splits: [1000], orders: [N] },
            { tag: "second longer", splits: [1000, 3000], orders: [L, F] },
            { tag: "second shorter", splits: [2000, 3000], orders: [F, L] },
            { tag: "two equal laps: the second is the shortest", splits: [1000, 2000], orders: [F, L] },
            { tag: "a new longest takes the mark", splits: [1000, 3000, 6000], orders: [L, N, F] },
            { tag: "a new shortest takes the mark", splits: [2000, 3000, 3500], orders: [F, N, L] },
            { tag: "in between stays normal", splits: [1000, 4000, 6000], orders: [L, F, N] },
            { tag: "equal to the longest stays normal", splits: [1000, 4000, 7000], orders: [L, F, N] }
        ]
    }

    function test_lapMarks(data) {
        compare(ordersAfter(data.splits), data.orders)
    }

    function test_lapRecords() {
        let state = Rules.emptyLaps()
        state = Rules.split(state, 1500)
        const before = state
        state = Rules.split(state, 4250)
        compare(state.lapCount, 2)
        compare(state.laps[0].count, 2, "the newest lap comes first")
        compare(state.laps[0].lapTime, 2750)
        compare(state.laps[0].splitTime, 4250)
        compare(state.laps[1].lapTime, 1500)
        compare(state.lastSplitTime, 4250)
        compare(before.laps.length, 1, "a split leaves the earlier state alone")
        compare(before.laps[0].order, Rules.OrderNormal)
    }

    function test_lapColours() {
        compare(Rules.lapColor(Rules.OrderFirst), "#ffe74c4c")
        compare(Rules.lapColor(Rules.OrderLast), "#ff4a6ee4")
        compare(Rules.lapColor(Rules.OrderNormal), "#595959")
    }
}
