import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The pen pop: each pen type keeps its colour and width, the colour panel's edits reach the pen
// types, the analytics events, and two pops (main and presentation toolbar) kept in step with
// the editor when presentation mode switches.
Item {
    id: _root

    width: 1200
    height: 900

    // The editor's pen state as the toolbars set it.
    QtObject {
        id: _editor

        property int mode: MVLStyle.penMode
        property int lastPenMode: MVLStyle.penMode
        property color lineColor: MVLStyle.defaultPenColor
        property real lineWidth: 3
    }

    // A pen pop wired to the editor as a toolbar wires it; `widths` are the toolbar's width list.
    Component {
        id: _popComponent

        MVLPenPop {
            property var widths: MVLStyle.widthArray

            editor: _editor
            x: 40
            y: 300
            onSelectedPenColorChanged: (color) => _editor.lineColor = color
            onLineWidthChanged: (index) => {
                _editor.lineWidth = _editor.mode === MVLStyle.laserPointerMode
                        ? MVLStyle.laserPointerwidthArray[index] : widths[index]
            }
            onPenModeChanged: (mode) => {
                _editor.mode = mode
                _editor.lastPenMode = mode
            }
        }
    }

    TestCase {
        name: "PenPop"
        when: windowShown

        property var pop: null

        function init() {
            Mirvale.isPresentationMode = false
            MVLContext.setSetting("customColorList", [])
            _editor.mode = MVLStyle.penMode
            _editor.lineColor = MVLStyle.defaultPenColor
            _editor.lineWidth = 3
            pop = createTemporaryObject(_popComponent, _root)
            verify(pop)
            pop.visible = true
            waitForRendering(pop)
            settleAnalytics()
        }

        // Waits until every event fired so far has arrived (events arrive in order), then
        // forgets them.
        function settleAnalytics() {
            MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.UNDO)
            tryVerify(() => eventsOf("undo").length > 0, 10000)
            analytics.clear()
        }

        function cleanup() {
            Mirvale.isPresentationMode = false
        }

        function opaque(c) {
            return MVLContext.colorHex(MVLStyle.toNormalColor(c))
        }

        function click(name) {
            const item = findChild(pop, name)
            verify(item, name)
            verify(item.visible, name + " shown")
            mouseClick(item)
        }

        // The events of one action (e_a) that reached the server.
        function eventsOf(action) {
            return analytics.events().filter(e => e.e_a === action)
        }

        function test_eachTypeKeepsItsColourAndWidth() {
            click("presetColor_17")  // "#004fbe"
            click("penWidth_2")
            compare(opaque(_editor.lineColor), "#004fbe")
            compare(_editor.lineWidth, 12)
            click("penType_" + MVLStyle.highlightMode)
            compare(_editor.mode, MVLStyle.highlightMode)
            compare(_editor.lastPenMode, MVLStyle.highlightMode)
            compare(opaque(_editor.lineColor), "#ffed00")
            fuzzyCompare(_editor.lineColor.a, 0.3, 0.01)
            compare(_editor.lineWidth, 36)
            click("penType_" + MVLStyle.penMode)
            compare(opaque(_editor.lineColor), "#004fbe")
            compare(_editor.lineColor.a, 1)
            compare(_editor.lineWidth, 12)
            tryVerify(() => eventsOf("pen_type").length === 2)
            compare(eventsOf("pen_type").map(e => e.e_n), ["highlighter", "normal"])
        }

        function test_widthAnalytics_data() {
            return [
                { tag: "the same width", index: 0, events: [] },
                { tag: "another width", index: 3, events: ["20"] }
            ]
        }

        function test_widthAnalytics(data) {
            click("penWidth_" + data.index)
            // Anything fired earlier arrives before this marker event.
            MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.REDO)
            tryVerify(() => eventsOf("redo").length > 0, 10000)
            compare(eventsOf("pen_strokesize").map(e => e.e_v), data.events)
        }

        function test_colourAnalytics() {
            click("presetColor_1")  // "#ff0000"
            tryVerify(() => eventsOf("pen_color").length === 1)
            compare(eventsOf("pen_color")[0].dimension8, "default")
            compare(eventsOf("pen_color")[0].dimension9, "#ff0000")
        }

        function test_typesShown_data() {
            return [
                { tag: "normal mode", presentation: false, shown: [1, 6, 4], hidden: [5, 9] },
                { tag: "presentation mode", presentation: true, shown: [1, 6, 9], hidden: [5, 4] }
            ]
        }

        function test_typesShown(data) {
            Mirvale.isPresentationMode = data.presentation
            for (const mode of data.shown)
                verify(findChild(pop, "penType_" + mode).visible, "type " + mode)
            for (const mode of data.hidden)
                verify(!findChild(pop, "penType_" + mode).visible, "type " + mode)
        }

        function test_laserOffersItsOwnColoursAndWidths() {
            Mirvale.isPresentationMode = true
            click("penType_" + MVLStyle.laserPointerMode)
            waitForRendering(pop)
            compare(pop.colorPanel.model, MVLStyle.standardLaserPointerColorModel)
            compare(findChild(pop.colorPanel, "customTab").visible, false)
            verify(findChild(pop, "penWidth_3"))
            verify(!findChild(pop, "penWidth_4"))
            click("penWidth_1")
            compare(_editor.lineWidth, 20)
            compare(opaque(_editor.lineColor), "#fd2e3a")
        }

        function test_brushHasNoWidths() {
            click("penType_" + MVLStyle.brushMode)
            waitForRendering(pop)
            verify(!findChild(pop, "penWidth_0"))
        }

        // Entering presentation mode with the brush, or leaving it with the laser, puts both
        // pops and the editor back on the pen at its defaults.
        function test_presentationSwitch_data() {
            return [
                { tag: "entering with the brush", from: MVLStyle.brushMode, presentation: true },
                { tag: "leaving with the laser", from: MVLStyle.laserPointerMode, presentation: false }
            ]
        }

        function test_presentationSwitch(data) {
            const other = createTemporaryObject(_popComponent, _root, { x: 600 })
            Mirvale.isPresentationMode = !data.presentation
            pop.currentPenMode = data.from
            pop.selectedColor("#85d91e")
            compare(_editor.mode, data.from)
            Mirvale.isPresentationMode = data.presentation
            compare(_editor.mode, MVLStyle.penMode)
            compare(opaque(_editor.lineColor), opaque(MVLStyle.defaultPenColor))
            compare(_editor.lineWidth, 3)
            compare(pop.currentPenMode, MVLStyle.penMode)
            compare(other.currentPenMode, MVLStyle.penMode)
        }

        // The pop of the other toolbar takes over the pen the editor uses when the mode switches.
        function test_otherPopFollowsTheEditor() {
            const other = createTemporaryObject(_popComponent, _root, { x: 600 })
            click("presetColor_17")
            click("penWidth_2")
            Mirvale.isPresentationMode = true
            compare(other.currentPenMode, MVLStyle.penMode)
            compare(opaque(other.lastPenColor), "#004fbe")
            compare(other.lastPenWidthIndex, 2)
            compare(opaque(_editor.lineColor), "#004fbe")
            compare(_editor.lineWidth, 12)
            Mirvale.isPresentationMode = false
            compare(opaque(pop.lastPenColor), "#004fbe")
            compare(pop.lastPenWidthIndex, 2)
        }

        // Edits of the custom list reach the highlighter's swatch while the pen is in use.
        function test_customEditsReachTheHighlighter() {
            MVLContext.setSetting("customColorList", ["#123456"])
            pop.colorPanel.resetCustomColorListFromSettings()
            click("penType_" + MVLStyle.highlightMode)
            pop.colorPanel.currentTab = 1
            waitForRendering(pop)
            click("customColor_0")
            compare(opaque(_editor.lineColor), "#123456")
            click("penType_" + MVLStyle.penMode)
            compare(opaque(_editor.lineColor), opaque(MVLStyle.defaultPenColor))
            // Updated from the pen's panel: the highlighter follows.
            pop.colorPanel.setModeCustomizedColorIndex(pop.colorPanel.penMode, 0)
            pop.colorPanel.updateCustomColorModel("Update", "#654321")
            compare(opaque(pop.lastHLColor), "#654321")
            fuzzyCompare(pop.lastHLColor.a, 0.3, 0.01)
            const swatch = findChild(findChild(pop, "penType_" + MVLStyle.highlightMode), "swatch")
            compare(opaque(swatch.color), "#654321")
            // Deleted: the highlighter goes back to its yellow.
            pop.colorPanel.setModeCustomizedColorIndex(pop.colorPanel.penMode, 0)
            pop.colorPanel.updateCustomColorModel("Delete", "#654321")
            compare(opaque(pop.lastHLColor), "#ffed00")
            click("penType_" + MVLStyle.highlightMode)
            compare(opaque(_editor.lineColor), "#ffed00")
        }
    }
}
