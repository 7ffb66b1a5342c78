.pragma library

// The widgets view's placement rules, apart from the items so that they can be checked alone.

// The z values after lifting child `index` of a container whose children have the z values `zs`.
// With n children, large cards use the z values 0..n-1 and pills n..2n-1: every child above the
// lifted one (compared modulo n) steps down by one, and the lifted child goes to the top of its
// own kind. So pills always lie above large cards, and the last lifted of each kind is on top.
function liftedZ(zs, index, isLargeView) {
    const n = zs.length
    const own = ((zs[index] % n) + n) % n
    const result = zs.map(z => ((((z % n) + n) % n) > own ? z - 1 : z))
    result[index] = n - 1 + (isLargeView ? 0 : n)
    return result
}

// True when the rectangles share an area; touching edges and empty rectangles do not overlap.
function overlaps(a, b) {
    if (!a || !b || a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
        return false
    return a.x < b.x + b.width && b.x < a.x + a.width
        && a.y < b.y + b.height && b.y < a.y + a.height
}

// The top-left of a free place for a pill of `size` along the right edge, top down, first fit.
// `others`: the small rectangles ({x, y, width, height}) of the other visible widgets;
// `topRight`: the corner the pills hang from; `spacing`: the gap between pills; `screenHeight`:
// a place that would reach below it moves to the top edge.
//
// The candidate grows by one gap at each of the first two rectangles it is checked against,
// so a place between two pills is taken only when it has room for the pill and those gaps.
function smallPlace(others, size, topRight, spacing, screenHeight) {
    const sorted = others.slice().sort((a, b) => a.y - b.y)
    const candidate = { x: topRight.x - size.width, y: topRight.y, width: size.width, height: size.height }
    let previous = null
    for (let j = 0; j < sorted.length; ++j) {
        if (j === 0 || j === 1)
            candidate.height += spacing
        const rect = sorted[j]
        if (!overlaps(candidate, previous) && !overlaps(candidate, rect)) {
            if (j > 0)
                candidate.y += spacing
            break
        }
        candidate.y = rect.y + rect.height
        previous = rect
        if (j === sorted.length - 1)
            candidate.y += spacing
    }
    if (candidate.y + candidate.height > screenHeight)
        candidate.y = 0
    return { x: candidate.x, y: candidate.y }
}

// `pos` moved by (dx, dy) and kept so that a card of `size` stays inside `bounds`.
function clampedMove(pos, dx, dy, size, bounds) {
    const maxX = Math.max(bounds.x, bounds.x + bounds.width - size.width)
    const maxY = Math.max(bounds.y, bounds.y + bounds.height - size.height)
    return {
        x: Math.min(maxX, Math.max(bounds.x, pos.x + dx)),
        y: Math.min(maxY, Math.max(bounds.y, pos.y + dy))
    }
}

// The widgets' lists are kept in the user settings as JSON text: the settings file cannot read
// back every stored list of maps (one whose texts hold a comma comes back unreadable), while
// JSON text always reads back. `value` is what the setting gives: the JSON text (as the one entry
// of a list, the setting's default type), or a list written by other means.
function storedList(value) {
    if (typeof value === "string")
        value = [value]
    if (!Array.isArray(value))
        return []
    if (value.length === 1 && typeof value[0] === "string") {
        try {
            const parsed = JSON.parse(value[0])
            return Array.isArray(parsed) ? parsed : []
        } catch (error) {
            console.warn("[FAIL] unreadable widget list in the settings:", error)
            return []
        }
    }
    return value
}

function listToStore(list) {
    return JSON.stringify(list)
}
