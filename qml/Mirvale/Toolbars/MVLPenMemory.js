.pragma library

// The pen types of the pen pop: the one table between the editor's mode numbers and the colour
// panel's, and what the pop remembers per type while the program runs.

// Editor modes and colour-panel modes share names but not numbers; this table is the only
// place that pairs them.
var types = [
    { editorMode: 1, panelMode: 0, name: "normal", defaultColor: "#ff4a6ee4", widthIndex: 0 },
    { editorMode: 6, panelMode: 1, name: "highlighter", defaultColor: "#ffed00", widthIndex: 5 },
    { editorMode: 5, panelMode: 2, name: "2colors", defaultColor: "#ff4a6ee4", widthIndex: 0 },
    { editorMode: 4, panelMode: 3, name: "brush", defaultColor: "#ff4a6ee4", widthIndex: 0 },
    { editorMode: 9, panelMode: 9, name: "laser", defaultColor: "#fffd2e3a", widthIndex: 0 }
]

var penMode = 1
var brushMode = 4
var highlightMode = 6
var laserPointerMode = 9

var widths = [3, 6, 12, 20, 28, 36]
var laserWidths = [12, 20, 28, 36]

function typeOfEditorMode(editorMode) {
    for (const type of types) {
        if (type.editorMode === editorMode)
            return type
    }
    return null
}

function typeOfPanelMode(panelMode) {
    for (const type of types) {
        if (type.panelMode === panelMode)
            return type
    }
    return null
}

function panelModeFor(editorMode) {
    const type = typeOfEditorMode(editorMode)
    return type ? type.panelMode : -1
}

function editorModeFor(panelMode) {
    const type = typeOfPanelMode(panelMode)
    return type ? type.editorMode : -1
}

// The pen types whose colour and width the pop remembers (the dual pen has none of its own).
function isRememberedMode(editorMode) {
    return editorMode === penMode || editorMode === highlightMode || editorMode === brushMode
            || editorMode === laserPointerMode
}

// The widths offered for a type: the laser's four, none for the brush, else the six pen widths.
function widthsFor(editorMode) {
    if (editorMode === laserPointerMode)
        return laserWidths
    if (editorMode === brushMode)
        return []
    return widths
}

// The width value of an index for a type (the brush uses the pen widths for its index).
function widthOf(editorMode, index) {
    const list = editorMode === laserPointerMode ? laserWidths : widths
    return list[Math.max(0, Math.min(list.length - 1, index | 0))]
}

// The index of a width value among a type's widths; 0 when it is none of them.
function widthIndexOf(editorMode, width) {
    const list = editorMode === laserPointerMode ? laserWidths : widths
    const index = list.indexOf(Math.round(width))
    return index < 0 ? 0 : index
}

// A fresh memory: every remembered type at its defaults.
function newMemory() {
    const memory = {}
    for (const type of types) {
        if (isRememberedMode(type.editorMode))
            memory[type.editorMode] = { color: type.defaultColor, widthIndex: type.widthIndex }
    }
    return memory
}

function defaultColorOf(editorMode) {
    const type = typeOfEditorMode(editorMode)
    return type ? type.defaultColor : types[0].defaultColor
}

// Which types the pop offers: the pen and highlighter always, the brush outside presentation
// mode when calligraphy is available, the laser only in presentation mode; never the dual pen.
function isShown(editorMode, isPresentationMode, usingCalligraphy) {
    switch (editorMode) {
    case penMode:
    case highlightMode:
        return true
    case brushMode:
        return usingCalligraphy && !isPresentationMode
    case laserPointerMode:
        return isPresentationMode
    default:
        return false
    }
}

// Whether the editor's mode has no place in the new presentation state (the brush exists only
// outside it, the laser only inside), so that the pen must take over.
function needsReset(editorMode, isPresentationMode) {
    return (isPresentationMode && editorMode === brushMode)
            || (!isPresentationMode && editorMode === laserPointerMode)
}

// The analytics name of a type.
function analyticsName(editorMode) {
    const type = typeOfEditorMode(editorMode)
    return type ? type.name : "normal"
}
