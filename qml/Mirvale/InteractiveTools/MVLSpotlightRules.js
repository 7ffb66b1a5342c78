.pragma library

// The geometry of the spotlight and revealer, kept apart from the view so that it can be checked
// on its own. The window is a box: the hole (or the revealer's black cover) plus `margin` on every
// side. Rectangles are plain { x, y, width, height } in the view's coordinates; `valid` is the
// visible screen.

// Corners of the revealer's cover.
var TopLeft = 0
var TopRight = 1
var BottomLeft = 2
var BottomRight = 3

function clamp(value, low, high) {
    return Math.max(low, Math.min(high, value))
}

// The box's top-left corner once its centre is clamped into `valid`: the window may stick out of
// the screen by up to half its size, never further.
function clampBox(box, valid) {
    const cx = clamp(box.x + box.width / 2, valid.x, valid.x + valid.width)
    const cy = clamp(box.y + box.height / 2, valid.y, valid.y + valid.height)
    return { x: cx - box.width / 2, y: cy - box.height / 2, width: box.width, height: box.height }
}

// The box of a `widthValue` x `heightValue` hole centred on `centre`.
function boxAround(centre, widthValue, heightValue, margin) {
    const width = widthValue + 2 * margin
    const height = heightValue + 2 * margin
    return { x: centre.x - width / 2, y: centre.y - height / 2, width: width, height: height }
}

// The part of a corner drag's step that counts: per axis, movement away from the press point in
// the drag's direction; a step back towards the start is dropped.
function forwardStep(press, previous, current) {
    function axis(p, a, b) {
        const step = b - a
        const away = b - p
        return step * away > 0 ? step : 0
    }
    return { dx: axis(press.x, previous.x, current.x), dy: axis(press.y, previous.y, current.y) }
}

// The box after a corner of the cover moved by `step`: the corner's two edges follow, each kept so
// that the cover stays between `minWidth` x `minHeight` and the size of `valid`, and the box's
// edges stay within `valid` grown by `margin` (so the cover itself never leaves the screen).
function dragCorner(box, corner, step, valid, minWidth, minHeight, margin) {
    let left = box.x
    let top = box.y
    let right = box.x + box.width
    let bottom = box.y + box.height
    const minBoxWidth = minWidth + 2 * margin
    const minBoxHeight = minHeight + 2 * margin
    const maxBoxWidth = valid.width + 2 * margin
    const maxBoxHeight = valid.height + 2 * margin
    const validLeft = valid.x - margin
    const validTop = valid.y - margin
    const validRight = valid.x + valid.width + margin
    const validBottom = valid.y + valid.height + margin

    if (corner === TopLeft || corner === BottomLeft)
        left = clamp(left + step.dx, Math.max(validLeft, right - maxBoxWidth), right - minBoxWidth)
    else
        right = clamp(right + step.dx, left + minBoxWidth, Math.min(validRight, left + maxBoxWidth))
    if (corner === TopLeft || corner === TopRight)
        top = clamp(top + step.dy, Math.max(validTop, bottom - maxBoxHeight), bottom - minBoxHeight)
    else
        bottom = clamp(bottom + step.dy, top + minBoxHeight, Math.min(validBottom, top + maxBoxHeight))
    return { x: left, y: top, width: right - left, height: bottom - top }
}

// The side bar's place: `gap` right of the box (less the margin), vertically centred on it; left
// of the box when it would leave the screen on the right; always inside the screen vertically.
function sideBarPosition(box, barSize, gap, margin, valid) {
    let x = box.x + box.width - margin + gap
    if (x + barSize.width > valid.x + valid.width)
        x = box.x + margin - gap - barSize.width
    const y = clamp(box.y + (box.height - barSize.height) / 2, valid.y,
                    valid.y + valid.height - barSize.height)
    return { x: x, y: y }
}

// A pop-out of the side bar: on the bar's outer side (away from the box), or on the other side when
// it would leave the screen there; pulled back vertically into the screen.
function popOutPosition(bar, popSize, gap, barIsRight, valid) {
    const outside = barIsRight ? bar.x + bar.width + gap : bar.x - gap - popSize.width
    const inside = barIsRight ? bar.x - gap - popSize.width : bar.x + bar.width + gap
    const fits = outside >= valid.x && outside + popSize.width <= valid.x + valid.width
    const y = clamp(bar.y, valid.y, valid.y + valid.height - popSize.height)
    return { x: fits ? outside : inside, y: y }
}

// The hole's size once "Fixed Rate" is switched on: a square of the smaller side.
function fixedRatioSize(widthValue, heightValue) {
    const side = Math.min(widthValue, heightValue)
    return { width: side, height: side }
}
