.pragma library

// The score board's rules, apart from the items so that they can be checked alone.

const minTeams = 2
const maxTeams = 8
const maxScore = 99
const maxNameLength = 30
// The "Local device" label, at most ten lists and the "Import CSV" entry.
const maxListEntries = 12

// The change a gesture on a score field makes, from the y values recorded while pressed
// (`ys`, the press first) and the field's middle `middle`: one y above the middle adds one,
// below subtracts one, on it nothing; with more, each step up (smaller y) means +1 and each step
// down -1, the last step that moved deciding.
function gestureDelta(ys, middle) {
    if (!ys || ys.length === 0)
        return 0
    if (ys.length === 1)
        return ys[0] < middle ? 1 : ys[0] > middle ? -1 : 0
    let delta = 0
    for (let i = 1; i < ys.length; ++i) {
        if (ys[i] < ys[i - 1])
            delta = 1
        else if (ys[i] > ys[i - 1])
            delta = -1
    }
    return delta
}

function clampScore(score) {
    return Math.max(0, Math.min(maxScore, score))
}

// True when no team leads: fewer than two teams, or all scores equal.
function isTie(scores) {
    return scores.length < 2 || scores.every(s => s === scores[0])
}

// Which teams wear the crown: those with the highest score, unless it is a tie.
function crowns(scores) {
    if (isTie(scores))
        return scores.map(() => false)
    const highest = Math.max(...scores)
    return scores.map(s => s === highest)
}

function twoDigits(score) {
    return (score < 10 ? "0" : "") + score
}

// The card's size (unscaled) for `teams` on the board (-1: the count page) or a list page.
function cardSize(teams, listPage) {
    if (listPage === "chooser")
        return { width: 648, height: 320 }
    if (listPage === "editor")
        return { width: 648, height: 762 }
    if (teams < 0)
        return { width: 648, height: 577 }
    return { width: 648, height: teams > 4 ? 576 : 364 }
}

function pillHeight(teams) {
    return teams > 4 ? 116 : 64
}

// A stored list made safe to use: { name, list, tag: "" }, or null when it is not one. Every name
// is kept (the board shows the first eight), each cut to the length the editor allows.
function listFromStored(entry) {
    if (!entry || typeof entry !== "object")
        return null
    const name = typeof entry.name === "string" ? entry.name.slice(0, maxNameLength) : ""
    if (name === "" || !Array.isArray(entry.list))
        return null
    const list = entry.list.map(s => String(s === undefined || s === null ? "" : s).slice(0, maxNameLength))
    return { name: name, list: list, tag: "" }
}

function listsFromStored(stored) {
    if (!Array.isArray(stored))
        return []
    return stored.map(listFromStored).filter(l => l !== null)
}

// What a CSV file gives a new list: its name without ".csv" and its first eight entries, each cut
// to the length the editor allows, and at least two.
function listFromCsv(fileName, entries) {
    const name = String(fileName).replace(/\.csv$/i, "").slice(0, maxNameLength)
    const names = (entries || []).slice(0, maxTeams).map(s => String(s).slice(0, maxNameLength))
    while (names.length < minTeams)
        names.push("")
    return { name: name, names: names }
}

// True when one of `lists` (maps with a name) is called `name`.
function isNameTaken(lists, name) {
    return lists.some(l => l.name === name)
}
