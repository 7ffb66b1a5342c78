import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import "qrc:/qml/Mirvale/InteractiveTools/MVLSpinnerRules.js" as Rules

// The spinner wheel: which slice a spin lands on (by the formula and by the drawn wheel), how slice
// and result texts fit, templates, CSV lists and the setting they are kept in.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _wheelComponent
        MVLSpinnerWheel {
            width: 400
            height: 400
            fontPixelSize: 40
        }
    }

    Component {
        id: _spinnerComponent
        MVLSpinnerWheelView {
            rotationTime: 40
            delayTime: 10
        }
    }

    TestCase {
        id: _test

        name: "SpinnerWheel"
        when: windowShown

        // What the setting holds: the JSON text the widget keeps, or the list the test wrote.
        function storedTemplates() {
            const text = MVLContext.setting("spinnerWheel", "")
            return text === "" ? MVLContext.setting("spinnerWheel", []) : JSON.parse(text)
        }

        function init() {
            MVLContext.setSetting("spinnerWheel", [])
        }

        // An entry of the opened template list (the list lives in a popup).
        function templateEntry(spinner, name) {
            const popup = findChild(spinner, "spinnerTemplatePopup")
            return popup && popup.contentItem ? findChild(popup.contentItem, name) : null
        }

        function makeSpinner(properties) {
            const spinner = createTemporaryObject(_spinnerComponent, _root, properties || {})
            verify(spinner !== null)
            return spinner
        }

        function test_result_data() {
            return [
                { tag: "four slices at 1810", n: 4, angle: 1810, index: 0 },
                { tag: "four slices at 1850", n: 4, angle: 1850, index: 3 },
                { tag: "final angle 0", n: 4, angle: 45, index: 0, finalAngle: 0 },
                { tag: "final angle 0 after turns", n: 6, angle: 5 * 360 + 30, index: 0, finalAngle: 0 },
                { tag: "two slices just past the edge", n: 2, angle: 91, index: 1 },
                { tag: "ten slices", n: 10, angle: 1800 + 100, index: 7 },
            ]
        }

        function test_result(data) {
            const r = Rules.result(data.angle, data.n)
            compare(r.index, data.index)
            if (data.finalAngle !== undefined)
                compare(r.finalAngle, data.finalAngle)
        }

        // The drawn wheel, turned to a spin's end, shows the formula's slice under the pointer
        // (at 3 o'clock), for every slice count. The slices are empty so that only fills show;
        // angles within 3 degrees of a slice edge are left out (antialiased edges).
        function test_resultMatchesTheDrawnSlice_data() {
            const rows = []
            for (let n = 2; n <= 10; ++n)
                rows.push({ tag: n + " slices", n: n })
            return rows
        }

        function test_resultMatchesTheDrawnSlice(data) {
            const n = data.n
            const wheel = createTemporaryObject(_wheelComponent, _root,
                                                { slices: Array.from({ length: n }, () => ""), colorSet: 0 })
            const span = 360 / n
            let checked = 0
            for (let step = 0; step < 12; ++step) {
                const angle = Rules.spinTarget(360 * step, (step * 0.0833 + 0.017 * n) % 1)
                const r = Rules.result(angle, n)
                const underPointer = (360 - r.finalAngle) % 360
                const fromEdge = Math.min(underPointer % span, span - underPointer % span)
                if (fromEdge < 3)
                    continue
                wheel.angle = angle
                waitForRendering(wheel)
                const image = grabImage(wheel)
                const pixel = image.pixel(200 + 140, 200)
                const drawn = [...Array(n).keys()].filter(j => Qt.colorEqual(pixel, Rules.fillColor(0, j)))
                compare(drawn, [r.index], "angle " + angle)
                ++checked
            }
            verify(checked >= 6)
        }

        // Characters leave the end of a slice text until it fits its slice (a fake width of 10 per
        // character, 40 high, 6 of padding).
        function test_fitText_data() {
            const text = "ABCDEFGHIJKLMNOPQRSTUVWXY"
            return [
                { tag: "two slices: up to the centre", text: text, radius: 200, half: 90, fitted: text.slice(0, 20) },
                { tag: "ten slices: the angle limits", text: text, radius: 200, half: 18, fitted: text.slice(0, 11) },
                { tag: "short text unchanged", text: "Group1", radius: 200, half: 18, fitted: "Group1" },
                { tag: "no room at all", text: text, radius: 20, half: 18, fitted: "" },
            ]
        }

        function test_fitText(data) {
            compare(Rules.fitText(data.text, t => 10 * t.length, 40, data.radius, data.half, 6), data.fitted)
        }

        // The result text: one line when it fits, else lines of equal character counts, at most
        // five, the rest not shown.
        function test_resultLines_data() {
            const longText = "x".repeat(200)
            return [
                { tag: "fits", text: "S+V+O", width: 300, lines: ["S+V+O"], firstY: 0 },
                { tag: "two lines", text: "abcdefghij", width: 600, lines: ["abcdefgh", "ij"], firstY: 600 / 440 * 32 },
                { tag: "five at most", text: longText, width: 4000, lines: Array(5).fill("x".repeat(8)), firstY: 300 / 64 * 32 },
            ]
        }

        function test_resultLines(data) {
            const layout = Rules.resultLines(data.text, data.width, 440, 55, 64)
            compare(layout.lines, data.lines)
            fuzzyCompare(layout.firstY, data.firstY, 0.001)
        }

        // A spin picks the slice its angle lands on, shows it when the spin and the pause are
        // over, and the next spin goes on from there; the minimise button comes with the first
        // spin and goes when the card closes, which starts it afresh.
        function test_spinAndClose() {
            const draws = [0.5, 0.25]
            const spinner = makeSpinner({ random: () => draws.shift() })
            spinner.open()
            verify(!spinner.minimizeEnabled)
            compare(spinner.currentTemplate.name, "Group")
            spinner.spin()
            compare(spinner.status, MVLSpinnerWheelView.Status.Rotating)
            verify(spinner.minimizeEnabled)
            compare(spinner.resultAngle, 1980)
            compare(spinner.result, "Group4")
            tryCompare(spinner, "status", MVLSpinnerWheelView.Status.Finish)
            const wheel = findChild(spinner, "spinnerWheel")
            tryCompare(wheel, "angle", 1980)
            verify(findChild(spinner, "spinnerResult").visible)
            verify(!findChild(spinner, "spinnerPointer").visible)

            spinner.backToInitial()
            spinner.spin()
            compare(spinner.resultAngle, 1980 + 1800 + 90)
            compare(spinner.result, "Group3")
            tryCompare(spinner, "status", MVLSpinnerWheelView.Status.Finish)

            spinner.close()
            compare([spinner.status, spinner.resultAngle, spinner.result, spinner.minimizeEnabled],
                    [MVLSpinnerWheelView.Status.Initial, 0, "", false])
        }

        // A template with an effect shows it over the card once the result stands: our own
        // Lottie files load (the still picture that stands in for a broken one stays hidden).
        function test_effectShowsWithTheResult_data() {
            return [
                { tag: "celebrate", sound: 1, opacity: 1 },
                { tag: "bad luck", sound: 2, opacity: 0.4 },
            ]
        }

        function test_effectShowsWithTheResult(data) {
            MVLContext.setSetting("spinnerWheel", [{ name: "Fx", slices: ["a", "b"], sound: data.sound, color: 0 }])
            const spinner = makeSpinner()
            spinner.open()
            verify(spinner.selectTemplate(3))
            spinner.spin()
            tryCompare(spinner, "status", MVLSpinnerWheelView.Status.Finish)
            const effect = findChild(spinner, "spinnerEffect")
            verify(effect !== null && effect.visible)
            compare(effect.opacity, data.opacity)
            tryVerify(() => effect.status === 2, 5000, "the effect loads")
            verify(!effect.isShowingStill)
            spinner.backToInitial()
            tryVerify(() => findChild(spinner, "spinnerEffect") === null)
        }

        // Back to large view during a spin: the new wheel plays the rest of the spin from where
        // the time left puts it, linearly; after the spin it stands at the result.
        function test_resumeAfterMinimising() {
            let clock = 100000
            const spinner = makeSpinner({ rotationTime: 3000, delayTime: 1000, now: () => clock,
                                          random: () => 0.5 })
            spinner.open()
            spinner.spin()
            spinner.switchToSmallView()
            tryVerify(() => findChild(spinner, "spinnerWheel") === null)
            clock += 1000
            spinner.switchToLargeView()
            tryVerify(() => findChild(spinner, "spinnerWheel") !== null)
            const wheel = findChild(spinner, "spinnerWheel")
            verify(wheel.angle >= 1980 - 0.8 * 2000 && wheel.angle < 1980 - 0.8 * 2000 + 300,
                   "resumed at " + wheel.angle)
            tryCompare(wheel, "angle", 1980, 4000)

            // A spin whose time is over shows the wheel at rest.
            spinner.switchToSmallView()
            tryVerify(() => findChild(spinner, "spinnerWheel") === null)
            clock += 5000
            spinner.switchToLargeView()
            tryVerify(() => findChild(spinner, "spinnerWheel") !== null)
            compare(findChild(spinner, "spinnerWheel").angle, 1980)
        }

        // The English template as built in: five slices, the cold colours.
        function test_builtInTemplates() {
            const spinner = makeSpinner()
            compare(spinner.templateData.map(t => t.name), ["Group", "English", "Chance and Destiny", ""])
            verify(spinner.selectTemplate(1))
            compare(spinner.currentTemplate.slices, ["S+V", "S+V+C", "S+V+O", "S+V+O1+O2", "S+V+O+C"])
            compare(spinner.sliceValues, [20, 20, 20, 20, 20])
            // The add entry cannot be chosen.
            verify(!spinner.selectTemplate(3))
            compare(spinner.currentTemplateIndex, 1)
        }

        // A CSV file gives the editor a new template named after the file: one line gives two
        // slices (the second empty), twelve give the first ten, and texts are cut to 25.
        function test_csvImport_data() {
            const twelve = [...Array(12).keys()].map(i => "Line" + (i + 1))
            return [
                { tag: "one line", file: "Pairs.csv", text: "Only\n", name: "Pairs", slices: ["Only", ""] },
                { tag: "twelve lines", file: "Twelve.csv", text: twelve.join("\n") + "\n", name: "Twelve",
                  slices: twelve.slice(0, 10) },
                { tag: "long slice cut", file: "Long.csv", text: "A".repeat(40) + "\nB\n", name: "Long",
                  slices: ["A".repeat(25), "B"] },
                { tag: "first field only", file: "Fields.csv", text: "one,two\n\"a, b\",c\n", name: "Fields",
                  slices: ["one", "a, b"] },
            ]
        }

        function test_csvImport(data) {
            const spinner = makeSpinner()
            spinner.open()
            spinner.openEditor("")
            const editor = spinner.contentItem.editor
            verify(editor !== null)
            spinner.importCsv(testFiles.write(data.file, data.text))
            compare(editor.name, data.name)
            compare(editor.slices, data.slices)
            editor.save()
            compare(spinner.templateData[3].name, data.name)
            compare(spinner.currentTemplateIndex, 3)
            compare(storedTemplates().map(t => t.slices), [data.slices])
        }

        // Exporting writes one slice per line, and the file reads back as the same slices.
        function test_csvExportRoundTrip() {
            const spinner = makeSpinner()
            const url = testFiles.url("export.csv")
            spinner.exportCsv(url, ["S+V", "a, b", "say \"hi\""])
            compare(MVLSceneImport.loadCSV(url), ["S+V", "a, b", "say \"hi\""])
        }

        // The user's templates are kept in the setting and read by the next spinner; a user
        // template named like a built-in one gets no edit icon; deleting the first user template
        // selects the last built-in.
        function test_userTemplates() {
            MVLContext.setSetting("spinnerWheel", [
                { name: "Group", slices: ["a", "b"], sound: 1, color: 1 },
                { name: "Mine", slices: ["x", "y", "z"], sound: 2, color: 2 },
                { name: "", slices: ["no", "name"] },
                { name: "Broken" },
            ])
            const spinner = makeSpinner()
            compare(spinner.templateData.map(t => t.name), ["Group", "English", "Chance and Destiny", "Group", "Mine", ""])
            spinner.open()
            findChild(spinner, "spinnerTemplateList").open()
            tryVerify(() => templateEntry(spinner, "spinnerTemplateEdit_4") !== null)
            verify(!templateEntry(spinner, "spinnerTemplateEdit_3").visible)
            verify(templateEntry(spinner, "spinnerTemplateEdit_4").visible)
            verify(!templateEntry(spinner, "spinnerTemplateEdit_1").visible)

            spinner.openEditor("Mine")
            const editor = spinner.contentItem.editor
            compare([editor.name, editor.sound, editor.colorSet, editor.slices], ["Mine", 2, 2, ["x", "y", "z"]])
            editor.moveSlice(2, 0)
            editor.save()
            compare(spinner.templateData[4].slices, ["z", "x", "y"])

            verify(spinner.selectTemplate(3))
            spinner.openEditor("Group")
            spinner.deleteTemplate()
            compare(spinner.currentTemplateIndex, 2)
            compare(storedTemplates().map(t => t.name), ["Mine"])
            const next = makeSpinner()
            compare(next.templateData.map(t => t.name), ["Group", "English", "Chance and Destiny", "Mine", ""])
            compare(next.templateData[3].slices, ["z", "x", "y"])
        }

        // In the editor: a slice dragged by its handle onto another row moves there; slices stay
        // between 2 and 10 (the delete buttons and "Add Content" say so, the counter turns red).
        function test_editorSlices() {
            const spinner = makeSpinner()
            spinner.open()
            spinner.openEditor("")
            const editor = spinner.contentItem.editor
            editor.slices = ["a", "b", "c"]
            waitForRendering(editor)
            const list = findChild(editor, "spinnerSliceList")
            tryVerify(() => findChild(list, "spinnerSlice_2") !== null)
            const handle = findChild(list, "spinnerSliceHandle_2")
            const target = findChild(list, "spinnerSliceHandle_0")
            const to = target.mapToItem(handle, target.width / 2, target.height / 2)
            mousePress(handle, handle.width / 2, handle.height / 2)
            mouseMove(handle, to.x, to.y)
            mouseRelease(handle, to.x, to.y)
            compare(editor.slices, ["c", "a", "b"])

            editor.slices = ["a", "b"]
            waitForRendering(editor)
            verify(!findChild(list, "spinnerSliceDelete_0").enabled)
            verify(findChild(editor, "spinnerAddContent").enabled)
            for (let i = 0; i < 12; ++i)
                editor.addSlice()
            compare(editor.slices.length, 10)
            verify(!findChild(editor, "spinnerAddContent").enabled)
            verify(Qt.colorEqual(findChild(editor, "spinnerSliceCounter").color, "#e74646"))
            compare(findChild(editor, "spinnerSliceCounter").text, "10 / 10")
            tryVerify(() => findChild(list, "spinnerSliceDelete_0") !== null && findChild(list, "spinnerSliceDelete_0").enabled)
        }

        // The add entry is enabled while the list has at most ten entries with it: the seventh
        // user template is the last.
        function test_addEntryLimit() {
            const stored = [...Array(6).keys()].map(i => ({ name: "T" + i, slices: ["a", "b"], sound: 0, color: 0 }))
            MVLContext.setSetting("spinnerWheel", stored)
            const spinner = makeSpinner()
            spinner.open()
            findChild(spinner, "spinnerTemplateList").open()
            tryVerify(() => templateEntry(spinner, "spinnerTemplate_9") !== null)
            verify(templateEntry(spinner, "spinnerTemplate_9").enabled)
            spinner.openEditor("")
            spinner.contentItem.editor.name = "T6"
            spinner.contentItem.editor.save()
            spinner.isEditComponent = false
            findChild(spinner, "spinnerTemplateList").open()
            tryVerify(() => templateEntry(spinner, "spinnerTemplate_10") !== null)
            verify(!templateEntry(spinner, "spinnerTemplate_10").enabled)
        }
    }
}
