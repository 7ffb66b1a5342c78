.pragma library

// The browser window's rules as plain functions of plain values: what an address field's text
// loads, where a screenshot of the page lands on the board, and the window's size limits.

// The address that `text` loads: the text itself when it reads as an address (`isUrl`, the
// application context's answer), else the search page asked for the text under the key "q".
// An empty search page gives "" (nothing is loaded).
function addressFor(text, isUrl, searchPage) {
    if (isUrl)
        return text
    const page = String(searchPage || "")
    if (page === "")
        return ""
    const hash = page.indexOf("#")
    const base = hash < 0 ? page : page.substring(0, hash)
    const joiner = base.indexOf("?") < 0 ? "?" : (/[?&]$/.test(base) ? "" : "&")
    return base + joiner + "q=" + encodeURIComponent(text)
}

// Where a screenshot of the page goes on the board. `corners` holds the page area's corners in
// page coordinates (topLeft, topRight, bottomLeft, bottomRight), `size` its size on the page,
// `viewport` the page's visible rectangle. The picture is put near the corner of the window
// that lies furthest inside the viewport, so that it lands where the teacher can see it.
function screenshotPlace(corners, size, viewport) {
    const right = viewport.x + viewport.width
    const bottom = viewport.y + viewport.height
    const w = size.width
    const h = size.height
    const tr = corners.topRight, br = corners.bottomRight, bl = corners.bottomLeft
    if (tr.x > right && tr.y < viewport.y)
        return { x: corners.bottomLeft.x - 0.1 * w, y: corners.bottomLeft.y - 0.9 * h }
    if (br.x > right && br.y > bottom)
        return { x: corners.topLeft.x - 0.1 * w, y: corners.topLeft.y - 0.1 * h }
    if (bl.x < viewport.x && bl.y > bottom)
        return { x: corners.topRight.x - 0.9 * w, y: corners.topRight.y - 0.1 * h }
    return { x: br.x - 0.9 * w, y: br.y - 0.9 * h }
}

// The grip's step: an axis whose new size would leave the allowed range keeps its size.
function gripStep(size, dx, dy, smallest, largest) {
    const inRange = (value, low, high) => value >= low && value <= high
    return {
        dx: inRange(size.width + dx, smallest.width, largest.width) ? dx : 0,
        dy: inRange(size.height + dy, smallest.height, largest.height) ? dy : 0
    }
}
