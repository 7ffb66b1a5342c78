import QtQuick
import QtTest
import Mirvale.InteractiveTools

// The countdown timer and the stopwatch as the user drives them, on a clock the test moves by hand:
// no test waits for real time to pass.
TestCase {
    id: _test

    name: "Clocks"
    when: windowShown
    // A test case is hidden by default; the cards and views here are driven through their pictures.
    visible: true
    width: 1280
    height: 800

    property real now: 1000

    Component {
        id: _countdown
        MVLCountdownTimer {
            clock: () => _test.now
        }
    }

    Component {
        id: _stopwatch
        MVLStopWatchView {
            clock: () => _test.now
        }
    }

    function init() {
        now = 1000
    }

    function openCountdown(hours, minutes, seconds) {
        const timer = createTemporaryObject(_countdown, _test)
        verify(timer)
        timer.targetHours = hours
        timer.targetMinutes = minutes
        timer.targetSeconds = seconds
        timer.open()
        return timer
    }

    // Moves the clock on by `late` ms and lets the timer tick, until it reads 0.
    function runToEnd(timer, late) {
        for (let i = 0; i < 100000 && timer.remainingTimes > 0; ++i) {
            now += late
            timer.tick()
        }
    }

    function button(card, name) {
        const found = findChild(card.contentItem, name)
        verify(found, name + " is there")
        return found
    }

    // Timer ticks that each come 50 ms late (every 150 ms instead of 100) must not stretch the
    // countdown: it reaches 0 with the first tick at or after its deadline, not half as late again.
    function test_lateTicksStillEndAtTheDeadline() {
        const timer = openCountdown(0, 0, 30)
        const started = now
        timer.start()
        runToEnd(timer, 150)
        compare(timer.remainingTimes, 0, "ends at exactly 0")
        verify(now - started >= 30000 && now - started < 30150,
               "ended " + (now - started) + " ms after the start")
        verify(!timer.isTicking)
        compare(timer.clockState, "timeOut")
        compare(timer.countdownText, "Time's up")
    }

    function test_tenSecondsStartsInTheFinalState() {
        const timer = openCountdown(0, 0, 10)
        timer.start()
        compare(timer.clockState, "finalCountdown")
        compare(timer.countdownTextColor, "#e74646")
        compare(timer.countdownText, "00:10")
    }

    function test_hourFormStaysForTheRun() {
        const timer = openCountdown(1, 0, 0)
        timer.start()
        compare(timer.countdownText, "01:00:00")
        now += 1000
        timer.tick()
        compare(timer.countdownText, "00:59:59")
        compare(timer.clockState, "countdown")
    }

    function test_nothingSetLeavesStartDisabled() {
        const timer = openCountdown(0, 0, 0)
        compare(button(timer, "startButton").enabled, false)
        timer.targetSeconds = 5
        compare(button(timer, "startButton").enabled, true)
    }

    function test_selectorsSetTheTime() {
        const timer = openCountdown(0, 10, 0)
        const minutes = findChild(timer.contentItem, "minutesSelector")
        verify(minutes)
        compare(minutes.value, 10, "the ring shows the last set time")
        minutes.jumpTo(3)
        compare(timer.targetMinutes, 3)
        mouseClick(button(timer, "startButton"))
        compare(timer.isSetting, false)
        compare(timer.countdownText, "03:00")
    }

    // Paused with 8 s left: red, and the remaining time waits for the resume however long the
    // pause lasts.
    function test_pauseKeepsTheTimeLeft() {
        const timer = openCountdown(0, 0, 20)
        timer.start()
        now += 12000
        timer.tick()
        timer.pause()
        compare(timer.remainingTimes, 8000)
        compare(timer.clockState, "paused")
        compare(timer.countdownTextColor, "#e74646")
        compare(button(timer, "pauseButton").text, "Resume")
        now += 60000
        timer.resume()
        now += 1000
        timer.tick()
        compare(timer.remainingTimes, 7000)
        compare(timer.clockState, "finalCountdown")
    }

    function test_stopReturnsToTheSetPage() {
        const timer = openCountdown(0, 5, 0)
        timer.start()
        mouseClick(button(timer, "stopButton"))
        compare(timer.isSetting, true)
        compare(timer.remainingTimes, 0)
        verify(!timer.isTicking)
    }

    function test_timeOutBringsTheCardBack() {
        const timer = openCountdown(0, 0, 3)
        timer.start()
        timer.switchToSmallView()
        runToEnd(timer, 100)
        compare(timer.clockState, "timeOut")
        compare(timer.isLargeView, true)
        mouseClick(button(timer, "resetButton"))
        compare(timer.isSetting, true)
    }

    function test_pillShowsTheSetTime() {
        const timer = openCountdown(0, 10, 0)
        timer.switchToSmallView()
        compare(findChild(timer.contentItem, "pillText").text, "10:00")
    }

    function test_closingEndsTheRun() {
        const timer = openCountdown(0, 1, 0)
        timer.start()
        timer.close()
        compare(timer.isSetting, true)
        verify(!timer.isTicking)
    }

    function test_stopwatchStopsAtItsLimit() {
        const watch = createTemporaryObject(_stopwatch, _test)
        watch.open()
        mouseClick(button(watch, "startButton"))
        verify(watch.isRunning)
        now += 3599999
        watch.tick()
        verify(!watch.timeout, "the limit itself still runs")
        now += 20
        watch.tick()
        verify(watch.timeout)
        verify(!watch.isRunning)
        compare(watch.currentTime, 3599999)
        compare(findChild(watch.contentItem, "mainText").text, "59:59")
        compare(findChild(watch.contentItem, "fractionText").text, ".99")
        compare(button(watch, "startButton").enabled, false)
        compare(button(watch, "splitButton").text, "Reset")
        mouseClick(button(watch, "splitButton"))
        compare(watch.currentTime, 0)
        verify(!watch.timeout)
        verify(!watch.started)
        compare(button(watch, "startButton").enabled, true)
    }

    // A pause holds the time however long it lasts; only running time counts.
    function test_stopwatchPauseAndResume() {
        const watch = createTemporaryObject(_stopwatch, _test)
        watch.open()
        watch.toggle()
        now += 2000
        watch.tick()
        watch.toggle()
        compare(button(watch, "startButton").text, "Resume")
        now += 50000
        watch.toggle()
        now += 500
        watch.tick()
        compare(watch.currentTime, 2500)
    }

    function test_stopwatchLaps() {
        const watch = createTemporaryObject(_stopwatch, _test)
        watch.open()
        watch.toggle()
        now += 1000
        watch.tick()
        mouseClick(button(watch, "splitButton"))
        now += 1000
        watch.tick()
        mouseClick(button(watch, "splitButton"))
        compare(watch.lapCount, 2)
        compare(watch.laps[0].order, MVLStopWatchView.Order.Last, "equal laps: the second is shortest")
        compare(watch.laps[1].order, MVLStopWatchView.Order.First)
        const list = findChild(watch.contentItem, "lapList")
        compare(list.count, 2)
        watch.close()
        compare(watch.lapCount, 0, "closing resets the stopwatch")
    }
}
