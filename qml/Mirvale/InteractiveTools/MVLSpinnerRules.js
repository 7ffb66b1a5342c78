.pragma library

// The spinner wheel's rules, apart from the items so that they can be checked alone. Angles are
// in degrees, clockwise from the 3 o'clock direction where the wheel's fixed pointer sits.

const maxSlices = 10
const minSlices = 2
const maxSliceLength = 25
// Three built-in templates, at most seven of the user's and the add entry.
const maxTemplateEntries = 10

// The colour sets: fills, then texts; slice k takes entry k.
const colorSets = [
    { fills: ["#5495ED", "#F5D268", "#F8A861", "#F17575", "#92DCB1", "#4EC995", "#E2AAF7", "#B680E8", "#6FD5F5", "#50B2EA"],
      texts: ["#0A2B58", "#5C4910", "#472507", "#472507", "#094623", "#05321F", "#380B49", "#2A0B47", "#09313E", "#082536"] },
    { fills: ["#FCC9CC", "#FAA4A8", "#FFEAF6", "#D7B6E3", "#FCDBCA", "#F3C5AD", "#D8EECA", "#BBD5A7", "#F5CBFF", "#FBECB9"],
      texts: ["#5F0B10", "#6A070B", "#74164C", "#410E53", "#753513", "#70300F", "#26500B", "#294F0C", "#460D54", "#4F3F08"] },
    { fills: ["#87BEF1", "#B2F6E6", "#92D8D5", "#E0EBF5", "#ADE1F6", "#FAFBCA", "#C9C6F3", "#97E9FB", "#D4F7D1", "#FFFEE9"],
      texts: ["#062542", "#074032", "#053A38", "#0B3154", "#082C3B", "#454607", "#0E0A4A", "#0A414D", "#12530D", "#58540D"] },
    { fills: ["#FBE1DA", "#EF8165", "#C2E3ED", "#6EBCDE", "#EEFBDA", "#9CCF58", "#F6EECB", "#ECCC56", "#F8E8CF", "#ED9837"],
      texts: ["#521909", "#451307", "#104657", "#0C3256", "#334B0C", "#33500C", "#473C0A", "#604B0A", "#422C08", "#59350B"] },
]

function fillColor(set, index) {
    const colors = (colorSets[set] || colorSets[0]).fills
    return colors[((index % colors.length) + colors.length) % colors.length]
}

function textColor(set, index) {
    const colors = (colorSets[set] || colorSets[0]).texts
    return colors[((index % colors.length) + colors.length) % colors.length]
}

// The target rotation of a spin from `rotation`: five turns and a whole number of degrees from 0
// to 359 drawn from `random` (0 <= random < 1). It only grows, so the wheel never jumps back.
function spinTarget(rotation, random) {
    return rotation + 5 * 360 + Math.floor(random * 360)
}

// The slice under the pointer once the wheel stands at `resultAngle`, with `n` slices:
// { finalAngle, slice, index }.
function result(resultAngle, n) {
    const finalAngle = (((resultAngle - 360 / n / 2) % 360) + 360) % 360
    const slice = finalAngle === 0 ? n : Math.ceil(finalAngle * n / 360)
    return { finalAngle: finalAngle, slice: slice, index: n - slice }
}

// Where slice `j` of `n` starts, and how far it spans, before the wheel's rotation: slice 0 is
// centred on the pointer.
function sliceStart(j, n) {
    return -(180 / n) + j * 360 / n
}

function sliceSpan(n) {
    return 360 / n
}

// The longest start of `text` that fits along a slice's middle line: right-aligned at `radius`,
// its half height plus `padding` must stay inside half the slice angle, and it must not pass the
// centre. `widthOf(text)` measures a text; `height` is the line height.
function fitText(text, widthOf, height, radius, halfSliceDegrees, padding) {
    const limit = halfSliceDegrees * Math.PI / 180
    let fitted = String(text)
    while (fitted.length > 0) {
        const width = widthOf(fitted)
        if (width <= radius && Math.atan2(height / 2 + padding, radius - width) <= limit)
            break
        fitted = fitted.slice(0, -1)
    }
    return fitted
}

// The result text's lines in the middle of the wheel. `textWidth`: the whole text's width;
// `lineWidth`: the room of one line (440 scaled); `letterWidth`: the width of "A"; `lineHeight`:
// 64 scaled. A long text is cut into lines of equal character counts and at most 300 / 64 lines'
// worth is shown (so five at most); `firstY` is the first line's offset above the centre.
function resultLines(text, textWidth, lineWidth, letterWidth, lineHeight) {
    const ratio = textWidth / lineWidth
    if (ratio <= 1)
        return { lines: [String(text)], firstY: 0 }
    const r = Math.min(ratio, 300 / 64)
    const perLine = Math.max(1, Math.floor(lineWidth / letterWidth))
    const lines = []
    for (let i = 0; i < r && i * perLine < text.length; ++i)
        lines.push(text.substr(i * perLine, perLine))
    return { lines: lines, firstY: r * lineHeight / 2 }
}

// The rotation a large view reopened during a spin starts from: the spin's rest is played
// linearly over the `remaining` milliseconds.
function resumeFrom(resultAngle, remaining) {
    return resultAngle - 0.8 * remaining
}

// A stored template made safe to use: { name, slices, sound, color }, or null when it is not one.
function templateFromStored(entry) {
    if (!entry || typeof entry !== "object")
        return null
    const name = typeof entry.name === "string" ? entry.name : ""
    if (name === "" || !Array.isArray(entry.slices))
        return null
    const slices = entry.slices.slice(0, maxSlices).map(s => String(s === undefined || s === null ? "" : s)
                                                               .slice(0, maxSliceLength))
    while (slices.length < minSlices)
        slices.push("")
    const sound = [0, 1, 2].indexOf(Number(entry.sound)) >= 0 ? Number(entry.sound) : 0
    const color = [0, 1, 2].indexOf(Number(entry.color)) >= 0 ? Number(entry.color) : 0
    return { name: name, slices: slices, sound: sound, color: color }
}

// The user's templates from the setting's value; entries that are no template are left out.
function templatesFromStored(stored) {
    if (!Array.isArray(stored))
        return []
    return stored.map(templateFromStored).filter(t => t !== null)
}

// What a CSV file gives a new template: its name without ".csv" and its first ten entries, each
// cut to the length the editor allows, and at least two.
function templateFromCsv(fileName, entries) {
    const name = String(fileName).replace(/\.csv$/i, "")
    const slices = (entries || []).slice(0, maxSlices).map(s => String(s).slice(0, maxSliceLength))
    while (slices.length < minSlices)
        slices.push("")
    return { name: name, slices: slices }
}
