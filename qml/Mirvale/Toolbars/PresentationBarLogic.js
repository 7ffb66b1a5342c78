.pragma library

// The presentation toolbar's decisions, free of any item so that they can be checked alone.
// Modes are the editor's (MVLStyle): select 0, pen 1, erase 2, text 3, brush 4, dual pen 5,
// highlight 6, finger eraser 7, memo 8, laser pointer 9.

function isPenMode(mode) {
    return mode === 1 || mode === 4 || mode === 5 || mode === 6 || mode === 9
}

function isEraserMode(mode) {
    return mode === 2 || mode === 7
}

// The tool button the indicator line sits under: "tools" while the toolbox pop is open, else the
// button of the mode's tool, "select" for modes without one.
function indicatorTarget(toolboxOpen, mode) {
    if (toolboxOpen)
        return "tools"
    if (isPenMode(mode))
        return "pen"
    if (isEraserMode(mode))
        return "eraser"
    return "select"
}

function clamp(value, low, high) {
    return Math.max(low, Math.min(value, high))
}

// Where the bar goes when a drag moves it by (dx, dy) from (startX, startY): as far as the drag
// asks, but never out of the bounds { x, y, width, height } (the bar's parent). A bar larger than
// its bounds keeps its top-left corner in them.
function draggedPosition(startX, startY, dx, dy, barWidth, barHeight, bounds) {
    return {
        x: clamp(startX + dx, bounds.x, Math.max(bounds.x, bounds.x + bounds.width - barWidth)),
        y: clamp(startY + dy, bounds.y, Math.max(bounds.y, bounds.y + bounds.height - barHeight))
    }
}

// A pop's place for a button of the bar, in the bar's parent: centred on the button and kept
// inside the parent's width; `gap` above the bar, or `gap` below it when there is no room above.
// `below` tells which one was taken. A pop placed below that would pass the parent's bottom is
// moved up to end there when `fitBottom` is set (the thumbnail view).
function popPlacement(barX, barY, barHeight, buttonX, buttonWidth, popWidth, popHeight,
                      parentWidth, parentHeight, gap, fitBottom) {
    const x = clamp(barX + buttonX + (buttonWidth - popWidth) / 2, 0, Math.max(0, parentWidth - popWidth))
    const above = barY - gap - popHeight
    if (above >= 0)
        return { x: x, y: above, below: false }
    let y = barY + barHeight + gap
    if (fitBottom && y + popHeight > parentHeight)
        y = Math.max(0, parentHeight - popHeight)
    return { x: x, y: y, below: true }
}

// The bar's home: centred across the parent, `gap` above the parent's bottom in landscape, in
// the vertical middle in portrait.
function homePosition(parentWidth, parentHeight, barWidth, barHeight, gap, portrait) {
    return {
        x: (parentWidth - barWidth) / 2,
        y: portrait ? (parentHeight - barHeight) / 2 : parentHeight - barHeight - gap
    }
}

// The pen pop's width index in the widths the pen type offers: the laser pointer has its own.
function lineWidthFor(mode, index, widths, laserWidths) {
    const list = mode === 9 ? laserWidths : widths
    return list[clamp(index, 0, list.length - 1)]
}
