.pragma library

// The geometry the stationery gestures share, kept apart from the views so it can be checked on
// its own.

// A turn gesture closer than this to the turning centre is ignored: the angle is meaningless there.
var minTurnDistance = 3

// The angle of `point` about `centre`, in degrees, growing clockwise on screen (y points down).
function angleAbout(centre, point) {
    return Math.atan2(point.y - centre.y, point.x - centre.x) * 180 / Math.PI
}

// A fresh turn gesture of a tool at `rotation`, starting with the finger at `point`.
function beginTurn(rotation, centre, point) {
    return { rotation: rotation, accumulated: 0, lastAngle: angleAbout(centre, point) }
}

// The turn after the finger moved to `point`: the rotation advances by whole degrees only, the
// fraction waits in the accumulator. Moves within minTurnDistance of the centre change nothing.
function moveTurn(turn, centre, point) {
    if (Math.hypot(point.x - centre.x, point.y - centre.y) < minTurnDistance)
        return turn
    const angle = angleAbout(centre, point)
    let step = angle - turn.lastAngle
    if (step > 180)
        step -= 360
    else if (step < -180)
        step += 360
    const accumulated = turn.accumulated + step
    const whole = Math.floor(accumulated)
    return {
        rotation: (turn.rotation + whole + 360) % 360,
        accumulated: accumulated - whole,
        lastAngle: angle
    }
}

// The ruler's rotation for a typed counter-clockwise angle.
function rulerRotationForTyped(degrees) {
    const d = ((Math.round(degrees) % 360) + 360) % 360
    return d === 0 ? 0 : 360 - d
}

// The counter-clockwise angle the ruler's bubble shows for its rotation.
function rulerShownAngle(rotation) {
    const r = ((Math.round(rotation) % 360) + 360) % 360
    return r === 0 ? 0 : 360 - r
}

// Whether a press at (x, y) lies inside the set square's triangle: the long edge on top, the
// right angle pointing down, `width` twice `height` at design size.
function setSquareContains(x, y, width, height) {
    if (height <= 0)
        return false
    const m = width / (2 * height)
    return !(x - m * y < 0 || x + m * y - width > 0) && y >= 0 && y <= height
}
