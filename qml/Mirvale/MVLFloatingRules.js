.pragma library

// What the floating tool decides: which sector a tap hits, whether a gesture was a tap or a drag,
// the palette's sector state, the custom colour list of the colour pop-up and where the palette,
// its pop-ups and the recorder panel go on the screen. The views keep no rules of their own.

// The palette's sectors, clockwise from the top.
var Highlighter = 0
var LaserPointer = 1
var Eraser = 2
var LiveStream = 3
var Record = 4
var Capture = 5
var Select = 6
var Pen = 7
var sectorCount = 8

// The colour pop-up's modes and its defaults, indexed by mode.
var PenMode = 0
var HighlighterMode = 1
var defaultPenColors = ["#fd2e3a", "#ffed00"]
var defaultWidthIndexes = [1, 4]
var presetColors = ["#fd2e3a", "#ffed00", "#85d91e", "#4a6ee4", "#000000"]
var addEntry = "addColor"
// Four custom colours and the add entry.
var maxEntries = 5
var newCustomColor = "#8241ff"

// The sector under (x, y), a point in the square of side 2 * radius around the disc. The angle is
// measured clockwise from the top; a point on a boundary belongs to the sector after it.
function sectorIndex(x, y, radius, counts) {
    var n = counts === undefined ? sectorCount : counts
    // Rounded to a millionth of a degree, so that a point on a boundary is not pushed to the
    // sector before it by the last bit of the arc tangent.
    var degree = Math.round(Math.atan2(x - radius, y - radius) * 180 / Math.PI * 1e6) / 1e6
    var part = 360 / n
    var index = Math.floor((((180 - degree) + part / 2) / part) % n)
    return index < 0 ? index + n : index
}

// What a press at (x, y) on the disc is: "outside" (not taken), "close" (the centre button) or
// "sector" with the sector's index.
function hitAt(x, y, outerRadius, innerRadius, counts) {
    var distance = Math.sqrt((x - outerRadius) * (x - outerRadius) + (y - outerRadius) * (y - outerRadius))
    if (distance > outerRadius)
        return { kind: "outside", index: -1 }
    if (distance < innerRadius)
        return { kind: "close", index: -1 }
    return { kind: "sector", index: sectorIndex(x, y, outerRadius, counts) }
}

// A gesture is a drag only when the pointer travelled more than a pixel along both axes: a
// palette moved along one axis only still ends as a tap.
function isDrag(totalX, totalY) {
    return totalX > 1 && totalY > 1
}

// The sector state after a tap on `index`: the previous sector is kept to go back to, and a tap
// on the sector that is already selected asks for its pop-up.
function select(current, last, index) {
    return {
        current: index,
        last: current !== index ? current : last,
        toOpenPopup: current === index
    }
}

// The window's position after the pointer moved by (dx, dy), kept inside `bounds`.
function movedWindow(x, y, width, height, dx, dy, bounds) {
    return {
        x: clamp(x + dx, bounds.x, bounds.x + bounds.width - width),
        y: clamp(y + dy, bounds.y, bounds.y + bounds.height - height)
    }
}

function clamp(value, low, high) {
    return Math.max(low, Math.min(value, Math.max(low, high)))
}

// The palette's first place: its right edge at 97.917 % of the screen's width, its top at
// 3.704 % of its height.
function firstToolPosition(screen, windowWidth) {
    return {
        x: screen.x + screen.width * 0.97917 - windowWidth,
        y: screen.y + screen.height * 0.03704
    }
}

// The recorder panel's place, from the screen's top-left corner.
function recorderPanelPosition(screen) {
    return { x: screen.x + screen.width * 0.84167, y: screen.y + screen.height * 0.01481 }
}

// The colour pop-up, in screen coordinates: centred above the palette (1.574 % of the screen's
// height above it), below it when there is no room above, kept on the screen horizontally.
function colorPopPosition(palette, popWidth, popHeight, screen) {
    var gap = screen.height * 0.01574
    var y = palette.y - gap - popHeight
    if (y < screen.y)
        y = palette.y + palette.height + gap
    var x = palette.x + (palette.width - popWidth) / 2
    return { x: clamp(x, screen.x, screen.x + screen.width - popWidth), y: y }
}

// The eraser pop-up, in screen coordinates: right of the palette (0.8854 % of the screen's
// height away), left of it when the right would leave the screen, centred on it vertically.
function eraserPopPosition(palette, popWidth, popHeight, screen) {
    var gap = screen.height * 0.008854
    var x = palette.x + palette.width + gap
    if (x + popWidth > screen.x + screen.width)
        x = palette.x - gap - popWidth
    return { x: x, y: palette.y + (palette.height - popHeight) / 2 }
}

// ---- custom colours ----

function isColorText(value) {
    return typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value)
}

// The list to show when the pop-up opens: the stored list when it holds anything, else the
// shown one. Whatever is stored is cleaned: only colour texts, at most four of them, and the add
// entry last. `warn` hears about entries that were dropped.
function storedList(stored, shown, warn) {
    var entries = Array.isArray(stored) ? stored : (stored ? [stored] : [])
    if (entries.length === 0)
        return shown.slice()
    var colors = []
    var dropped = []
    for (var i = 0; i < entries.length; ++i) {
        var entry = String(entries[i])
        if (entry === addEntry)
            continue
        if (isColorText(entry) && colors.length < maxEntries - 1)
            colors.push(entry.toLowerCase())
        else
            dropped.push(entry)
    }
    if (dropped.length > 0 && warn)
        warn(dropped)
    colors.push(addEntry)
    return colors
}

// The state of the pop-up's colours: `list` (custom colours and the add entry), and per mode
// `colors` (the last colour) and `customIndexes` (the chosen custom colour, -1 for none).
// Each edit returns a new state; `mode` is the mode the editor was opened from.
function edit(state, mode, action, color) {
    if (action === "Add")
        return _add(state, mode, color)
    if (action === "Delete")
        return _delete(state, mode)
    if (action === "Update")
        return _update(state, mode, color)
    return state
}

function _copy(state) {
    return { list: state.list.slice(), colors: state.colors.slice(), customIndexes: state.customIndexes.slice() }
}

function _add(state, mode, color) {
    var next = _copy(state)
    var index = next.list.length - 1
    if (next.list.length < maxEntries)
        next.list.splice(index, 0, color)
    else
        next.list[--index] = color
    next.colors[mode] = color
    next.customIndexes[mode] = index
    return next
}

function _delete(state, mode) {
    var index = state.customIndexes[mode]
    if (index < 0 || index >= state.list.length - 1)
        return state
    var next = _copy(state)
    var removed = next.list[index]
    next.list.splice(index, 1)
    if (next.list[index] === addEntry) {
        if (index > 0) {
            next.colors[mode] = next.list[index - 1]
            next.customIndexes[mode] = index - 1
        } else {
            next.colors[mode] = presetColors[0]
            next.customIndexes[mode] = -1
        }
    } else {
        next.colors[mode] = next.list[index]
    }
    return _followInOtherMode(next, mode, removed)
}

function _update(state, mode, color) {
    var index = state.customIndexes[mode]
    if (index < 0 || index >= state.list.length - 1)
        return state
    var next = _copy(state)
    var replaced = next.list[index]
    next.list[index] = color
    next.colors[mode] = color
    return _followInOtherMode(next, mode, replaced)
}

// The other mode drawing with the colour that went takes this mode's new choice.
function _followInOtherMode(state, mode, gone) {
    var other = mode === PenMode ? HighlighterMode : PenMode
    if (String(state.colors[other]).toLowerCase() === String(gone).toLowerCase()) {
        state.colors[other] = state.colors[mode]
        state.customIndexes[other] = state.customIndexes[mode]
    }
    return state
}
