import QtQuick
import QtTest
import "qrc:/qml/Mirvale/MVLFloatingRules.js" as Rules

// The floating tool's decisions as tables: the sector under a tap, tap or drag, the sector state,
// the custom colour list's edits and where the pop-ups go.
TestCase {
    name: "FloatingRules"

    readonly property real radius: 127
    readonly property var screen: Qt.rect(0, 0, 1920, 1080)

    // A point at `distance` from the centre, `degrees` clockwise from the top.
    function at(distance, degrees) {
        const r = degrees * Math.PI / 180
        return { x: radius + distance * Math.sin(r), y: radius - distance * Math.cos(r) }
    }

    function test_sectorIndex_data() {
        return [
            { tag: "straight above: highlighter", degrees: 0, index: Rules.Highlighter },
            { tag: "right: eraser", degrees: 90, index: Rules.Eraser },
            { tag: "below: record", degrees: 180, index: Rules.Record },
            { tag: "left: select", degrees: 270, index: Rules.Select },
            { tag: "upper right: laser pointer", degrees: 45, index: Rules.LaserPointer },
            { tag: "lower right: live stream", degrees: 135, index: Rules.LiveStream },
            { tag: "lower left: capture", degrees: 225, index: Rules.Capture },
            { tag: "upper left: pen", degrees: 315, index: Rules.Pen },
            { tag: "boundary highlighter|laser: the one after", degrees: 22.5, index: Rules.LaserPointer },
            { tag: "boundary laser|eraser: the one after", degrees: 67.5, index: Rules.Eraser },
            { tag: "boundary select|pen: the one after", degrees: 292.5, index: Rules.Pen },
            { tag: "boundary pen|highlighter: wraps to highlighter", degrees: 337.5, index: Rules.Highlighter },
            { tag: "just before the wrap", degrees: 337.4, index: Rules.Pen },
            { tag: "just left of the top", degrees: 359.9, index: Rules.Highlighter }
        ]
    }

    function test_sectorIndex(data) {
        const p = at(90, data.degrees)
        compare(Rules.sectorIndex(p.x, p.y, radius), data.index)
    }

    function test_hitAt_data() {
        return [
            { tag: "centre: close", distance: 0, degrees: 0, kind: "close", index: -1 },
            { tag: "inside the close button", distance: 51, degrees: 200, kind: "close", index: -1 },
            { tag: "ring", distance: 60, degrees: 180, kind: "sector", index: Rules.Record },
            { tag: "on the rim", distance: 127, degrees: 90, kind: "sector", index: Rules.Eraser },
            { tag: "beyond the rim (square's corner)", distance: 150, degrees: 45, kind: "outside", index: -1 }
        ]
    }

    function test_hitAt(data) {
        const p = at(data.distance, data.degrees)
        const hit = Rules.hitAt(p.x, p.y, radius, 52)
        compare(hit.kind, data.kind)
        compare(hit.index, data.index)
    }

    function test_isDrag_data() {
        return [
            { tag: "no movement", x: 0, y: 0, drag: false },
            { tag: "only horizontal", x: 300, y: 1, drag: false },
            { tag: "only vertical", x: 0.5, y: 200, drag: false },
            { tag: "both a pixel: still a tap", x: 1, y: 1, drag: false },
            { tag: "both beyond a pixel", x: 1.5, y: 2, drag: true }
        ]
    }

    function test_isDrag(data) {
        compare(Rules.isDrag(data.x, data.y), data.drag)
    }

    function test_select_data() {
        return [
            { tag: "first tap on pen", current: Rules.Select, last: Rules.Select, index: Rules.Pen,
              next: { current: Rules.Pen, last: Rules.Select, toOpenPopup: false } },
            { tag: "second tap on pen", current: Rules.Pen, last: Rules.Select, index: Rules.Pen,
              next: { current: Rules.Pen, last: Rules.Select, toOpenPopup: true } },
            { tag: "pen to eraser", current: Rules.Pen, last: Rules.Select, index: Rules.Eraser,
              next: { current: Rules.Eraser, last: Rules.Pen, toOpenPopup: false } }
        ]
    }

    function test_select(data) {
        const next = Rules.select(data.current, data.last, data.index)
        compare(next.current, data.next.current)
        compare(next.last, data.next.last)
        compare(next.toOpenPopup, data.next.toOpenPopup)
    }

    function test_movedWindow_data() {
        return [
            { tag: "inside", x: 100, y: 100, dx: 50, dy: -20, to: { x: 150, y: 80 } },
            { tag: "past the left and top", x: 10, y: 10, dx: -50, dy: -50, to: { x: 0, y: 0 } },
            { tag: "past the right and bottom", x: 1600, y: 800, dx: 400, dy: 400, to: { x: 1664, y: 824 } }
        ]
    }

    function test_movedWindow(data) {
        const to = Rules.movedWindow(data.x, data.y, 256, 256, data.dx, data.dy, screen)
        compare(to.x, data.to.x)
        compare(to.y, data.to.y)
    }

    function test_placement_data() {
        return [
            { tag: "colour pop above the palette", kind: "color", palette: Qt.rect(1000, 500, 256, 256),
              to: { x: 1128 - 180, y: 500 - 1080 * 0.01574 - 232 } },
            { tag: "colour pop below at the top of the screen", kind: "color", palette: Qt.rect(1000, 40, 256, 256),
              to: { x: 948, y: 296 + 1080 * 0.01574 } },
            { tag: "colour pop kept on the screen", kind: "color", palette: Qt.rect(1660, 500, 256, 256),
              to: { x: 1920 - 360, y: 500 - 1080 * 0.01574 - 232 } },
            { tag: "eraser pop right of the palette", kind: "eraser", palette: Qt.rect(1000, 500, 256, 256),
              to: { x: 1256 + 1080 * 0.008854, y: 628 - 52 } },
            { tag: "eraser pop left at the right edge", kind: "eraser", palette: Qt.rect(1660, 500, 256, 256),
              to: { x: 1660 - 1080 * 0.008854 - 360, y: 628 - 52 } }
        ]
    }

    function test_placement(data) {
        const to = data.kind === "color" ? Rules.colorPopPosition(data.palette, 360, 232, screen)
                                         : Rules.eraserPopPosition(data.palette, 360, 104, screen)
        fuzzyCompare(to.x, data.to.x, 0.001)
        fuzzyCompare(to.y, data.to.y, 0.001)
    }

    function test_firstPlaces() {
        const tool = Rules.firstToolPosition(Qt.rect(1920, 0, 1920, 1080), 256)
        fuzzyCompare(tool.x, 1920 + 1920 * 0.97917 - 256, 0.001)
        fuzzyCompare(tool.y, 1080 * 0.03704, 0.001)
        const panel = Rules.recorderPanelPosition(screen)
        fuzzyCompare(panel.x, 1920 * 0.84167, 0.001)
        fuzzyCompare(panel.y, 1080 * 0.01481, 0.001)
    }

    // ---- custom colours ----

    readonly property string a: "#111111"
    readonly property string b: "#222222"
    readonly property string c: "#333333"
    readonly property string d: "#444444"

    function state(list, colors, indexes) {
        return { list: list.concat([Rules.addEntry]), colors: colors, customIndexes: indexes }
    }

    function test_edit_data() {
        const P = Rules.PenMode
        const H = Rules.HighlighterMode
        return [
            { tag: "add to an empty list", mode: P, action: "Add", color: a,
              from: state([], ["#fd2e3a", "#ffed00"], [-1, -1]),
              to: state([a], [a, "#ffed00"], [0, -1]) },
            { tag: "add a fourth", mode: H, action: "Add", color: d,
              from: state([a, b, c], ["#fd2e3a", "#ffed00"], [-1, -1]),
              to: state([a, b, c, d], ["#fd2e3a", d], [-1, 3]) },
            { tag: "a fifth replaces the fourth", mode: P, action: "Add", color: "#555555",
              from: state([a, b, c, d], ["#fd2e3a", "#ffed00"], [-1, -1]),
              to: state([a, b, c, "#555555"], ["#555555", "#ffed00"], [3, -1]) },
            { tag: "delete the only custom colour: first preset", mode: P, action: "Delete",
              from: state([a], [a, "#ffed00"], [0, -1]),
              to: state([], ["#fd2e3a", "#ffed00"], [-1, -1]) },
            { tag: "delete the last custom colour: the one before", mode: P, action: "Delete",
              from: state([a, b, c], [c, "#ffed00"], [2, -1]),
              to: state([a, b], [b, "#ffed00"], [1, -1]) },
            { tag: "delete in the middle: the one moving in", mode: P, action: "Delete",
              from: state([a, b, c], [b, "#ffed00"], [1, -1]),
              to: state([a, c], [c, "#ffed00"], [1, -1]) },
            { tag: "delete the other mode's colour: it follows", mode: H, action: "Delete",
              from: state([a, b], [b, b], [1, 1]),
              to: state([a], [a, a], [0, 0]) },
            { tag: "update: replaced and chosen", mode: P, action: "Update", color: d,
              from: state([a, b], [a, "#ffed00"], [0, -1]),
              to: state([d, b], [d, "#ffed00"], [0, -1]) },
            { tag: "update the other mode's colour: it follows", mode: P, action: "Update", color: d,
              from: state([a, b], [b, b], [1, 1]),
              to: state([a, d], [d, d], [1, 1]) },
            { tag: "delete with nothing chosen: unchanged", mode: P, action: "Delete",
              from: state([a], ["#fd2e3a", "#ffed00"], [-1, -1]),
              to: state([a], ["#fd2e3a", "#ffed00"], [-1, -1]) }
        ]
    }

    function test_edit(data) {
        const next = Rules.edit(data.from, data.mode, data.action, data.color)
        compare(next.list, data.to.list)
        compare(next.colors, data.to.colors)
        compare(next.customIndexes, data.to.customIndexes)
        verify(next.list.length <= Rules.maxEntries)
        compare(next.list[next.list.length - 1], Rules.addEntry)
    }

    function test_storedList_data() {
        const shown = [a, Rules.addEntry]
        return [
            { tag: "nothing stored: the shown list", stored: [], to: shown, dropped: 0 },
            { tag: "stored list", stored: [b, c, Rules.addEntry], to: [b, c, Rules.addEntry], dropped: 0 },
            { tag: "a single stored text", stored: b, to: [b, Rules.addEntry], dropped: 0 },
            { tag: "add entry missing: put back last", stored: [b], to: [b, Rules.addEntry], dropped: 0 },
            { tag: "add entry in the middle: moved last", stored: [b, Rules.addEntry, c], to: [b, c, Rules.addEntry], dropped: 0 },
            { tag: "not colours: dropped", stored: ["red", "#12345", b, "javascript:x"], to: [b, Rules.addEntry], dropped: 3 },
            { tag: "too many: four kept", stored: [a, b, c, d, "#555555", "#666666"], to: [a, b, c, d, Rules.addEntry], dropped: 2 }
        ]
    }

    function test_storedList(data) {
        let dropped = []
        const list = Rules.storedList(data.stored, [a, Rules.addEntry], (entries) => { dropped = entries })
        compare(list, data.to)
        compare(dropped.length, data.dropped)
    }
}
