import QtQuick
import QtTest
import "MenuWarnings.js" as MenuWarnings
import Mirvale
import Mirvale.Models

// The question every command replacing the scene asks, through the menu of a real toolbar on a
// real whiteboard: the answers decide whether the command runs, and "Save" writes the scene
// before it does.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        TestEditor {}
    }

    Component {
        id: _readerComponent

        MVLSceneLoader {}
    }

    // A room as the menu sees it: its mode and whether this member may edit.
    Component {
        id: _cloudComponent

        Item {
            property int mode: 0
            property bool isReadOnly: false
            property bool isSuspended: false
            property int quits: 0

            function quit(callback) {
                ++quits
                callback()
            }
        }
    }

    TestCase {
        id: _test

        name: "SaveQuestion"
        when: windowShown

        property var editor: null
        property var runs: []
        property int quitRequests: 0

        function initTestCase() {
            Mirvale.aboutToQuit.connect(function() {
                // Keeps the test program running: every exit is vetoed and only counted.
                _test.quitRequests += 1
                Mirvale.isReadyToQuit = false
            })
        }

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            Mirvale.editor = editor
            Mirvale.cloud = null
            Mirvale.isAppExiting = false
            tryVerify(function() { return editor.sceneLoader.scene && editor.sceneLoader.scene.pageCount === 1 })
            runs = []
            quitRequests = 0
            menu().open()
            qmlWarnings.install()
            qmlWarnings.take()
        }

        // A flow must run without script errors: only the failures a test provokes may be logged.
        function compareWarnings() {
            compare(MenuWarnings.unexpected(qmlWarnings.take()), [])
        }

        function cleanup() {
            compareWarnings()
            const menu = editor.toolBar.menuBar
            menu.close()
            menu.saveQuestion.close()
            menu.leaveQuestion.close()
            editor.toolBar.warningDialog.close()
            // The shared dialogs exist once one of them was needed.
            editor.toolBar.fileFlows.saveFileWarning?.close()
            Mirvale.editor = null
            Mirvale.cloud = null
        }

        function menu() {
            return editor.toolBar.menuBar
        }

        function command() {
            return function() { _test.runs.push("command") }
        }

        // Draws one pen stroke on the canvas, which leaves one step to undo.
        function stroke() {
            mousePress(editor.canvas, 200, 200)
            for (let i = 1; i <= 12; ++i)
                mouseMove(editor.canvas, 200 + i * 20, 200 + i * 8)
            mouseRelease(editor.canvas, 440, 296)
            tryVerify(function() { return editor.commandStack.canUndo }, 2000, "the stroke left nothing to undo")
        }

        function button(dialog, title) {
            const buttons = dialog.buttonRepeater
            for (let i = 0; i < buttons.count; ++i) {
                if (buttons.itemAt(i).text === title)
                    return buttons.itemAt(i)
            }
            return null
        }

        function answer(dialog, title) {
            tryVerify(function() { return dialog.opened }, 2000, "the question did not open")
            const choice = button(dialog, title)
            verify(choice, "no button " + title)
            mouseClick(choice)
        }

        // The items of the first page of the document at url, read back by a loader of its own.
        function itemsSavedAt(url) {
            const reader = createTemporaryObject(_readerComponent, _root, { module: editor.module })
            let result = null
            reader.load(url, function(ok, loadedUrl, warnings, errors) {
                result = { ok: ok, errors: errors }
            })
            tryVerify(function() { return result !== null }, 5000, "the saved document did not load")
            verify(result.ok, "reading back failed: " + result.errors)
            return reader.scene.page(0).items
        }

        function test_nothingToUndoRunsAtOnce() {
            menu().openSaveWarning(command(), false)
            compare(runs, ["command"])
            verify(!menu().saveQuestion.opened)
            verify(!menu().saveQuestion.visible)
        }

        function test_answers_data() {
            return [
                { tag: "Cancel keeps the scene", answer: "Cancel", folder: "good", runs: [] },
                { tag: "Don't Save runs the command", answer: "Don't Save", folder: "good", runs: ["command"] },
                { tag: "Save runs the command once saved", answer: "Save", folder: "good", runs: ["command"] },
                { tag: "a failed save keeps the command back", answer: "Save", folder: "missing", runs: [] }
            ]
        }

        function test_answers(data) {
            stroke()
            // A plain file where the folder should be makes the save fail.
            verify(MVLContext.urlFileCopy("qrc:/MVLCopyright.txt", MVLContext.tempFolder + "blocker"))
            const name = "answer_" + data.answer.replace(/\W/g, "") + ".mirvale"
            const target = data.folder === "good" ? MVLContext.tempFolder + name
                                                  : MVLContext.tempFolder + "blocker/" + name
            editor.sceneLoader.scene.sourceUrl = target
            const scene = editor.sceneLoader.scene

            menu().openSaveWarning(command(), false)
            answer(menu().saveQuestion, data.answer)

            if (data.answer === "Save" && data.folder === "good")
                tryVerify(function() { return _test.runs.length > 0 }, 5000, "the command did not run after saving")
            if (data.folder === "missing")
                tryVerify(function() { return editor.toolBar.fileFlows.saveFileWarning?.opened === true }, 5000,
                          "the failure was not shown")
            wait(50)
            compare(runs, data.runs)
            verify(!menu().saveQuestion.visible)
            // No answer replaces the scene by itself, and only "Save" writes it.
            compare(editor.sceneLoader.scene, scene)
            compare(MVLContext.urlFileExists(target), data.answer === "Save" && data.folder === "good")
            if (data.answer === "Save" && data.folder === "good")
                compare(itemsSavedAt(target).count, 1)
        }

        // A scene that has no file yet asks for a name, saves there and only then runs.
        function test_saveWithoutFileAsksForName() {
            stroke()
            compare(editor.sceneLoader.scene.sourceUrl.toString(), "")
            menu().openSaveWarning(command(), false)
            answer(menu().saveQuestion, "Save")

            // The name is asked for; the user's answer is what the dialog hands over.
            const toolBar = editor.toolBar
            tryVerify(function() { return toolBar.pendingSave !== null }, 2000, "no name was asked")
            compare(runs, [])
            toolBar.saveTo(MVLContext.tempFolder + "named")
            toolBar.saveDialog.close()

            tryCompare(_test, "runs", ["command"], 5000)
            const saved = MVLContext.tempFolder + "named.mirvale"
            verify(MVLContext.urlFileExists(saved))
            compare(editor.sceneLoader.scene.sourceUrl.toString(), saved.toString())
            compare(itemsSavedAt(saved).count, 1)
            // A completed save leaves nothing to ask about.
            verify(!editor.commandStack.canUndo)
        }

        function test_notCancelableOffersNoCancel() {
            stroke()
            menu().openSaveWarning(command(), true)
            tryVerify(function() { return menu().saveQuestion.opened })
            verify(!button(menu().saveQuestion, "Cancel"))
            verify(button(menu().saveQuestion, "Don't Save"))
            verify(button(menu().saveQuestion, "Save"))
            answer(menu().saveQuestion, "Don't Save")
            compare(runs, ["command"])
        }

        function test_newWhiteboard_data() {
            return [
                { tag: "nothing to undo resets at once", drawn: false },
                { tag: "after a stroke asks first", drawn: true }
            ]
        }

        function test_newWhiteboard(data) {
            if (data.drawn)
                stroke()
            const before = editor.sceneLoader.scene
            mouseClick(findChild(menu(), "newWhiteboardButton"))
            if (!data.drawn) {
                compare(editor.resets, 1)
                verify(editor.sceneLoader.scene !== before)
                verify(!menu().saveQuestion.visible)
                return
            }
            compare(editor.resets, 0)
            answer(menu().saveQuestion, "Don't Save")
            compare(editor.resets, 1)
            verify(editor.sceneLoader.scene !== before)
        }

        function test_openFilesAsksFirst() {
            stroke()
            mouseClick(findChild(menu(), "openFilesButton"))
            answer(menu().saveQuestion, "Cancel")
            compare(editor.opens, 0)
            mouseClick(findChild(menu(), "openFilesButton"))
            answer(menu().saveQuestion, "Don't Save")
            compare(editor.opens, 1)
        }

        // Who exits how: alone after the save question, a host after leaving the room, a
        // member without control after the leave question and without saving.
        function test_exit_data() {
            return [
                { tag: "alone, nothing to undo", mode: 0, readOnly: false, question: "", cloudQuits: 0 },
                { tag: "alone after a stroke", mode: 0, readOnly: false, drawn: true, question: "save", cloudQuits: 0 },
                { tag: "hosting a room", mode: 4, readOnly: false, question: "", cloudQuits: 1 },
                { tag: "member without control", mode: 2, readOnly: true, drawn: true, question: "leave", cloudQuits: 1 }
            ]
        }

        function test_exit(data) {
            const cloud = createTemporaryObject(_cloudComponent, _root, { mode: data.mode, isReadOnly: data.readOnly })
            Mirvale.cloud = cloud
            if (data.drawn)
                stroke()
            mouseClick(findChild(menu(), "exitButton"))
            if (data.question === "save")
                answer(menu().saveQuestion, "Don't Save")
            else if (data.question === "leave")
                answer(menu().leaveQuestion, "Exit")
            verify(!menu().saveQuestion.visible)
            compare(quitRequests, 1)
            compare(cloud.quits, data.cloudQuits)
            verify(Mirvale.isAppExiting)
        }

        function test_memberWithoutControlSeesNoFileCommands() {
            Mirvale.cloud = createTemporaryObject(_cloudComponent, _root, { mode: 2, isReadOnly: true })
            verify(!findChild(menu(), "openFilesButton").visible)
            verify(!findChild(menu(), "newWhiteboardButton").visible)
            verify(findChild(menu(), "exitButton").visible)
            Mirvale.cloud = createTemporaryObject(_cloudComponent, _root, { mode: 4 })
            verify(findChild(menu(), "openFilesButton").visible)
            verify(!findChild(menu(), "openFilesButton").enabled)
        }

        function test_exportPopForwardsTheType() {
            menu().open()
            const types = []
            menu().aboutToExport.connect(function(type) { types.push(type) })
            mouseClick(findChild(menu(), "exportButton"))
            verify(menu().exportPop.opened)
            const pdf = findChild(menu().exportPop, "export_pdf")
            verify(pdf)
            mouseClick(pdf)
            compare(types, ["pdf"])
            verify(!menu().exportPop.opened)
            menu().close()
        }
    }
}
