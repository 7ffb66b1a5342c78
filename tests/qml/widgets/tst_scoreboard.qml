import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import "qrc:/qml/Mirvale/InteractiveTools/MVLScoreRules.js" as Rules

// The score board: the score gesture, crowns, the board as the teacher touches it, and the lists of
// team names with their CSV import and the setting they are kept in.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _boardComponent
        MVLScoreBoardView {}
    }

    TestCase {
        id: _test

        name: "ScoreBoard"
        when: windowShown

        // What the setting holds: the JSON text the widget keeps, or the list the test wrote.
        function storedLists() {
            const text = MVLContext.setting("scoreBoard", "")
            return text === "" ? MVLContext.setting("scoreBoard", []) : JSON.parse(text)
        }

        function init() {
            MVLContext.setSetting("scoreBoard", [])
        }

        function makeBoard() {
            const board = createTemporaryObject(_boardComponent, _root)
            verify(board !== null)
            return board
        }

        function startBoard(teams) {
            const board = makeBoard()
            board.open()
            board.selectedGroupNumber = teams
            board.start()
            tryVerify(() => findChild(board, "scoreField_" + (teams - 1)) !== null)
            return board
        }

        // The y values of a gesture on a field whose middle is at 50.
        function test_gesture_data() {
            return [
                { tag: "tap above the middle", ys: [20], delta: 1 },
                { tag: "tap below the middle", ys: [80], delta: -1 },
                { tag: "tap on the middle", ys: [50], delta: 0 },
                { tag: "swipe up", ys: [80, 60, 30], delta: 1 },
                { tag: "swipe down", ys: [20, 40, 70], delta: -1 },
                { tag: "down then up: the last direction", ys: [20, 70, 40], delta: 1 },
                { tag: "up then down", ys: [80, 30, 60], delta: -1 },
                { tag: "up, then still", ys: [80, 30, 30], delta: 1 },
                { tag: "no movement at all", ys: [20, 20], delta: 0 },
            ]
        }

        function test_gesture(data) {
            compare(Rules.gestureDelta(data.ys, 50), data.delta)
        }

        function test_crowns_data() {
            return [
                { tag: "two share the lead", scores: [3, 3, 1], crowns: [true, true, false] },
                { tag: "all equal", scores: [2, 2, 2], crowns: [false, false, false] },
                { tag: "one leads", scores: [0, 5, 4, 5, 6], crowns: [false, false, false, false, true] },
                { tag: "all zero", scores: [0, 0], crowns: [false, false] },
            ]
        }

        // By the rule and on the board's cards.
        function test_crowns(data) {
            compare(Rules.crowns(data.scores), data.crowns)
            const board = startBoard(data.scores.length)
            data.scores.forEach((s, i) => board.setScore(i, s))
            compare(data.scores.map((s, i) => findChild(board, "scoreCrown_" + i).visible), data.crowns)
        }

        // Starting with five teams: Team A to Team E, 00 each, no crown.
        function test_startWithFiveTeams() {
            const board = startBoard(5)
            compare(board.title, "Scoreboard")
            compare([0, 1, 2, 3, 4].map(i => findChild(board, "scoreName_" + i).text),
                    ["Team A", "Team B", "Team C", "Team D", "Team E"])
            compare([0, 1, 2, 3, 4].map(i => findChild(board, "scoreText_" + i).text), ["00", "00", "00", "00", "00"])
            verify([0, 1, 2, 3, 4].every(i => !findChild(board, "scoreCrown_" + i).visible))
            verify(findChild(board, "scoreField_5") === null)
            compare(board.height, 576 * board.unit + 0)
            board.switchToSmallView()
            compare(board.height, 116 * board.unit)
        }

        // Taps and swipes on the real score fields, within 0 to 99.
        function test_touchingScores_data() {
            return [
                { tag: "tap in the upper half", start: 5, gesture: "up-tap", score: 6 },
                { tag: "tap in the lower half", start: 5, gesture: "down-tap", score: 4 },
                { tag: "upper half at 99", start: 99, gesture: "up-tap", score: 99 },
                { tag: "lower half at 00", start: 0, gesture: "down-tap", score: 0 },
                { tag: "swipe down then up", start: 5, gesture: "down-up", score: 6 },
                { tag: "swipe up then down", start: 5, gesture: "up-down", score: 4 },
            ]
        }

        function test_touchingScores(data) {
            const board = startBoard(2)
            board.setScore(1, data.start)
            const field = findChild(board, "scoreField_1")
            const mid = field.height / 2
            const x = field.width / 2
            if (data.gesture === "up-tap") {
                mouseClick(field, x, mid - 20)
            } else if (data.gesture === "down-tap") {
                mouseClick(field, x, mid + 20)
            } else {
                const [first, second] = data.gesture === "down-up" ? [mid + 30, mid - 10] : [mid - 30, mid + 10]
                mousePress(field, x, mid)
                mouseMove(field, x, first)
                mouseMove(field, x, second)
                mouseRelease(field, x, second)
            }
            compare(board.scores[1], data.score)
            compare(findChild(board, "scoreText_1").text, Rules.twoDigits(data.score))
            compare(board.scores[0], 0)
        }

        // A list chosen in the chooser puts its names on the board; a stored list of more than
        // eight names shows the first eight teams; renaming a team on the board changes the list.
        function test_chooseList() {
            const ten = [...Array(10).keys()].map(i => "P" + i)
            MVLContext.setSetting("scoreBoard", [{ name: "Class", list: ["Ann", "Ben", "Cid"], tag: "" },
                                                 { name: "Big", list: ten, tag: "" }])
            const board = makeBoard()
            board.open()
            board.openChooser()
            compare(board.title, "Choose List")
            verify(board.selectList(2))
            verify(!board.selectList(0) && !board.selectList(3))
            board.confirmChooser()
            compare(board.currentGroupNumber, 8)
            compare(board.names, ten.slice(0, 8))
            compare(board.title, "Big")
            verify(board.editEnabled)

            verify(board.useList(1))
            compare(board.currentGroupNumber, 3)
            tryVerify(() => findChild(board, "scoreName_1") !== null)
            const name = findChild(board, "scoreName_1")
            name.forceActiveFocus()
            name.text = "Bea"
            name.textEdited()
            name.focus = false
            compare(storedLists().map(l => l.list),
                    [["Ann", "Bea", "Cid"], ten])
        }

        // The card's edit button opens the editor of the list in use; Cancel goes back to the
        // board, Finish keeps the renamed teams in place with their scores.
        function test_editButtonEditsTheListInUse() {
            MVLContext.setSetting("scoreBoard", [{ name: "Class", list: ["Ann", "Ben"], tag: "" }])
            const board = makeBoard()
            board.open()
            verify(board.useList(1))
            board.setScore(1, 5)
            verify(board.editEnabled)
            waitForRendering(board)
            mouseClick(findChild(board, "toolDialogEditButton"))
            compare([board.isListPage, board.isChooseList, board.isFromLargeView, board.isLargeView],
                    [true, false, true, true])
            compare(board.title, "List editing")
            board.cancelListEditor()
            verify(!board.isListPage)
            compare(board.title, "Class")
            waitForRendering(board)
            mouseClick(findChild(board, "toolDialogEditButton"))
            verify(board.finishListEditor("Class", ["Ann", "Bo", "Cy"]))
            compare([board.currentGroupNumber, board.names.slice(0, 3), board.scores[1]], [3, ["Ann", "Bo", "Cy"], 5])
            compare(storedLists().map(l => l.list), [["Ann", "Bo", "Cy"]])
        }

        // A CSV file becomes a list after Finish: named after the file, its first eight lines (one
        // line gives two names, the second empty), each cut to 30; a name already taken is refused
        // with a warning until the list is renamed.
        function test_csvLists_data() {
            const twelve = [...Array(12).keys()].map(i => "Team" + (i + 1))
            return [
                { tag: "one line", file: "Solo.csv", text: "Only\n", name: "Solo", names: ["Only", ""] },
                { tag: "twelve lines", file: "Dozen.csv", text: twelve.join("\n") + "\n", name: "Dozen",
                  names: twelve.slice(0, 8) },
                { tag: "long name cut", file: "Long.csv", text: "N".repeat(45) + "\nM\n", name: "Long",
                  names: ["N".repeat(30), "M"] },
                { tag: "taken name", file: "Class.csv", text: "A\nB\n", name: "Class", names: ["A", "B"],
                  taken: true },
            ]
        }

        function test_csvLists(data) {
            MVLContext.setSetting("scoreBoard", [{ name: "Class", list: ["Ann", "Ben"], tag: "" }])
            const board = makeBoard()
            const warnings = []
            board.loadWarning.connect(message => warnings.push(message))
            board.open()
            board.openChooser()
            board.importCsv(testFiles.write(data.file, data.text))
            compare(board.title, "List editing")
            compare([board.editedListName, board.listNames], [data.name, data.names])
            tryVerify(() => findChild(board, "scoreListDelete") !== null)
            verify(!findChild(board, "scoreListDelete").visible)

            const finished = board.finishListEditor(board.editedListName, board.listNames)
            if (data.taken) {
                verify(!finished)
                compare(warnings, ["The list name is already taken. Please change a name."])
                compare(board.title, "List editing")
                compare(storedLists().length, 1)
                verify(board.finishListEditor("Class 2", board.listNames))
                compare(storedLists().map(l => l.name), ["Class", "Class 2"])
                return
            }
            verify(finished)
            compare(warnings, [])
            compare(board.currentGroupNumber, data.names.length)
            compare(board.title, data.name)
            compare(storedLists().map(l => [l.name, l.list]),
                    [["Class", ["Ann", "Ben"]], [data.name, data.names]])
        }

        // Deleting a list moves the selection back and keeps the rest in the setting.
        function test_deleteList() {
            MVLContext.setSetting("scoreBoard", [{ name: "One", list: ["a", "b"], tag: "" },
                                                 { name: "Two", list: ["c", "d"], tag: "" }])
            const board = makeBoard()
            board.open()
            board.openChooser()
            board.openListEditor(2, false)
            board.deleteEditedList()
            compare(board.currentListIndex, 1)
            verify(board.isChooseList)
            compare(storedLists().map(l => l.name), ["One"])
        }

        // Closing resets the board; the lists stay.
        function test_closeResets() {
            MVLContext.setSetting("scoreBoard", [{ name: "One", list: ["a", "b"], tag: "" }])
            const board = startBoard(3)
            board.setScore(0, 7)
            board.close()
            compare([board.currentGroupNumber, board.scores[0], board.isListPage], [-1, 0, false])
            compare(board.listData.length, 3)
        }
    }
}
