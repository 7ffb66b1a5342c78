.pragma library

// Completion of a typed font family over a list of families, case-insensitively.

// The index of the first family starting with `typed`; -1 when none does.
function firstMatch(families, typed) {
    var prefix = String(typed).toLowerCase()
    for (var i = 0; i < families.length; ++i) {
        if (String(families[i]).toLowerCase().indexOf(prefix) === 0)
            return i
    }
    return -1
}

// The completion of `typed`: the shortest family starting with it (the first of equally short
// ones) gives the text, which is `typed` followed by the rest of that family, with the added
// part to select from `selectFrom`; `scrollTo` is the first family starting with it. Null when
// nothing completes it or it is empty.
function complete(families, typed) {
    var text = String(typed)
    if (text === "")
        return null
    var prefix = text.toLowerCase()
    var best = -1
    for (var i = 0; i < families.length; ++i) {
        var family = String(families[i])
        if (family.toLowerCase().indexOf(prefix) !== 0)
            continue
        if (best < 0 || family.length < String(families[best]).length)
            best = i
    }
    if (best < 0)
        return null
    var chosen = String(families[best])
    return {
        text: text + chosen.substring(text.length),
        selectFrom: text.length,
        index: best,
        scrollTo: firstMatch(families, text)
    }
}

// The index of the family the text names: one that starts with it case-insensitively and is as
// long; -1 otherwise.
function accepted(families, text) {
    var wanted = String(text).toLowerCase()
    for (var i = 0; i < families.length; ++i) {
        if (String(families[i]).toLowerCase() === wanted)
            return i
    }
    return -1
}
