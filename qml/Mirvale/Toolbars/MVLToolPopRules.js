.pragma library

// The tool pops' arithmetic, free of QML items.

// The table size under a pointer at (x, y) on the size grid: the cell under it counted from 1,
// at least 1 (a pointer on the top or left line still means the first row or column) and at
// most the grid's size.
function tableSize(x, y, cellWidth, cellHeight, rowCount, columnCount) {
    const clamp = (v, max) => Math.max(1, Math.min(max, v))
    return {
        rows: clamp(Math.ceil(y / cellHeight), rowCount),
        columns: clamp(Math.ceil(x / cellWidth), columnCount)
    }
}

// The width of a row of n buttons with gaps before, between and after them.
function rowWidth(n, buttonWidth, gap) {
    return n * buttonWidth + (n + 1) * gap
}

// The rows a grid of n buttons needs at `columns` buttons per row.
function gridRows(n, columns) {
    return Math.ceil(n / columns)
}

// How many of a grid's buttons are shown (their own `shown`, not the effective visibility,
// which is false for all of them while the pop itself is hidden).
function shownCount(buttons) {
    let n = 0
    for (let i = 0; i < buttons.length; ++i) {
        if (buttons[i].shown === true)
            ++n
    }
    return n
}
