.pragma library

// The user's custom colours and, per use of a colour panel, which of them is selected. Pure
// functions: a list of "#rrggbb" texts and an array of per-mode indexes in, the new list, the
// new indexes and the signals the panel must send out.

var maxColors = 24
var modeCount = 10
// Panel modes 0..3 are the pens; their colours follow edits and deletions of the list.
var penModes = [0, 1, 2, 3]

function isPenMode(mode) {
    return mode >= 0 && mode <= 3
}

function noIndexes() {
    const indexes = []
    for (let i = 0; i < modeCount; ++i)
        indexes.push(-1)
    return indexes
}

// The stored setting as a list of colour texts: a single text counts as a one-entry list,
// entries that read as no colour are dropped, and at most maxColors are taken. asColor and
// colorHex are the context's readers (a colour or an invalid one; the hex text).
function fromStored(stored, asColor, colorHex) {
    let entries = []
    if (Array.isArray(stored))
        entries = stored
    else if (stored !== undefined && stored !== null && typeof stored === "object" && typeof stored.length === "number")
        entries = Array.prototype.slice.call(stored)
    else if (typeof stored === "string" && stored !== "")
        entries = [stored]
    const list = []
    for (let i = 0; i < entries.length && list.length < maxColors; ++i) {
        const entry = entries[i]
        if (entry === undefined || entry === null || entry === "")
            continue
        const color = asColor(entry)
        if (!color || !color.valid)
            continue
        list.push(colorHex(color))
    }
    return list
}

// The model shown: the colours, then the add cell while there is room for one more.
function withAddCell(list) {
    return list.length < maxColors
}

function lastColorIndex(list) {
    return list.length - 1
}

// Appends a colour; the current mode selects it. Refused (list unchanged) when full.
function add(list, indexes, mode, hex) {
    if (list.length >= maxColors)
        return { list: list, indexes: indexes, events: [], changed: false }
    const next = list.concat([hex])
    const nextIndexes = indexes.slice()
    nextIndexes[mode] = next.length - 1
    return {
        list: next, indexes: nextIndexes, changed: true,
        events: [{ name: "selectedColorChanged", color: hex, close: true }]
    }
}

// After entry `removed` left a list that now has `count` colours: every mode other than the
// current one follows. An index above the removed one moves down; one on it moves to the last
// colour left (or to none). Pens whose index moved hear of their new colour.
function shiftIndexes(indexes, removed, list, currentMode) {
    const next = indexes.slice()
    const events = []
    for (let mode = 0; mode < next.length; ++mode) {
        if (mode === currentMode)
            continue
        const index = next[mode]
        if (index < 0 || index < removed)
            continue
        next[mode] = index > removed ? index - 1 : list.length - 1
        if (!isPenMode(mode))
            continue
        if (next[mode] >= 0)
            events.push({ name: "aboutToSetPenSourceColor", mode: mode, color: list[next[mode]] })
        else
            events.push({ name: "aboutToSetDefaultColor", mode: mode })
    }
    return { indexes: next, events: events }
}

// The current mode takes the last colour of the list; without one, no mode keeps a custom
// colour and the current mode falls back to its default.
function selectLast(list, indexes, mode) {
    const next = indexes.slice()
    const last = lastColorIndex(list)
    if (last >= 0) {
        next[mode] = last
        return {
            indexes: next, shown: last, standardTab: false,
            events: [{ name: "selectedColorChanged", color: list[last], close: false }]
        }
    }
    return {
        indexes: noIndexes(), shown: -1, standardTab: true,
        events: [{ name: "aboutToSetDefaultColor", mode: mode }]
    }
}

// The first entry equal to the colour (compared as opaque hex text), or -1.
function indexOfColor(list, hex) {
    const wanted = String(hex).toLowerCase()
    for (let i = 0; i < list.length; ++i) {
        if (String(list[i]).toLowerCase() === wanted)
            return i
    }
    return -1
}

// Removes entry `selected`; the other modes follow, and the current one: a pen takes the last
// colour, another use looks for an equal colour.
function remove(list, indexes, mode, selected) {
    if (selected < 0 || selected >= list.length)
        return { list: list, indexes: indexes, events: [], changed: false }
    const removedColor = list[selected]
    const next = list.slice()
    next.splice(selected, 1)
    const shifted = shiftIndexes(indexes, selected, next, mode)
    let nextIndexes = shifted.indexes
    let events = shifted.events
    let shown = -1
    let standardTab = false
    if (isPenMode(mode)) {
        const last = selectLast(next, nextIndexes, mode)
        nextIndexes = last.indexes
        events = events.concat(last.events)
        shown = last.shown
        standardTab = last.standardTab
    } else {
        shown = indexOfColor(next, removedColor)
        nextIndexes = nextIndexes.slice()
        nextIndexes[mode] = shown
    }
    return {
        list: next, indexes: nextIndexes, events: events, changed: true,
        shown: shown, standardTab: standardTab
    }
}

// Replaces entry `selected` by a colour; the current mode selects it and the other pens that
// use that entry take the new colour.
function update(list, indexes, mode, selected, hex) {
    if (selected < 0 || selected >= list.length)
        return { list: list, indexes: indexes, events: [], changed: false }
    const next = list.slice()
    next[selected] = hex
    const nextIndexes = indexes.slice()
    nextIndexes[mode] = selected
    const events = [{ name: "selectedColorChanged", color: hex, close: true }]
    for (const penMode of penModes) {
        if (penMode !== mode && nextIndexes[penMode] === selected)
            events.push({ name: "aboutToSetPenSourceColor", mode: penMode, color: hex })
    }
    return { list: next, indexes: nextIndexes, events: events, changed: true, shown: selected }
}

// The entry an edit of the shown list meant in a list re-read from the settings (another panel
// may have changed it since): the same place when it still holds the same colour, else the
// first entry of that colour, else -1.
function relocate(freshList, shownList, selected) {
    if (selected < 0 || selected >= shownList.length)
        return -1
    const color = String(shownList[selected]).toLowerCase()
    if (selected < freshList.length && String(freshList[selected]).toLowerCase() === color)
        return selected
    return indexOfColor(freshList, color)
}
