.pragma library

// The toolbars' decisions, free of QML items: which canvas mode an editor mode draws with, where
// the indicator line goes, which pops count as open, which page button shows, how wide the paste
// bar is, what a change of the camera list asks for, and where a pop opens. The main and the
// presentation toolbar both use them; callers hand in plain values.

// The editor modes (the numbers of MVLStyle).
const SelectMode = 0
const PenMode = 1
const EraseMode = 2
const TextMode = 3
const BrushMode = 4
const DualPenMode = 5
const HighlightMode = 6
const FingerEraserMode = 7
const MemoMode = 8
const LaserPointerMode = 9

// The page limits: locally, and in a room.
const MaxLocalPages = 999
const MaxSharedPages = 30

function isPenMode(mode) {
    return mode === PenMode || mode === DualPenMode || mode === BrushMode
        || mode === HighlightMode || mode === LaserPointerMode
}

function isEraserMode(mode) {
    return mode === EraseMode || mode === FingerEraserMode
}

// The name of the canvas mode (an enumerator of the canvas view) an editor mode draws with.
function canvasModeName(mode) {
    switch (mode) {
    case PenMode:
    case DualPenMode:
    case HighlightMode:
        return "ModePolyline"
    case BrushMode:
        return "ModeCalligraphy"
    case EraseMode:
        return "ModeDeathray"
    case FingerEraserMode:
        return "ModeEraser"
    case LaserPointerMode:
        return "ModeLaserPointer"
    default:
        return "ModeSelect"
    }
}

// The highlighter paints with square ends so that its strokes join into a band; every other pen
// ends round.
function isSquareCap(mode) {
    return mode === HighlightMode
}

// The button the indicator line sits under: "insert", "import" or "toolbox" while one of those
// pops is visible (the one whose state is open, else "select"), otherwise the button of the mode:
// "select", "pen", "eraser" or "text". `pops` maps each pop name to { visible, open }; a bar
// without one of these pops leaves it out.
function indicatorTarget(pops, mode) {
    pops = pops || {}
    const names = ["insert", "import", "toolbox"]
    const shown = names.filter(name => pops[name] && pops[name].visible)
    if (shown.length > 0) {
        const open = names.find(name => pops[name] && pops[name].open)
        return open || "select"
    }
    if (mode === SelectMode)
        return "select"
    if (isPenMode(mode))
        return "pen"
    if (isEraserMode(mode))
        return "eraser"
    if (mode === TextMode)
        return "text"
    return "select"
}

// Whether any of the given pops is visible: the canvas draws no point for the tap that only
// closes a pop.
function isBarOpened(visibleFlags) {
    return (visibleFlags || []).some(flag => !!flag)
}

// The page limit of the document: 999 pages while editing alone, 30 in a room.
function maxPages(isLocalEditing) {
    return isLocalEditing ? MaxLocalPages : MaxSharedPages
}

// Next page and Add a new page share one place: Add shows on the last page (and stays while it
// is pressed), Next on every other page. Add is enabled while the user controls the board, is
// no room client, and the page limit allows one more page.
function pageButtons(state) {
    const last = state.pageIndex >= state.pageCount - 1
    const showAdd = last || !!state.addPressed
    return {
        showNext: !last && !state.addPressed,
        showAdd: showAdd,
        addEnabled: !!state.isUserControlled && !state.isRoomClient
                    && state.pageCount + 1 <= maxPages(!!state.isLocalEditing)
    }
}

// The paste bar's width: 1.333 button widths per visible button, nothing without one.
function pasteBarWidth(visibleButtons, buttonSize) {
    return visibleButtons > 0 ? 1.333 * buttonSize * visibleButtons : 0
}

// What a new camera list asks for, given the stored list and whether the camera widget shows:
// { store, close, openDeviceId }. An empty list closes the widget; a longer list with the widget
// hidden offers the new device (the first position whose id differs, else the last entry);
// anything else only stores the list.
function cameraChange(stored, next, widgetVisible) {
    stored = stored || []
    next = next || []
    const result = { store: next, close: false, openDeviceId: "" }
    if (next.length === 0) {
        result.close = true
        return result
    }
    if (next.length > stored.length && !widgetVisible) {
        let added = next[next.length - 1]
        for (let i = 0; i < stored.length; ++i) {
            if (idOf(next[i]) !== idOf(stored[i])) {
                added = next[i]
                break
            }
        }
        result.openDeviceId = idOf(added)
    }
    return result
}

function idOf(device) {
    if (device === null || device === undefined)
        return ""
    if (typeof device === "string")
        return device
    return String(device.deviceId !== undefined ? device.deviceId : device.id)
}

// Where a pop of a bar opens: centred on its button, animated from (startX, startY) to
// (endX, endY), in toolbar coordinates. `p` holds barX, barY, barHeight, buttonX, buttonWidth,
// popWidth, popHeight, toolbarHeight, portrait, onMainBar, gap (24 × s; the join pops use 30 %
// of the main bar's height) and optionally maxRight, a right edge the pop must not pass.
// In landscape pops open above the toolbar; in portrait the main bar's pops open upward from
// the main bar and the other bars' pops downward below their bar.
function popPlacement(p) {
    let x = p.barX + p.buttonX + (p.buttonWidth - p.popWidth) / 2
    if (p.maxRight !== undefined && p.maxRight !== null)
        x = Math.min(x, p.maxRight - p.popWidth)
    let endY
    let startY
    if (!p.portrait) {
        startY = -p.popHeight / 2
        endY = -p.popHeight - p.gap
    } else if (p.onMainBar) {
        endY = p.barY - p.popHeight - p.gap
        startY = endY + p.popHeight / 2
    } else {
        endY = p.barY + p.barHeight + p.gap
        startY = endY - p.popHeight / 2
    }
    return { startX: x, endX: x, startY: startY, endY: endY }
}

// Where the bars of the main toolbar go, in toolbar coordinates, and the one factor they all
// shrink by, so that no bar covers another or passes the toolbar's edges. `p` holds the
// toolbar's width, portrait, the bars' natural widths left, paste, main, right and navigation
// (0 for a bar that does not show), pasteGap (the room before the paste bar, which does not
// shrink) and gap (the least room between two bars, shrinking with them).
// Landscape has one row: the left bar at the left edge, the paste bar after it, the right bar at
// the right edge and the main bar centred, or moved aside into the room between them when centred
// it would come too close to one. Portrait has two: the left, paste and right bars at the top,
// the main bar and the navigation bar at the bottom. A row wider than the toolbar shrinks every
// bar by the same factor (`scale`, at most 1), the main bar's buttons staying as large as the
// others'.
function barLayout(p) {
    const left = p.left || 0
    const paste = p.paste || 0
    const pasteGap = paste > 0 ? (p.pasteGap || 0) : 0
    const main = p.main || 0
    const right = p.right || 0
    const navigation = p.portrait ? (p.navigation || 0) : 0
    const gap = p.gap || 0
    const width = Math.max(0, p.width || 0)

    const rows = p.portrait
        ? [{ start: left + paste, fixed: pasteGap, centre: 0, end: right },
           { start: 0, fixed: 0, centre: main, end: navigation }]
        : [{ start: left + paste, fixed: pasteGap, centre: main, end: right }]
    let scale = 1
    for (const row of rows)
        scale = Math.min(scale, rowScale(row, width, gap))

    const mainRow = p.portrait ? rows[1] : rows[0]
    const startEnd = mainRow.start > 0 ? mainRow.start * scale + mainRow.fixed : 0
    const endX = width - mainRow.end * scale
    const mainWidth = main * scale
    const lowest = startEnd + (startEnd > 0 ? gap * scale : 0)
    const highest = endX - (mainRow.end > 0 ? gap * scale : 0) - mainWidth
    const centred = (width - mainWidth) / 2
    return {
        scale: scale,
        leftX: 0,
        pasteX: left * scale + pasteGap,
        mainX: Math.max(lowest, Math.min(centred, highest)),
        rightX: width - right * scale,
        navigationX: width - navigation * scale
    }
}

// The factor a row of bars shrinks by to fit `width`: bars at the start (with a fixed room
// among them that does not shrink), an optional centre bar, and a bar at the end, with `gap`
// between neighbours.
function rowScale(row, width, gap) {
    const bars = [row.start, row.centre, row.end].filter(size => size > 0)
    const natural = bars.reduce((sum, size) => sum + size, 0) + Math.max(0, bars.length - 1) * gap
    const room = width - row.fixed
    if (natural <= 0 || natural <= room)
        return 1
    return Math.max(0, room) / natural
}

// A movable bar's position kept inside its parent: each coordinate within [0, parent − size].
function clampInside(x, y, width, height, parentWidth, parentHeight) {
    return {
        x: Math.max(0, Math.min(x, parentWidth - width)),
        y: Math.max(0, Math.min(y, parentHeight - height))
    }
}

// The y of a pop beside a movable bar: `gap` above the bar, or `gap` below it when above would
// leave the parent.
function popAboveOrBelow(barY, barHeight, popHeight, gap) {
    const above = barY - popHeight - gap
    return above >= 0 ? above : barY + barHeight + gap
}

// ---- presentation toolbar ----

// The presentation bar's indicator: "tools" while its toolbox pop is open, else the tool of the
// mode; that bar has no Text button, so text mode shows under Select.
function presentationIndicatorTarget(toolboxOpen, mode) {
    const target = indicatorTarget({ toolbox: { visible: toolboxOpen, open: toolboxOpen } }, mode)
    if (target === "toolbox")
        return "tools"
    return target === "text" ? "select" : target
}

// Where a movable bar goes when a drag moves it by (dx, dy) from (startX, startY): as far as the
// drag asks, never out of its parent (a bar larger than the parent keeps its top-left corner in).
function draggedPosition(startX, startY, dx, dy, barWidth, barHeight, parentWidth, parentHeight) {
    return clampInside(startX + dx, startY + dy, barWidth, barHeight,
                       Math.max(parentWidth, barWidth), Math.max(parentHeight, barHeight))
}

// A pop of a movable bar, in the bar's parent: centred on its button and kept inside the parent's
// width; `gap` above the bar, or below it when there is no room above. A pop placed below that
// would pass the parent's bottom moves up to end there when `fitBottom` is set (the page strip).
function movableBarPopPlacement(barX, barY, barHeight, buttonX, buttonWidth, popWidth, popHeight,
                                parentWidth, parentHeight, gap, fitBottom) {
    const x = Math.max(0, Math.min(barX + buttonX + (buttonWidth - popWidth) / 2, parentWidth - popWidth))
    let y = popAboveOrBelow(barY, barHeight, popHeight, gap)
    const below = y > barY
    if (below && fitBottom && y + popHeight > parentHeight)
        y = Math.max(0, parentHeight - popHeight)
    return { x: x, y: y, below: below }
}

// A movable bar's home: centred across the parent, `gap` above its bottom in landscape, in the
// vertical middle in portrait.
function movableBarHome(parentWidth, parentHeight, barWidth, barHeight, gap, portrait) {
    return {
        x: (parentWidth - barWidth) / 2,
        y: portrait ? (parentHeight - barHeight) / 2 : parentHeight - barHeight - gap
    }
}

// The stroke width of a pen pop's width index: the laser pointer has widths of its own.
function lineWidthFor(mode, index, widths, laserWidths) {
    const list = mode === LaserPointerMode ? laserWidths : widths
    return list[Math.max(0, Math.min(index, list.length - 1))]
}
