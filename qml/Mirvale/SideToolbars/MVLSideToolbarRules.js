.pragma library

// The side toolbar's decisions, free of QML items so that they can be checked in isolation.

// The bar that fits a selection, by name, or "" for none.
// selection: { controlled, count, isLocked, isInfiniteClone, type } where type is the item type
// of a single selected item; barsByType maps item types to bar names.
// Locked and infinite-clone selections come first: they offer only their way back.
function chooseBar(selection, barsByType) {
    if (!selection || !selection.controlled || !(selection.count > 0))
        return ""
    if (selection.isLocked)
        return "MVLUnlockSideToolBar"
    if (selection.isInfiniteClone)
        return "MVLUnInfiniteCloneSideToolBar"
    if (selection.count > 1)
        return "MVLGroupSideToolBar"
    const name = barsByType ? barsByType[selection.type] : undefined
    return typeof name === "string" ? name : ""
}

// Where a bar goes beside a selection, all in the host's coordinates:
// rect the selection's box; handle the bottom-right corner of its rotate handle (null when the
// handle is not shown); bar { width, height, buttonWidth, isRevealer }; screen { width, height }.
// Gives { visible, x, y }; a selection wholly off the screen hides the bar.
function placeBar(rect, handle, bar, screen) {
    if (rect.x + rect.width < 0 || rect.x > screen.width
            || rect.y + rect.height < 0 || rect.y > screen.height)
        return { visible: false, x: 0, y: 0 }

    // A single-button bar (as high as its button is wide) keeps a wider gap.
    const margin = bar.height * (Math.abs(bar.height - bar.buttonWidth) < 0.5 ? 0.5 : 0.375)
    const handleY = handle ? handle.y : rect.y
    const handleBottom = handle ? handle.y : rect.y + rect.height

    let x, y
    if (bar.isRevealer) {
        x = rect.x + rect.width - bar.width + (bar.width - bar.buttonWidth) / 2 - margin
        y = rect.y + margin + bar.buttonWidth + margin
    } else {
        x = rect.x + (rect.width - bar.width) / 2
        y = Math.min(rect.y, handleY) - bar.height - margin
    }

    if (y < 0) {
        if (bar.isRevealer) {
            y = 0
        } else {
            const below = Math.max(rect.y + rect.height, handleBottom) + margin
            if (below + bar.height <= screen.height)
                y = below
            else
                y = rect.y + margin > 0 ? rect.y + margin : margin
        }
    } else if (y + bar.height > screen.height) {
        y = screen.height - bar.height
    }

    x = Math.max(0, Math.min(x, screen.width - bar.width))
    return { visible: true, x: x, y: y }
}
