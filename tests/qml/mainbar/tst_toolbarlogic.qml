import QtQuick
import QtTest
import Mirvale
import "qrc:/qml/Mirvale/Toolbars/ToolBarLogic.js" as Logic

// The toolbars' decisions as tables: canvas mode and cap per editor mode, the indicator's
// button, open pops, the page buttons, the paste bar, camera changes and pop placement.
TestCase {
    name: "ToolBarLogic"

    // The ten editor modes by their style names, with the canvas mode and indicator button each
    // gives when no pop of the insert family shows.
    readonly property var modeTable: [
        { name: "selectMode", canvas: "ModeSelect", button: "select" },
        { name: "penMode", canvas: "ModePolyline", button: "pen" },
        { name: "eraseMode", canvas: "ModeDeathray", button: "eraser" },
        { name: "textMode", canvas: "ModeSelect", button: "text" },
        { name: "brushMode", canvas: "ModeCalligraphy", button: "pen" },
        { name: "dualPenMode", canvas: "ModePolyline", button: "pen" },
        { name: "highlightMode", canvas: "ModePolyline", button: "pen" },
        { name: "fingerEraserMode", canvas: "ModeEraser", button: "eraser" },
        { name: "memoMode", canvas: "ModeSelect", button: "select" },
        { name: "laserPointerMode", canvas: "ModeLaserPointer", button: "pen" }
    ]

    function test_modeTable_data() {
        return modeTable.map(row => ({ tag: row.name, name: row.name, canvas: row.canvas }))
    }

    function test_modeTable(data) {
        const mode = MVLStyle[data.name]
        verify(mode !== undefined, data.name)
        compare(Logic.canvasModeName(mode), data.canvas)
        compare(Logic.isSquareCap(mode), data.name === "highlightMode")
    }

    // Pop states: none, one of the family opening (state "open"), and one still visible while
    // it closes (no longer "open"), which puts the line under Select whatever the mode.
    readonly property var popStates: [
        { tag: "no pop", pops: {}, expect: null },
        { tag: "insert open", pops: { insert: { visible: true, open: true } }, expect: "insert" },
        { tag: "import open", pops: { import: { visible: true, open: true } }, expect: "import" },
        { tag: "toolbox open", pops: { toolbox: { visible: true, open: true } }, expect: "toolbox" },
        { tag: "insert closing", pops: { insert: { visible: true, open: false } }, expect: "select" },
        { tag: "toolbox closing, import open",
          pops: { toolbox: { visible: true, open: false }, import: { visible: true, open: true } },
          expect: "import" },
        { tag: "hidden but open state", pops: { insert: { visible: false, open: true } }, expect: null }
    ]

    function test_indicator_data() {
        const rows = []
        for (const state of popStates) {
            for (const row of modeTable) {
                rows.push({ tag: state.tag + " / " + row.name, pops: state.pops, mode: MVLStyle[row.name],
                            expect: state.expect !== null ? state.expect : row.button })
            }
        }
        return rows
    }

    function test_indicator(data) {
        compare(Logic.indicatorTarget(data.pops, data.mode), data.expect)
    }

    function test_penAndEraserModes() {
        const pens = ["penMode", "dualPenMode", "brushMode", "highlightMode", "laserPointerMode"]
        const erasers = ["eraseMode", "fingerEraserMode"]
        for (const row of modeTable) {
            compare(Logic.isPenMode(MVLStyle[row.name]), pens.indexOf(row.name) >= 0, row.name)
            compare(Logic.isEraserMode(MVLStyle[row.name]), erasers.indexOf(row.name) >= 0, row.name)
        }
    }

    function test_isBarOpened_data() {
        return [
            { tag: "nothing", flags: [false, false, false], expect: false },
            { tag: "no pops at all", flags: [], expect: false },
            { tag: "first", flags: [true, false, false], expect: true },
            { tag: "last", flags: [false, false, true], expect: true },
            { tag: "absent pops read false", flags: [undefined, null, false], expect: false }
        ]
    }

    function test_isBarOpened(data) {
        compare(Logic.isBarOpened(data.flags), data.expect)
    }

    function test_pageButtons_data() {
        const local = { isUserControlled: true, isRoomClient: false, isLocalEditing: true }
        const host = { isUserControlled: true, isRoomClient: false, isLocalEditing: false }
        const row = (tag, base, index, count, pressed, next, add, enabled) =>
            ({ tag: tag, state: Object.assign({ pageIndex: index, pageCount: count, addPressed: pressed }, base),
               next: next, add: add, enabled: enabled })
        return [
            row("first of three", local, 0, 3, false, true, false, true),
            row("last of three", local, 2, 3, false, false, true, true),
            row("only page", local, 0, 1, false, false, true, true),
            row("add held on a page that is no longer last", local, 0, 2, true, false, true, true),
            row("998 pages locally", local, 997, 998, false, false, true, true),
            row("999 pages locally", local, 998, 999, false, false, true, false),
            row("29 pages in a room", host, 28, 29, false, false, true, true),
            row("30 pages in a room", host, 29, 30, false, false, true, false),
            row("room client", Object.assign({}, host, { isRoomClient: true }), 0, 1, false, false, true, false),
            row("read-only member", Object.assign({}, host, { isUserControlled: false }), 0, 1, false, false, true, false)
        ]
    }

    function test_pageButtons(data) {
        const buttons = Logic.pageButtons(data.state)
        compare(buttons.showNext, data.next, "next shown")
        compare(buttons.showAdd, data.add, "add shown")
        compare(buttons.addEnabled, data.enabled, "add enabled")
        // Exactly one of the two shows, unless Add is held.
        if (!data.state.addPressed)
            compare(buttons.showNext !== buttons.showAdd, true)
    }

    function test_maxPagesAgreesWithStyle() {
        // The style's limit follows the editing state; locally it is the larger one.
        compare(Logic.maxPages(true), MVLStyle.maxPages)
        compare(Logic.maxPages(false), MVLStyle.maxSharedPages)
    }

    function test_pasteBarWidth_data() {
        return [
            { tag: "hidden paste button", count: 0, size: 60, expect: 0 },
            { tag: "one button", count: 1, size: 60, expect: 79.98 },
            { tag: "scaled", count: 1, size: 30, expect: 39.99 }
        ]
    }

    function test_pasteBarWidth(data) {
        fuzzyCompare(Logic.pasteBarWidth(data.count, data.size), data.expect, 1e-9)
    }

    function test_cameraChange_data() {
        const a = { deviceId: "a" }, b = { deviceId: "b" }, c = { deviceId: "c" }
        return [
            { tag: "last camera unplugged", stored: [a], next: [], visible: true,
              close: true, open: "" },
            { tag: "unplugged with the widget hidden", stored: [a], next: [], visible: false,
              close: true, open: "" },
            { tag: "first camera plugged", stored: [], next: [a], visible: false, close: false, open: "a" },
            { tag: "appended camera", stored: [a], next: [a, b], visible: false, close: false, open: "b" },
            { tag: "inserted before", stored: [a, b], next: [c, a, b], visible: false, close: false, open: "c" },
            { tag: "inserted between", stored: [a, b], next: [a, c, b], visible: false, close: false, open: "c" },
            { tag: "second camera while the widget shows", stored: [a], next: [a, b], visible: true,
              close: false, open: "" },
            { tag: "one of two unplugged", stored: [a, b], next: [b], visible: false, close: false, open: "" },
            { tag: "same list", stored: [a, b], next: [a, b], visible: false, close: false, open: "" },
            { tag: "no stored list yet", stored: undefined, next: [a], visible: false, close: false, open: "a" }
        ]
    }

    function test_cameraChange(data) {
        const change = Logic.cameraChange(data.stored, data.next, data.visible)
        compare(change.close, data.close, "close")
        compare(change.openDeviceId, data.open, "offered device")
        compare(change.store, data.next, "stored list")
    }

    // A 1920-wide landscape toolbar 80 high, and a 1080 × 1888 portrait one, at scale 1.
    function test_popPlacement_data() {
        const pop = { popWidth: 200, popHeight: 300, gap: 24 }
        const row = (tag, args, expect) => ({ tag: tag, args: Object.assign({}, pop, args), expect: expect })
        return [
            row("landscape main bar", { barX: 644, barY: 0, barHeight: 80, buttonX: 108, buttonWidth: 80,
                                        toolbarHeight: 80, portrait: false, onMainBar: true },
                { startX: 692, endX: 692, startY: -150, endY: -324 }),
            row("landscape left bar", { barX: 0, barY: 0, barHeight: 80, buttonX: 14, buttonWidth: 60,
                                        toolbarHeight: 80, portrait: false, onMainBar: false },
                { startX: -56, endX: -56, startY: -150, endY: -324 }),
            row("portrait main bar opens upward", { barX: 224, barY: 1808, barHeight: 80, buttonX: 108,
                                                    buttonWidth: 80, toolbarHeight: 1888, portrait: true,
                                                    onMainBar: true },
                { startX: 272, endX: 272, startY: 1634, endY: 1484 }),
            row("portrait right bar opens downward", { barX: 560, barY: 0, barHeight: 80, buttonX: 200,
                                                       buttonWidth: 60, toolbarHeight: 1888, portrait: true,
                                                       onMainBar: false },
                { startX: 690, endX: 690, startY: -46, endY: 104 }),
            row("kept left of a right edge", { barX: 1400, barY: 0, barHeight: 80, buttonX: 400, buttonWidth: 108,
                                               toolbarHeight: 80, portrait: false, onMainBar: false, maxRight: 1888 },
                { startX: 1688, endX: 1688, startY: -150, endY: -324 })
        ]
    }

    function test_popPlacement(data) {
        const placed = Logic.popPlacement(data.args)
        for (const key of ["startX", "endX", "startY", "endY"])
            fuzzyCompare(placed[key], data.expect[key], 1e-9, key)
    }

    function test_clampInside_data() {
        return [
            { tag: "inside", x: 100, y: 100, expect: Qt.point(100, 100) },
            { tag: "past the top left", x: -50, y: -10, expect: Qt.point(0, 0) },
            { tag: "past the bottom right", x: 1900, y: 1070, expect: Qt.point(1420, 1016) }
        ]
    }

    function test_clampInside(data) {
        const at = Logic.clampInside(data.x, data.y, 500, 64, 1920, 1080)
        compare(Qt.point(at.x, at.y), data.expect)
    }

    function test_popAboveOrBelow_data() {
        return [
            { tag: "room above", barY: 900, expect: 900 - 300 - 24 },
            { tag: "just enough room", barY: 324, expect: 0 },
            { tag: "near the top", barY: 100, expect: 100 + 64 + 24 }
        ]
    }

    function test_popAboveOrBelow(data) {
        compare(Logic.popAboveOrBelow(data.barY, 64, 300, 24), data.expect)
    }

    // The bars of a board edited alone at scale 1 (a 1920 × 1080 screen) in toolbars of windows
    // of several sizes (the toolbar is 32 narrower than its window). Landscape: left bar 222, main
    // bar 632, right bar 526; portrait drops the presentation and preview buttons: left 158,
    // right 456, and the navigation bar 80. The paste bar (80) shows in some rows.
    function test_barLayout_data() {
        const landscape = { portrait: false, left: 222, main: 632, right: 526 }
        const portrait = { portrait: true, left: 158, main: 632, right: 456, navigation: 80 }
        const row = (tag, bars, width, paste, expect) => ({
            tag: tag, args: Object.assign({ width: width, paste: paste, pasteGap: 0.008333 * width, gap: 16 }, bars),
            expect: expect
        })
        return [
            row("1920 x 1080", landscape, 1888, 0, { scale: 1, mainX: 628 }),
            row("1920 x 1080 with paste", landscape, 1888, 80, { scale: 1, mainX: 628 }),
            row("1600 x 900, main bar moved aside", landscape, 1568, 80, { scale: 1, mainX: 1568 - 526 - 16 - 632 }),
            row("1366 x 768", landscape, 1334, 0, { shrinks: true }),
            row("1280 x 720", landscape, 1248, 0, { shrinks: true }),
            row("1280 x 720 with paste", landscape, 1248, 80, { shrinks: true }),
            row("1080 x 1920 portrait", portrait, 1048, 80, { scale: 1, mainX: (1048 - 632) / 2 }),
            row("720 x 1280 portrait", portrait, 688, 80, { shrinks: true })
        ]
    }

    function test_barLayout(data) {
        const a = data.args
        const layout = Logic.barLayout(a)
        const k = layout.scale
        const span = (name, x, width) => ({ name: name, from: x, to: x + width * k })
        const left = span("left", layout.leftX, a.left)
        const paste = span("paste", layout.pasteX, a.paste)
        const main = span("main", layout.mainX, a.main)
        const right = span("right", layout.rightX, a.right)
        const navigation = span("navigation", layout.navigationX, a.navigation || 0)
        const rows = a.portrait ? [[left, paste, right], [main, navigation]] : [[left, paste, main, right]]
        for (const bars of rows) {
            const shown = bars.filter(bar => bar.to > bar.from)
            for (let i = 0; i < shown.length; ++i) {
                verify(shown[i].from >= -1e-9 && shown[i].to <= a.width + 1e-9,
                       shown[i].name + " lies within the toolbar: " + shown[i].from + " to " + shown[i].to)
                if (i > 0)
                    verify(shown[i].from >= shown[i - 1].to - 1e-9,
                           shown[i - 1].name + " ends at " + shown[i - 1].to + ", " + shown[i].name + " starts at "
                           + shown[i].from)
            }
        }
        // The main bar keeps the least room to its neighbours.
        const before = a.portrait ? 0 : (a.paste > 0 ? paste.to : left.to)
        const after = a.portrait ? navigation.from : right.from
        if (before > 0)
            verify(main.from - before >= 16 * k - 1e-9, "room before the main bar")
        verify(after - main.to >= 16 * k - 1e-9, "room after the main bar")
        if (data.expect.shrinks) {
            verify(k < 1, "the bars shrink")
            // No more than needed: the tightest row fills the toolbar.
            const fills = rows.some(bars => {
                const shown = bars.filter(bar => bar.to > bar.from)
                // The paste bar follows the left bar at its own fixed distance.
                const pasted = bars.includes(paste) && a.paste > 0
                const used = shown.reduce((sum, bar) => sum + bar.to - bar.from, 0)
                             + (shown.length - 1 - (pasted ? 1 : 0)) * 16 * k + (pasted ? a.pasteGap : 0)
                return Math.abs(used - a.width) < 1e-6
            })
            verify(fills, "the bars shrink no more than needed")
        } else {
            compare(k, data.expect.scale)
            fuzzyCompare(layout.mainX, data.expect.mainX, 1e-9)
        }
    }
}
