import QtQuick
import QtTest
import Mirvale

// The colour panel's custom colours through the real panel: the stored list, the add cell, and
// how each use's selected custom colour follows adds, deletions and updates.
Item {
    id: _root

    width: 800
    height: 600

    Component {
        id: _panelComponent

        MVLColorPanel {
            width: 321
            height: 290
        }
    }

    Component {
        id: _spyComponent

        SignalSpy {}
    }

    TestCase {
        name: "ColorPanel"
        when: windowShown

        property var panel: null
        property var selected: null
        property var penSource: null
        property var toDefault: null

        function colors(count, offset) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push("#10" + (0x10000 + i + (offset || 0)).toString(16).substr(1))
            return list
        }

        function storeAndShow(list) {
            MVLContext.setSetting("customColorList", list)
            panel.resetCustomColorListFromSettings()
        }

        function spy(signalName) {
            return createTemporaryObject(_spyComponent, _root, { target: panel, signalName: signalName })
        }

        function init() {
            MVLContext.setSetting("customColorList", [])
            panel = createTemporaryObject(_panelComponent, _root)
            verify(panel)
            selected = spy("selectedColorChanged")
            penSource = spy("aboutToSetPenSourceColor")
            toDefault = spy("aboutToSetDefaultColor")
        }

        function modelColors() {
            const list = []
            for (let i = 0; i < panel.customColorModel.count; ++i)
                list.push(panel.customColorModel.get(i).elementColor)
            return list
        }

        function stored() {
            return MVLContext.setting("customColorList", []).map(c => String(c))
        }

        function test_storedOrderAndAddCell() {
            storeAndShow(["#8241FF", "#00aaee"])
            compare(modelColors(), ["#8241ff", "#00aaee", "AddNew"])
            panel.currentTab = 1
            waitForRendering(panel)
            verify(findChild(panel, "addColor"))
        }

        function test_fullListHasNoAddCell() {
            storeAndShow(colors(23))
            panel.updateCustomColorModel("Add", "#abcdef")
            compare(panel.customColorModel.count, 24)
            compare(panel.customColorModel.get(23).elementColor, "#abcdef")
            compare(stored().length, 24)
            compare(panel.getModeCustomizedColorIndex(panel.penMode), 23)
            panel.currentTab = 1
            waitForRendering(panel)
            verify(!findChild(panel, "addColor"))
            // A 25th colour is refused.
            panel.updateCustomColorModel("Add", "#fedcba")
            compare(stored().length, 24)
            // Deleting one brings the add cell back as the 24th cell.
            panel.setModeCustomizedColorIndex(panel.penMode, 5)
            panel.updateCustomColorModel("Delete", colors(23)[5])
            compare(panel.customColorModel.count, 24)
            compare(panel.customColorModel.get(23).elementColor, "AddNew")
            compare(stored().length, 23)
            verify(stored().indexOf(colors(23)[5]) < 0)
        }

        function test_deletingThePensColour() {
            const list = colors(3)
            storeAndShow(list)
            panel.setModeCustomizedColorIndex(panel.highLightMode, 1)
            panel.setModeCustomizedColorIndex(panel.penMode, 1)
            panel.updateCustomColorModel("Delete", list[1])
            // The pen takes the last colour left, and so does the highlighter.
            compare(selected.count, 1)
            verify(Qt.colorEqual(selected.signalArguments[0][0], list[2]))
            compare(selected.signalArguments[0][1], false)
            compare(penSource.count, 1)
            compare(penSource.signalArguments[0][0], panel.highLightMode)
            verify(Qt.colorEqual(penSource.signalArguments[0][1], list[2]))
            compare(panel.customizedSelectIndex[panel.penMode], 1)
            compare(panel.customizedSelectIndex[panel.highLightMode], 1)
            // Down to nothing: both fall back to their defaults.
            panel.updateCustomColorModel("Delete", list[2])
            panel.setModeCustomizedColorIndex(panel.penMode, 0)
            panel.updateCustomColorModel("Delete", list[0])
            compare(stored(), [])
            const modes = toDefault.signalArguments.map(a => a[0]).sort()
            compare(modes, [panel.penMode, panel.highLightMode])
            compare(panel.currentTab, 0)
            verify(panel.customizedSelectIndex.every(i => i === -1))
        }

        function test_updateFollowsToOtherPens() {
            const list = colors(3)
            storeAndShow(list)
            panel.setModeCustomizedColorIndex(panel.highLightMode, 2)
            panel.setModeCustomizedColorIndex(panel.brushMode, 1)
            panel.setModeCustomizedColorIndex(panel.penMode, 2)
            panel.updateCustomColorModel("Update", "#010203")
            compare(stored(), [list[0], list[1], "#010203"])
            compare(penSource.count, 1)
            compare(penSource.signalArguments[0][0], panel.highLightMode)
            verify(Qt.colorEqual(penSource.signalArguments[0][1], "#010203"))
            compare(selected.signalArguments[0][1], true)
            verify(Qt.colorEqual(panel.currentSelectColor, "#010203"))
        }

        function test_unknownPenColour() {
            storeAndShow(colors(2))
            panel.switchToSelectColorTab("#123123")
            compare(panel.currentTab, 1)
            compare(panel.currentCustomizedSelectIndex, 1)
            verify(Qt.colorEqual(selected.signalArguments[0][0], colors(2)[1]))
            // Without custom colours the pen goes back to its default.
            storeAndShow([])
            panel.setModeCustomizedColorIndex(panel.penMode, -1)
            panel.switchToSelectColorTab("#123123")
            compare(toDefault.count, 1)
            compare(toDefault.signalArguments[0][0], panel.penMode)
            compare(panel.currentTab, 0)
        }

        // Deleting from the pen's panel moves every other use's index, the note background's too.
        function test_otherUsesFollowADelete_data() {
            return [
                { tag: "note background on the deleted colour", mode: 8, index: 2, deleted: 2, expected: 3 },
                { tag: "note background after it", mode: 8, index: 3, deleted: 1, expected: 2 },
                { tag: "note background before it", mode: 8, index: 0, deleted: 2, expected: 0 },
                { tag: "note background without one", mode: 8, index: -1, deleted: 0, expected: -1 },
                { tag: "text colour on the deleted colour", mode: 4, index: 1, deleted: 1, expected: 3 },
                { tag: "shape fill after it", mode: 7, index: 4, deleted: 0, expected: 3 },
                { tag: "laser on the deleted colour", mode: 9, index: 0, deleted: 0, expected: 3 }
            ]
        }

        function test_otherUsesFollowADelete(data) {
            const list = colors(5)
            storeAndShow(list)
            panel.setModeCustomizedColorIndex(data.mode, data.index)
            panel.setModeCustomizedColorIndex(panel.penMode, data.deleted)
            panel.updateCustomColorModel("Delete", list[data.deleted])
            compare(panel.customizedSelectIndex[data.mode], data.expected)
            // Only pens hear of it.
            compare(penSource.count, 0)
        }

        // A colour another panel stored since this one opened is kept by this one's edits.
        function test_editsKeepColoursAddedElsewhere_data() {
            return [
                { tag: "add", act: "Add", expected: ["#111111", "#222222", "#333333", "#444444"] },
                { tag: "update", act: "Update", expected: ["#111111", "#444444", "#333333"] },
                { tag: "delete", act: "Delete", expected: ["#111111", "#333333"] }
            ]
        }

        function test_editsKeepColoursAddedElsewhere(data) {
            storeAndShow(["#111111", "#222222"])
            panel.setModeCustomizedColorIndex(panel.textColorMode, 1)
            panel.mode = panel.textColorMode
            panel.setModeCustomizedColorIndex(panel.textColorMode, 1)
            MVLContext.setSetting("customColorList", ["#111111", "#222222", "#333333"])
            panel.updateCustomColorModel(data.act, "#444444")
            compare(stored(), data.expected)
            compare(modelColors().slice(0, data.expected.length), data.expected)
        }

        function test_cells() {
            storeAndShow(["#8241ff", "#00aaee"])
            panel.currentTab = 1
            waitForRendering(panel)
            const second = findChild(panel, "customColor_1")
            verify(second)
            mouseClick(second)
            compare(selected.signalArguments[0][1], true)
            verify(Qt.colorEqual(selected.signalArguments[0][0], "#00aaee"))
            compare(panel.customizedSelectIndex[panel.penMode], 1)
            // A right click (a pen's long press) opens the custom pop to update the colour.
            mouseClick(findChild(panel, "customColor_0"), 5, 5, Qt.RightButton)
            compare(panel.customColorPop.visible, true)
            compare(panel.customColorPop.act, "Update")
            compare(selected.signalArguments[1][1], false)
            // The add cell opens it to add, at the default custom colour.
            mouseClick(findChild(panel, "addColor"))
            compare(panel.customColorPop.act, "Add")
            compare(panel.customColorPop.currentSelectColor, "#8241ff")
            // A press on the panel closes it.
            mousePress(panel, 2, panel.height - 2)
            compare(panel.customColorPop.visible, false)
            mouseRelease(panel, 2, panel.height - 2)
        }

        function test_laserHasNoCustomTab() {
            panel.model = MVLStyle.standardLaserPointerColorModel
            panel.mode = panel.laserPointerMode
            waitForRendering(panel)
            compare(findChild(panel, "customTab").visible, false)
            compare(panel.currentTab, 0)
            const cells = []
            for (let i = 0; i < 24; ++i) {
                const cell = findChild(panel, "presetColor_" + i)
                if (cell)
                    cells.push(String(cell.cellColor))
            }
            compare(cells, ["#fd2e3a", "#85d91e", "#00d9ff", "#ffed00"])
        }
    }
}
