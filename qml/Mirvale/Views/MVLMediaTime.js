.pragma library

// mm:ss, or hh:mm:ss from one hour on.
function format(ms) {
    const total = Math.max(0, Math.floor((ms || 0) / 1000))
    const h = Math.floor(total / 3600), m = Math.floor((total % 3600) / 60), s = total % 60
    const two = n => (n < 10 ? "0" : "") + n
    return (h > 0 ? two(h) + ":" : "") + two(m) + ":" + two(s)
}

// The size of a new video item: the picture plus the control bar (the minimum plus the bar when
// the picture size is unknown), shrunk to 80 % of the visible area when it reaches its edge,
// grown to the minimum when smaller, each side at least the minimum's.
function fittedVideoSize(resolution, hasResolution, barHeight, visible, minimum) {
    let w = hasResolution ? resolution.width : minimum.width
    let h = (hasResolution ? resolution.height : minimum.height) + barHeight
    if (w >= visible.width || h >= visible.height) {
        const f = Math.min(visible.width * 0.8 / w, visible.height * 0.8 / h)
        w *= f
        h *= f
    } else if (w < minimum.width && h < minimum.height) {
        const f = Math.max(minimum.width / w, minimum.height / h)
        w *= f
        h *= f
    }
    return Qt.size(Math.max(w, minimum.width), Math.max(h, minimum.height))
}
