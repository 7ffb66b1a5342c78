.pragma library

// The room views' rules as plain functions: what a failed join says, which room id a typed
// code joins, what the host's screen-follow message changes and where the follow mask's frame
// lies. The views call them; the tests check them as tables.

const connectionLimitText = "Unable to join the Cloud Whiteboard. The number of connections has reached the limit."
const connectionText = "Unable to use Cloud Whiteboard. Please check the Internet connection again."
const invalidRoomText = "Invalid Room ID. Please try again."

// The room a typed code joins: rooms of type "C" carry the prefix the field draws before the
// text.
function roomIdFor(enteredId) {
    return "C" + String(enteredId ?? "")
}

// "Join" is offered for a room id and a name that is not only blanks.
function canJoin(enteredId, name) {
    return String(enteredId ?? "") !== "" && String(name ?? "").trim() !== ""
}

// A failed join by the room server's code: "4221" closes the pop with the connection-limit
// message, "4226" and "422" only mark the room id field, anything else closes the pop with the
// connection message.
function joinFailure(code) {
    const text = String(code ?? "")
    if (text === "4221")
        return { closePop: true, markField: false, message: connectionLimitText, limitReached: true }
    if (text === "4226" || text === "422")
        return { closePop: false, markField: true, message: "", limitReached: false }
    return { closePop: true, markField: false, message: connectionText, limitReached: false }
}

function _isEmpty(value) {
    return value === undefined || value === null || value === ""
}

// The shared page and rectangle after the host's screen-follow message `obj`: a non-empty page
// id replaces the page; a "visible_rect" of 0 clears the rectangle, otherwise each of its "x"
// and "y" present and each non-zero "width" and "height" replaces that part.
function mergeScreenFollow(obj, pageId, rect) {
    const result = { pageId: pageId, x: rect.x, y: rect.y, width: rect.width, height: rect.height }
    if (!obj)
        return result
    const page = obj["current_page_id"]
    if (!_isEmpty(page))
        result.pageId = String(page)
    if (!("visible_rect" in obj))
        return result
    const shared = obj["visible_rect"]
    if (shared === 0 || shared === "0" || shared === null || typeof shared !== "object") {
        result.x = result.y = result.width = result.height = 0
        return result
    }
    for (const key of ["x", "y"]) {
        if (key in shared && isFinite(Number(shared[key])))
            result[key] = Number(shared[key])
    }
    for (const key of ["width", "height"]) {
        const value = Number(shared[key])
        if (key in shared && isFinite(value) && value !== 0)
            result[key] = value
    }
    return result
}

// Where the shared rectangle lies on a client's screen of screenWidth x screenHeight, given the
// part of the page the client shows (`visible`, page coordinates). Without a usable view the
// frame is the whole screen, as it is for the host.
function followFrame(shared, visible, screenWidth, screenHeight) {
    if (!visible || !(visible.width > 0) || !(visible.height > 0))
        return { x: 0, y: 0, width: screenWidth, height: screenHeight }
    return {
        x: (shared.x - visible.x) / visible.width * screenWidth,
        y: (shared.y - visible.y) / visible.height * screenHeight,
        width: shared.width / visible.width * screenWidth,
        height: shared.height / visible.height * screenHeight
    }
}

// The four shades around `frame` on the screen: above, below, left and right of it, each cut
// to the screen and never negative.
function maskRects(frame, screenWidth, screenHeight) {
    const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v))
    const left = clamp(frame.x, 0, screenWidth)
    const right = clamp(frame.x + frame.width, left, screenWidth)
    const top = clamp(frame.y, 0, screenHeight)
    const bottom = clamp(frame.y + frame.height, top, screenHeight)
    return [
        { x: 0, y: 0, width: screenWidth, height: top },
        { x: 0, y: bottom, width: screenWidth, height: screenHeight - bottom },
        { x: 0, y: top, width: left, height: bottom - top },
        { x: right, y: top, width: screenWidth - right, height: bottom - top }
    ]
}
