.pragma library

// The screen capture's frame: its default, the handles that resize it, the touch moves and the
// place of its button bar. Frames are { x, y, width, height } in screen coordinates; sizes in
// pixels already multiplied by the UI scale.

// The frame the capture opens with: 684 x 440 units centred, never larger than the screen.
function defaultFrame(screenWidth, screenHeight, unit) {
    var width = Math.min(684 * unit, screenWidth)
    var height = Math.min(440 * unit, screenHeight)
    return { x: (screenWidth - width) / 2, y: (screenHeight - height) / 2, width: width, height: height }
}

function fullFrame(screenWidth, screenHeight) {
    return { x: 0, y: 0, width: screenWidth, height: screenHeight }
}

// The edges each of the eight handles moves.
function handleEdges(handle) {
    return {
        left: handle === "topLeft" || handle === "left" || handle === "bottomLeft",
        right: handle === "topRight" || handle === "right" || handle === "bottomRight",
        top: handle === "topLeft" || handle === "top" || handle === "topRight",
        bottom: handle === "bottomLeft" || handle === "bottom" || handle === "bottomRight"
    }
}

// The frame after dragging `handle` by (dx, dy), or null when the step is ignored (the frame
// would be smaller than `minSize` or larger than the screen). A left or top edge that would
// leave the screen stays where it is, each edge on its own.
function dragHandle(frame, handle, dx, dy, minSize, screenWidth, screenHeight) {
    var edges = handleEdges(handle)
    var x = frame.x, y = frame.y, width = frame.width, height = frame.height
    if (edges.left && x + dx >= 0) {
        x += dx
        width -= dx
    }
    if (edges.right)
        width += dx
    if (edges.top && y + dy >= 0) {
        y += dy
        height -= dy
    }
    if (edges.bottom)
        height += dy
    if (width < minSize || height < minSize || width > screenWidth || height > screenHeight)
        return null
    x = Math.max(0, x)
    y = Math.max(0, y)
    return { x: x, y: y, width: Math.min(screenWidth - x, width), height: Math.min(screenHeight - y, height) }
}

// The frame moved by one touch point, kept on the screen.
function moveFrame(frame, dx, dy, screenWidth, screenHeight) {
    return {
        x: Math.min(Math.max(0, frame.x + dx), Math.max(0, screenWidth - frame.width)),
        y: Math.min(Math.max(0, frame.y + dy), Math.max(0, screenHeight - frame.height)),
        width: frame.width,
        height: frame.height
    }
}

// The frame four touch points span: at least `minSize` each way, pulled back onto the screen
// when that minimum would pass its right or bottom edge.
function fourPointFrame(points, minSize, screenWidth, screenHeight) {
    var xs = points.map(function(p) { return p.x })
    var ys = points.map(function(p) { return p.y })
    var minX = Math.min.apply(null, xs), maxX = Math.max.apply(null, xs)
    var minY = Math.min.apply(null, ys), maxY = Math.max.apply(null, ys)
    var width = Math.max(maxX - minX, minSize)
    var height = Math.max(maxY - minY, minSize)
    var x = minX + minSize > screenWidth ? screenWidth - minSize : minX
    var y = minY + minSize > screenHeight ? screenHeight - minSize : minY
    return { x: Math.max(0, x), y: Math.max(0, y), width: width, height: height }
}

// Where the button bar of `barWidth` x `barHeight` goes for `frame`. Inside the frame near its
// bottom when the frame is wide enough; otherwise below it, above it, or beside it (right, else
// left), `spacing` away.
function barPlacement(frame, barWidth, barHeight, cornerSize, spacing, screenWidth, screenHeight) {
    var centredX = frame.x + (frame.width - barWidth) / 2
    if (barWidth <= frame.width - cornerSize)
        return { x: centredX, y: frame.y + frame.height - barHeight - spacing / 2, side: "inside" }
    var below = frame.y + frame.height + spacing
    if (below + barHeight <= screenHeight)
        return { x: centredX, y: below, side: "below" }
    var above = frame.y - barHeight - spacing
    if (above > 0)
        return { x: centredX, y: above, side: "above" }
    var y = frame.y + (frame.height - barHeight) / 2
    var right = frame.x + frame.width + spacing
    if (right + barWidth <= screenWidth)
        return { x: right, y: y, side: "right" }
    return { x: frame.x - spacing - barWidth, y: y, side: "left" }
}

// The full-screen button: full screen frames the whole screen; back to an area gives the default
// frame again, not the one the user had before.
function toggledFrame(isFullScreen, screenWidth, screenHeight, unit) {
    return isFullScreen ? defaultFrame(screenWidth, screenHeight, unit)
                        : fullFrame(screenWidth, screenHeight)
}
