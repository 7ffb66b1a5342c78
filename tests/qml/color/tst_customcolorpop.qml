import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The custom colour pop: how it opens for an action, what Save and Delete report, and the
// background pop adding a colour through it.
Item {
    id: _root

    width: 1000
    height: 800

    Component {
        id: _popComponent

        MVLCustomColorPop {
            x: 20
            y: 20
        }
    }

    Component {
        id: _bgPopComponent

        MVLBgColorPop {
            x: 600
            y: 200
            editor: null
        }
    }

    Component {
        id: _spyComponent

        SignalSpy {}
    }

    TestCase {
        name: "CustomColorPop"
        when: windowShown

        function makePop() {
            const pop = createTemporaryObject(_popComponent, _root)
            verify(pop)
            return pop
        }

        function test_addOpensTheWheelAtTheDefault() {
            const pop = makePop()
            verify(pop.action("Add", MVLStyle.customizedDefaultColor))
            verify(pop.visible)
            compare(pop.currentTab, 1)
            compare(pop.wheel.currentSelectColor, "#8241ff")
            compare([pop.colorPalette.selectedList, pop.colorPalette.selectedPosition], [6, 3])
            compare(findChild(pop, "deleteButton").visible, false)
        }

        function test_updateOpensTheRightTab_data() {
            return [
                { tag: "a palette colour", color: "#0091cd", tab: 0, list: 5, position: 4 },
                { tag: "a grey of the palette", color: "#595959", tab: 0, list: 8, position: 6 },
                { tag: "a colour of no palette", color: "#123456", tab: 1, list: 0, position: -1 }
            ]
        }

        function test_updateOpensTheRightTab(data) {
            const pop = makePop()
            pop.action("Update", data.color)
            compare(pop.currentTab, data.tab)
            compare([pop.colorPalette.selectedList, pop.colorPalette.selectedPosition], [data.list, data.position])
            compare(pop.wheel.currentSelectColor, data.color)
            compare(findChild(pop, "deleteButton").visible, true)
        }

        function test_saveAndDelete_data() {
            return [
                { tag: "save an added colour", act: "Add", button: "saveButton", reported: "Add" },
                { tag: "save an updated colour", act: "Update", button: "saveButton", reported: "Update" },
                { tag: "delete a colour", act: "Update", button: "deleteButton", reported: "Delete" }
            ]
        }

        function test_saveAndDelete(data) {
            const pop = makePop()
            const changed = createTemporaryObject(_spyComponent, _root, { target: pop, signalName: "customColorChanged" })
            pop.action(data.act, "#8241ff")
            pop.showPalette()
            waitForRendering(pop)
            mouseClick(findChild(pop, "palette_2_3"))
            compare(pop.currentSelectColor, "#f67a2d")
            compare(pop.wheel.currentSelectColor, "#f67a2d")
            mouseClick(findChild(pop, data.button))
            compare(changed.count, 1)
            compare(changed.signalArguments[0][0], data.reported)
            verify(Qt.colorEqual(changed.signalArguments[0][1], "#f67a2d"))
            compare(pop.visible, false)
        }

        // A colour made on the wheel tab, by a drag on the wheel, on the slider or by typing,
        // is the pop's colour as it is made, the wheel tells it to its listeners, and Save
        // reports it.
        function test_wheelColourIsSaved_data() {
            return [
                { tag: "a drag on the wheel", how: "wheel" },
                { tag: "a drag on the slider", how: "slider" },
                { tag: "typing into a field", how: "field" }
            ]
        }

        function test_wheelColourIsSaved(data) {
            const pop = makePop()
            const changed = createTemporaryObject(_spyComponent, _root, { target: pop, signalName: "customColorChanged" })
            const picked = createTemporaryObject(_spyComponent, _root, { target: pop.wheel, signalName: "colorPicked" })
            pop.action("Add", "#8241ff")
            waitForRendering(pop)
            const wheel = pop.wheel
            if (data.how === "wheel") {
                mousePress(wheel.wheelArea, wheel.radius, wheel.radius)
                mouseMove(wheel.wheelArea, wheel.radius * 1.5, wheel.radius * 0.4)
                compare(pop.currentSelectColor, wheel.currentSelectColor)
                mouseMove(wheel.wheelArea, wheel.radius * 0.3, wheel.radius * 1.2)
                mouseRelease(wheel.wheelArea, wheel.radius * 0.3, wheel.radius * 1.2)
            } else if (data.how === "slider") {
                mousePress(wheel.slider, wheel.slider.width / 2, wheel.slider.height * 0.2)
                mouseMove(wheel.slider, wheel.slider.width / 2, wheel.slider.height * 0.7)
                mouseRelease(wheel.slider, wheel.slider.width / 2, wheel.slider.height * 0.7)
            } else {
                wheel.greenField.forceActiveFocus()
                keyClick(Qt.Key_9)
            }
            const made = wheel.currentSelectColor
            verify(made !== "#8241ff")
            compare(pop.currentSelectColor, made)
            verify(picked.count > 0)
            compare(picked.signalArguments[picked.count - 1][0], made)
            mouseClick(findChild(pop, "saveButton"))
            compare(changed.count, 1)
            verify(Qt.colorEqual(changed.signalArguments[0][1], made), changed.signalArguments[0][1])
        }

        // The eyedropper shows only on the wheel while adding, and only where the screen can be
        // read (X11).
        function test_eyedropperPlaces() {
            const pop = makePop()
            pop.action("Add", "#8241ff")
            compare(findChild(pop, "eyedropperButton").visible, Qt.platform.pluginName === "xcb")
            pop.showPalette()
            compare(findChild(pop, "eyedropperButton").visible, false)
            pop.action("Update", "#123456")
            compare(findChild(pop, "eyedropperButton").visible, false)
        }

        // The background pop's add entry goes through the real custom colour pop, and the colour
        // saved there is stored with the background colours.
        function test_backgroundPopAddsAColour() {
            MVLContext.setSetting("customBgColorList", [])
            const bgPop = createTemporaryObject(_bgPopComponent, _root)
            verify(bgPop)
            bgPop.open()
            tryCompare(bgPop, "scale", 1)
            waitForRendering(bgPop)
            const add = findChild(bgPop, "addColor")
            verify(add)
            mouseClick(add)
            const colorPop = bgPop.swatches.customColorPop
            compare(colorPop.visible, true)
            compare(colorPop.act, "Add")
            compare(colorPop.wheel.currentSelectColor, "#d9d9d9")
            colorPop.showPalette()
            waitForRendering(colorPop)
            mouseClick(findChild(colorPop, "palette_5_3"))
            mouseClick(findChild(colorPop, "saveButton"))
            compare(bgPop.customBgColorList, ["#00aaee"])
            compare(MVLContext.setting("customBgColorList", []).map(c => String(c)), ["#00aaee"])
        }
    }
}
