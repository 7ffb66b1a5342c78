.pragma library

// The participants panel's rules, kept apart from the views so that they can be checked as
// tables: who is listed where and in which order, what the counters say, how a member is named
// and what the host's editing switches may do.

// Members beside the host that may hold the editing right at once.
const editableUpperLimit = 250

// A member's shown name: "User" when the room gave a blank one.
function displayName(name) {
    const text = name === undefined || name === null ? "" : String(name)
    return text.trim() === "" ? "User" : text
}

// The letter an avatar without picture shows: the first character of the shown name, both code
// units of a surrogate pair, so that a name starting with an emoji shows it whole.
function initial(name) {
    const text = displayName(name)
    const first = text.charCodeAt(0)
    if (first >= 0xd800 && first <= 0xdbff && text.length > 1) {
        const second = text.charCodeAt(1)
        if (second >= 0xdc00 && second <= 0xdfff)
            return text.substring(0, 2)
    }
    return text.charAt(0)
}

// The note under a name: "Host", "Me" or both, joined by ", "; empty for anyone else.
function roleText(isHost, isSelf) {
    const roles = []
    if (isHost)
        roles.push("Host")
    if (isSelf)
        roles.push("Me")
    return roles.join(", ")
}

// Avatars are only fetched from the web; a peer's picture address naming a local file or any
// other scheme shows the letter instead.
function isLoadableImage(url) {
    const text = url === undefined || url === null ? "" : String(url)
    return /^https?:\/\/[^\/?#\s]+/i.test(text)
}

// Raise times are the room's time stamps; numbers compare as numbers, anything else as text.
function compareRaiseTimes(a, b) {
    const x = Number(a)
    const y = Number(b)
    if (String(a ?? "") !== "" && String(b ?? "") !== "" && !isNaN(x) && !isNaN(y))
        return x < y ? -1 : x > y ? 1 : 0
    const s = String(a ?? "")
    const t = String(b ?? "")
    return s < t ? -1 : s > t ? 1 : 0
}

function _first(a, b, key) {
    if (!!a[key] === !!b[key])
        return 0
    return a[key] ? -1 : 1
}

// The panel's order: oneself, the host, pinned members, raised hands (earlier first), open
// cameras, online members, then the names compared in upper case.
function compareMembers(a, b) {
    for (const key of ["isSelf", "isHost", "isPinned", "isHandRaised"]) {
        const order = _first(a, b, key)
        if (order !== 0)
            return order
    }
    if (a.isHandRaised && b.isHandRaised) {
        const order = compareRaiseTimes(a.raiseHandTime, b.raiseHandTime)
        if (order !== 0)
            return order
    }
    for (const key of ["isCamOpened", "isOnline"]) {
        const order = _first(a, b, key)
        if (order !== 0)
            return order
    }
    const x = String(a.clientName ?? "").toUpperCase()
    const y = String(b.clientName ?? "").toUpperCase()
    return x < y ? -1 : x > y ? 1 : 0
}

function sorted(members) {
    return Array.from(members).sort(compareMembers)
}

// The members a section lists, in the panel's order: the online members for the one section
// of an ordinary room, the teachers or the students of a classroom.
function sectionMembers(members, character) {
    const all = Array.from(members)
    let chosen
    switch (character) {
    case "Teachers":
        chosen = all.filter(member => member.isTeacher)
        break
    case "Students":
        chosen = all.filter(member => !member.isTeacher)
        break
    default:
        chosen = all.filter(member => member.isOnline)
    }
    return sorted(chosen)
}

// The counters of the panel and the raise order: members with a raised hand, earliest first,
// numbered from 1. `orders` maps a member's id (objectName) to its number.
function count(members) {
    const all = Array.from(members)
    const result = {
        self: null, online: 0, teachers: 0, teachersOnline: 0, students: 0, studentsOnline: 0,
        raised: 0, orders: {}
    }
    for (const member of all) {
        if (member.isSelf && !result.self)
            result.self = member
        if (member.isOnline)
            ++result.online
        if (member.isTeacher) {
            ++result.teachers
            if (member.isOnline)
                ++result.teachersOnline
        } else {
            ++result.students
            if (member.isOnline)
                ++result.studentsOnline
        }
    }
    const raised = all.filter(member => member.isHandRaised)
    raised.sort((a, b) => compareRaiseTimes(a.raiseHandTime, b.raiseHandTime))
    raised.forEach((member, index) => result.orders[member.objectName] = index + 1)
    result.raised = raised.length
    return result
}

// "Editable All" for a room of memberCount members (the host among them): everyone but the
// host may be given the right up to the limit.
function editableAll(memberCount, limit = editableUpperLimit) {
    if (memberCount > limit + 1)
        return { refused: true, message: "Can not editable over %1 people".replace("%1", limit) }
    return { refused: false, message: "" }
}

// What the host's click on a member's editable badge does: nothing for the host, "revoke" for a
// member with the right (always possible, so that the host can make room under the limit),
// "refuse" for a grant at the limit, else "grant".
function editableToggle(member, editableCount, limit = editableUpperLimit) {
    if (!member || member.isHost)
        return "none"
    if (member.isEditable)
        return "revoke"
    return editableCount >= limit ? "refuse" : "grant"
}
