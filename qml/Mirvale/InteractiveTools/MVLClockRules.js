.pragma library

// The arithmetic of the lesson clocks (countdown timer and stopwatch), kept apart from the views so
// that it can be checked on its own. Times are whole milliseconds; "now" always comes from the
// caller, a monotonic clock in the views and a hand-driven one in the tests.

var hourMs = 3600000
var minuteMs = 60000
// The countdown's last ten seconds: ticking sound, red text, the ten-second animation.
var finalCountdownMs = 10000
var tickInterval = 100
// The stopwatch runs up to 59:59.999 and stops there.
var stopwatchLimit = 3599999
var stopwatchTickInterval = 10

// The stopwatch's lap marks.
var OrderNormal = 0
var OrderFirst = 1   // the longest lap so far
var OrderLast = 2    // the shortest lap so far

var normalTextColor = "#595959"
var alertTextColor = "#e74646"

function pad2(value) {
    return value < 10 ? "0" + value : "" + value
}

// ---- countdown ----

// The time set on the selectors, in ms.
function setTime(hours, minutes, seconds) {
    return hours * hourMs + minutes * minuteMs + seconds * 1000
}

// A countdown started at `now` for `duration` ms: it ends at the deadline however late the ticks
// come. `isOverOneHour` fixes the text form for the whole run.
function startCountdown(now, duration) {
    return { deadline: now + duration, remaining: duration, isOverOneHour: duration >= hourMs }
}

// The time left at `now`: never below 0, so the last tick lands on exactly 0.
function remainingAt(deadline, now) {
    return Math.max(0, Math.round(deadline - now))
}

// The wait before the next tick: the usual step, shorter when the end comes sooner, so that the
// tick that reads 0 is due at the deadline itself.
function nextTickInterval(remaining) {
    return Math.max(1, Math.min(tickInterval, remaining))
}

// The countdown's text for `remaining` ms: seconds are rounded up, so a second shows until it has
// fully passed, and a minute (hour) that is under a second from whole shows as whole.
function countdownText(remaining, isOverOneHour) {
    remaining = Math.max(0, Math.round(remaining))
    const wholeSoon = remaining % minuteMs > minuteMs - 1000
    if (!isOverOneHour) {
        if (wholeSoon)
            return pad2(Math.ceil(remaining / minuteMs)) + ":00"
        return pad2(Math.floor(remaining / minuteMs)) + ":"
                + pad2(Math.ceil((remaining % minuteMs) / 1000))
    }
    const inHour = remaining % hourMs
    if (wholeSoon) {
        if (inHour > hourMs - minuteMs)
            return pad2(Math.ceil(remaining / hourMs)) + ":00:00"
        return pad2(Math.floor(remaining / hourMs)) + ":" + pad2(Math.ceil(inHour / minuteMs)) + ":00"
    }
    return pad2(Math.floor(remaining / hourMs)) + ":" + pad2(Math.floor(inHour / minuteMs)) + ":"
            + pad2(Math.ceil((remaining % minuteMs) / 1000))
}

// The countdown's state: the first whose condition holds.
function countdownState(isSetting, isTicking, remaining) {
    const timeOut = remaining === 0 && !isSetting
    if (isSetting)
        return "setting"
    if (isTicking && remaining > finalCountdownMs)
        return "countdown"
    if (isTicking && !timeOut)
        return "finalCountdown"
    if (!timeOut)
        return "paused"
    return "timeOut"
}

function countdownTextColor(state, remaining) {
    switch (state) {
    case "finalCountdown":
    case "timeOut":
        return alertTextColor
    case "paused":
        return remaining > finalCountdownMs ? normalTextColor : alertTextColor
    default:
        return normalTextColor
    }
}

// Where the ten-second animation stands, in ms from its start, with `remaining` ms left.
function finalAnimationPosition(remaining) {
    return Math.max(0, Math.min(finalCountdownMs, finalCountdownMs - remaining))
}

// ---- stopwatch ----

// The stopwatch time at `now`: the run since `startTime` plus what was measured before the last
// pause, held at the limit once it passes it.
function stopwatchTime(now, startTime, pauseTime) {
    const time = Math.round(now - startTime + pauseTime)
    if (time > stopwatchLimit)
        return { time: stopwatchLimit, timeout: true }
    return { time: Math.max(0, time), timeout: false }
}

// The display parts of a stopwatch time; `hundredths` cuts the milliseconds, it does not round.
function stopwatchParts(time) {
    return {
        min: Math.floor(time / minuteMs),
        sec: Math.floor((time % minuteMs) / 1000),
        ms: time % 1000,
        hundredths: Math.floor((time % 1000) / 10)
    }
}

// "MM:SS"
function stopwatchMainText(time) {
    const parts = stopwatchParts(time)
    return pad2(parts.min) + ":" + pad2(parts.sec)
}

// ".hh"
function stopwatchFractionText(time) {
    return "." + pad2(stopwatchParts(time).hundredths)
}

// "MM:SS.hh", as the pill and the lap list show it.
function stopwatchText(time) {
    return stopwatchMainText(time) + stopwatchFractionText(time)
}

// A stopwatch without laps.
function emptyLaps() {
    return { laps: [], lapCount: 0, lastSplitTime: 0, orderFirstLap: 0, orderLastLap: 0,
             orderType: OrderNormal }
}

// The laps after a split at `currentTime`: a new record (newest first) { count, lapTime,
// splitTime, order } with the longest lap marked OrderFirst and the shortest OrderLast. Returns a
// new state; `state` is left as it was.
function split(state, currentTime) {
    const lap = currentTime - state.lastSplitTime
    const laps = state.laps.map(l => Object.assign({}, l))
    let orderFirstLap = state.orderFirstLap
    let orderLastLap = state.orderLastLap
    let order = OrderNormal
    if (laps.length === 0) {
        orderFirstLap = lap
        orderLastLap = lap
        order = state.orderType
    } else if (laps.length === 1) {
        // Of two laps, one is the longest and the other the shortest; a tie counts as shorter.
        if (lap > orderFirstLap) {
            order = OrderFirst
            laps[0].order = OrderLast
            orderFirstLap = lap
        } else {
            order = OrderLast
            laps[0].order = OrderFirst
            orderLastLap = lap
        }
    } else if (lap > orderFirstLap) {
        order = OrderFirst
        laps.forEach(l => { if (l.order === OrderFirst) l.order = OrderNormal })
        orderFirstLap = lap
    } else if (lap < orderLastLap) {
        order = OrderLast
        laps.forEach(l => { if (l.order === OrderLast) l.order = OrderNormal })
        orderLastLap = lap
    }
    const count = state.lapCount + 1
    laps.unshift({ count: count, lapTime: lap, splitTime: currentTime, order: order })
    return { laps: laps, lapCount: count, lastSplitTime: currentTime, orderFirstLap: orderFirstLap,
             orderLastLap: orderLastLap, orderType: order }
}

function lapColor(order) {
    if (order === OrderFirst)
        return "#ffe74c4c"
    if (order === OrderLast)
        return "#ff4a6ee4"
    return normalTextColor
}
