import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// The background pop and its split whiteboard variant: styles and colours go to the editor (or
// to the split panes' canvases) and close the pop; the user's own colours follow the add,
// delete and update rules and are stored at once.
Item {
    id: _root

    width: 1280
    height: 900

    Component {
        id: _editorComponent

        RecordingEditor {}
    }

    Component {
        id: _popComponent

        MVLBgColorPop {
            x: 700
            y: 100
        }
    }

    // Three split panes, each a real canvas on a scene of its own.
    Component {
        id: _panesComponent

        Row {
            property alias repeater: _panes

            MirvaleModule {
                id: _registry
            }

            Repeater {
                id: _panes

                model: 3

                delegate: Item {
                    property alias canvas: _canvas

                    width: 300
                    height: 200

                    MVLSceneLoader {
                        id: _loader

                        module: _registry
                        viewport: Qt.size(1920, 1080)
                        onNewCompleted: (scene) => scene.insertPage(0)
                        Component.onCompleted: reset()
                    }

                    MVLCanvasView {
                        id: _canvas

                        anchors.fill: parent
                        module: _registry
                        defaultBackgroundColor: "white"
                        sceneModel: _loader.scene
                    }
                }
            }
        }
    }

    Component {
        id: _splitComponent

        MVLSplittedBgColorPop {
            x: 100
            y: 600
        }
    }

    TestCase {
        id: _test

        name: "BgColorPop"
        when: windowShown

        property var editor: null

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            MVLContext.setSetting("customBgColorList", [])
        }

        function openPop(stored) {
            MVLContext.setSetting("customBgColorList", stored)
            const pop = createTemporaryObject(_popComponent, _root, { editor: editor })
            pop.open()
            tryVerify(function() { return pop.isOpen && pop.visible })
            tryCompare(pop, "scale", 1)
            return pop
        }

        function shownColors(pop) {
            const colors = []
            for (let i = 0; i < pop.model.count; ++i)
                colors.push(String(pop.model.get(i).elementColor))
            return colors
        }

        function stored() {
            const list = MVLContext.setting("customBgColorList", [])
            const result = []
            for (let i = 0; i < list.length; ++i)
                result.push(String(list[i]))
            return result
        }

        // What the custom colours show after opening with a stored list and then one answer of
        // the custom colour pop (on the entry `index` for delete and update).
        function test_customColors_data() {
            const five = ["#111111", "#222222", "#333333", "#444444", "#555555"]
            return [
                { tag: "none stored", stored: [], act: "", index: -1, color: "",
                  shown: ["AddNew"], kept: [] },
                { tag: "five stored: no add entry", stored: five, act: "", index: -1, color: "",
                  shown: five, kept: five },
                { tag: "seven stored: five shown", stored: five.concat(["#666666", "#777777"]), act: "",
                  index: -1, color: "", shown: five, kept: five.concat(["#666666", "#777777"]) },
                { tag: "add before the add entry", stored: ["#111111"], act: "Add", index: -1, color: "#abcdef",
                  shown: ["#111111", "#abcdef", "AddNew"], kept: ["#111111", "#abcdef"] },
                { tag: "the fifth colour drops the add entry", stored: five.slice(0, 4), act: "Add", index: -1,
                  color: "#abcdef", shown: five.slice(0, 4).concat(["#abcdef"]),
                  kept: five.slice(0, 4).concat(["#abcdef"]) },
                { tag: "no add without the add entry", stored: five, act: "Add", index: -1, color: "#abcdef",
                  shown: five, kept: five },
                { tag: "delete one of five: the add entry returns at the end", stored: five, act: "Delete",
                  index: 1, color: "#222222", shown: ["#111111", "#333333", "#444444", "#555555", "AddNew"],
                  kept: ["#111111", "#333333", "#444444", "#555555"] },
                { tag: "delete one of three", stored: five.slice(0, 3), act: "Delete", index: 0, color: "#111111",
                  shown: ["#222222", "#333333", "AddNew"], kept: ["#222222", "#333333"] },
                { tag: "update", stored: five.slice(0, 3), act: "Update", index: 2, color: "#0a0b0c",
                  shown: ["#111111", "#222222", "#0a0b0c", "AddNew"], kept: ["#111111", "#222222", "#0a0b0c"] }
            ]
        }

        function test_customColors(data) {
            const pop = openPop(data.stored)
            if (data.act !== "") {
                if (data.index >= 0)
                    pop.swatches.openUpdate(data.index)
                else
                    pop.swatches.openAdd()
                pop.swatches.customColorPop.customColorChanged(data.act, data.color)
            }
            compare(shownColors(pop), data.shown)
            compare(stored(), data.kept)
            // Opening again shows what was stored.
            pop.hide()
            tryVerify(function() { return !pop.visible })
            pop.open()
            compare(shownColors(pop), data.shown.length > 5 ? data.shown.slice(0, 5) : data.shown)
        }

        function test_styleAndColorChoices_data() {
            return [
                { tag: "style", cell: "style_StyleGrid", button: Qt.LeftButton, call: "updateBackgroundStyle",
                  value: MVLPageModel.StyleGrid },
                { tag: "triangle style", cell: "style_StyleTriangle", button: Qt.LeftButton,
                  call: "updateBackgroundStyle", value: MVLPageModel.StyleTriangle },
                { tag: "fixed colour", cell: "fixedColor_2", button: Qt.LeftButton, call: "updateBackgroundColor",
                  value: "#faf5eb" },
                { tag: "custom colour", cell: "customColor_0", button: Qt.LeftButton,
                  call: "updateBackgroundColor", value: "#123456" },
                { tag: "right click on a style", cell: "style_StyleGrid", button: Qt.RightButton, call: "", value: 0 },
                { tag: "right click on a fixed colour", cell: "fixedColor_0", button: Qt.RightButton, call: "",
                  value: 0 }
            ]
        }

        function test_styleAndColorChoices(data) {
            const pop = openPop(["#123456"])
            const cell = findChild(pop, data.cell)
            verify(cell, data.cell)
            mouseClick(cell, cell.width / 2, cell.height / 2, data.button)
            if (data.call === "") {
                compare(editor.calls, [])
                verify(pop.isOpen)
                return
            }
            compare(editor.calls.length, 1)
            compare(editor.calls[0].name, data.call)
            compare(editor.calls[0].args[0], data.value)
            tryVerify(function() { return !pop.visible })
        }

        function test_selectImageOpensTheChooser() {
            const pop = openPop([])
            const button = findChild(pop, "selectImage")
            mouseClick(button)
            tryVerify(function() { return pop.imageImportView.opened })
            pop.imageImportView.back()
            tryVerify(function() { return !pop.visible })
            compare(editor.calls, [])
        }

        function splitPanes() {
            const panes = createTemporaryObject(_panesComponent, _root)
            tryVerify(function() {
                for (let i = 0; i < 3; ++i) {
                    const item = panes.repeater.itemAt(i)
                    if (!item || !item.canvas.pageModel)
                        return false
                }
                return true
            })
            return panes
        }

        function test_splitColorsTheFirstPanes_data() {
            return [
                { tag: "all panes of the repeater", number: -1, coloured: [true, true, true] },
                { tag: "two of three", number: 2, coloured: [true, true, false] }
            ]
        }

        function test_splitColorsTheFirstPanes(data) {
            const panes = splitPanes()
            const pop = createTemporaryObject(_splitComponent, _root, { canvasList: panes.repeater })
            if (data.number >= 0)
                pop.splittedNumber = data.number
            else
                compare(pop.splittedNumber, 3)
            pop.open()
            tryCompare(pop, "scale", 1)
            const cell = findChild(pop, "fixedColor_3")
            mouseClick(cell)
            for (let i = 0; i < 3; ++i) {
                const page = panes.repeater.itemAt(i).canvas.pageModel
                compare(Qt.colorEqual(page.backgroundColor, "#373737"), data.coloured[i], "pane " + i)
            }
            tryVerify(function() { return !pop.visible })
        }

        function test_splitHasTheSameCustomColors() {
            MVLContext.setSetting("customBgColorList", ["#101010", "#202020"])
            const pop = createTemporaryObject(_splitComponent, _root, { canvasList: splitPanes().repeater })
            pop.open()
            compare(pop.model.count, 3)
            pop.swatches.openAdd()
            pop.swatches.customColorPop.customColorChanged("Add", "#303030")
            compare(stored(), ["#101010", "#202020", "#303030"])
        }
    }
}
