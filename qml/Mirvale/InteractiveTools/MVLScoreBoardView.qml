import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import "MVLScoreRules.js" as Rules
import "MVLWidgetRules.js" as WidgetRules

// The score board: points for 2 to 8 teams, each a card with an editable name and a two-digit
// score that a tap or swipe raises or lowers, the leaders crowned. Team names can come from lists
// the teacher keeps (the setting "scoreBoard"), edits, deletes or imports from CSV files.
MVLToolDialog {
    id: _board

    property int currentGroupNumber: -1
    property int selectedGroupNumber: 5
    readonly property var defaultNames: ["A", "B", "C", "D", "E", "F", "G", "H"].map(l => qsTr("Team %1").arg(l))
    property var names: defaultNames
    property var scores: [0, 0, 0, 0, 0, 0, 0, 0]
    property var listData: []
    property int currentListIndex: 1
    property bool isChooseList: true
    // A list page (the chooser or the editor) is open.
    property bool isListPage: false
    property bool isFromCSV: false
    property bool isFromLargeView: false
    property string editListName
    property var listNames: ["", ""]
    // The name the list editor was opened with (empty for a CSV import).
    property string editedListName

    readonly property var boardScores: currentGroupNumber > 0 ? scores.slice(0, currentGroupNumber) : []
    readonly property bool tie: Rules.isTie(boardScores)
    readonly property int highestScore: boardScores.length > 0 ? Math.max(...boardScores) : 0
    readonly property var crowns: Rules.crowns(boardScores)
    readonly property int userListCount: Math.max(0, listData.length - 2)
    readonly property var cardSize: Rules.cardSize(currentGroupNumber,
                                                   isListPage ? (isChooseList ? "chooser" : "editor") : "")

    // A warning for the user (also shown by the editor's toolbar when there is one).
    signal loadWarning(string message)

    title: isListPage ? (isChooseList ? qsTr("Choose List") : qsTr("List editing"))
                      : editListName !== "" ? editListName : qsTr("Scoreboard")
    largeSize: Qt.size(cardSize.width * unit, cardSize.height * unit)
    smallSize: Qt.size(230 * unit, Rules.pillHeight(currentGroupNumber) * unit)
    maxSmallSize: Qt.size(230 * unit, 116 * unit)
    minimizeEnabled: currentGroupNumber > 0 && !isListPage
    editEnabled: currentGroupNumber > 0 && !isListPage && editListName !== ""

    // ---- the board ----

    function resetBoard() {
        scores = [0, 0, 0, 0, 0, 0, 0, 0]
        names = defaultNames
        editListName = ""
    }

    function start() {
        resetBoard()
        currentGroupNumber = selectedGroupNumber
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.SCOREBOARD, "start",
                               currentGroupNumber)
    }

    // Applies the gesture of the recorded `ys` on team `index`'s score field of middle `middle`.
    function judgeGesture(index, ys, middle) {
        setScore(index, scores[index] + Rules.gestureDelta(ys, middle))
    }

    function setScore(index, score) {
        const list = scores.slice()
        list[index] = Rules.clampScore(score)
        scores = list
    }

    function setName(index, name) {
        const list = names.slice()
        list[index] = name.slice(0, Rules.maxNameLength)
        names = list
    }

    // Team `index`'s name editing ended: the list in use learns it.
    function nameEditingFinished(index) {
        const listIndex = listData.findIndex((l, i) => i > 0 && i < listData.length - 1 && l.name === editListName)
        if (editListName === "" || listIndex < 0)
            return
        const data = listData.slice()
        const list = data[listIndex].list.slice()
        list[index] = names[index]
        data[listIndex] = { name: data[listIndex].name, list: list, tag: "" }
        listData = data
        storeLists()
    }

    // ---- lists ----

    function loadLists() {
        listData = [{ name: "", list: [], tag: "Local" }]
            .concat(Rules.listsFromStored(WidgetRules.storedList(MVLContext.setting("scoreBoard"))),
                    [{ name: "", list: [], tag: "CSV" }])
    }

    function storeLists() {
        MVLContext.setSetting("scoreBoard", WidgetRules.listToStore(
                                  listData.filter(l => l.tag === "").map(l => ({ name: l.name, list: l.list, tag: "" }))))
    }

    function openChooser() {
        isListPage = true
        isChooseList = true
    }

    // Chooses list `index`; the label and the import entry cannot be chosen.
    function selectList(index) {
        if (index <= 0 || index >= listData.length - 1)
            return false
        currentListIndex = index
        return true
    }

    // Puts list `index` on the board.
    function useList(index) {
        if (!selectList(index))
            return false
        const entry = listData[index]
        resetBoard()
        currentGroupNumber = Math.min(Rules.maxTeams, Math.max(Rules.minTeams, entry.list.length))
        const copied = names.slice()
        entry.list.slice(0, Rules.maxTeams).forEach((n, i) => { copied[i] = n })
        names = copied
        editListName = entry.name
        isListPage = false
        return true
    }

    function confirmChooser() {
        if (userListCount > 0)
            useList(currentListIndex)
    }

    function cancelChooser() {
        resetBoard()
        currentGroupNumber = -1
        isListPage = false
    }

    // Opens the list editor for list `index` (fromLargeView: from the board's edit button).
    function openListEditor(index, fromLargeView) {
        const entry = listData[index]
        if (!entry)
            return
        currentListIndex = index
        editedListName = entry.name
        listNames = entry.list.slice()
        isFromCSV = false
        isFromLargeView = fromLargeView === true
        isChooseList = false
        isListPage = true
    }

    // Opens the list editor with the CSV file at `url`.
    function importCsv(url) {
        const imported = Rules.listFromCsv(MVLContext.urlFileName(url), MVLSceneImport.loadCSV(url))
        editedListName = imported.name
        listNames = imported.names
        isFromCSV = true
        isFromLargeView = false
        isChooseList = false
        isListPage = true
    }

    function cancelListEditor() {
        if (isFromLargeView)
            isListPage = false
        else
            isChooseList = true
    }

    // Ends the list editor with the list `name` of `teamNames`.
    function finishListEditor(name, teamNames) {
        if (name === "")
            return false
        name = name.slice(0, Rules.maxNameLength)
        if (isFromCSV && Rules.isNameTaken(listData, name)) {
            showWarning(qsTr("The list name is already taken. Please change a name."))
            return false
        }
        const list = teamNames.map(n => String(n).slice(0, Rules.maxNameLength))
        const entry = { name: name, list: list, tag: "" }
        const data = listData.slice()
        let index = currentListIndex
        if (isFromCSV) {
            data.splice(data.length - 1, 0, entry)
            index = data.length - 2
        } else {
            data[index] = entry
        }
        listData = data
        currentListIndex = index
        currentGroupNumber = Math.min(Rules.maxTeams, list.length)
        const copied = names.slice()
        list.slice(0, Rules.maxTeams).forEach((n, i) => { copied[i] = n })
        names = copied
        editListName = name
        isListPage = false
        isFromCSV = false
        storeLists()
        return true
    }

    function deleteEditedList() {
        const data = listData.slice()
        data.splice(currentListIndex, 1)
        listData = data
        if (currentListIndex > 1)
            --currentListIndex
        if (editListName === editedListName)
            editListName = ""
        isChooseList = true
        storeLists()
    }

    function showWarning(message) {
        loadWarning(message)
        const toolBar = Mirvale.editor ? Mirvale.editor.toolBar : null
        if (toolBar && typeof toolBar.showLoadWarning === "function")
            toolBar.showLoadWarning(message)
    }

    function startFolder(location) {
        return Mirvale.lastFolder.toString() !== "" ? Mirvale.lastFolder
                                                     : Platform.StandardPaths.writableLocation(location)
    }

    // The card's edit button: the list editor for the list in use.
    onIsEditViewChanged: {
        if (!isEditView)
            return
        switchToLargeView()
        const index = listData.findIndex((l, i) => i > 0 && i < listData.length - 1 && l.name === editListName)
        if (index > 0)
            openListEditor(index, true)
    }

    onClosed: {
        resetBoard()
        currentGroupNumber = -1
        isListPage = false
        isChooseList = true
        isFromCSV = false
        isFromLargeView = false
        currentListIndex = 1
    }

    Component.onCompleted: loadLists()

    MVLFileDialog {
        id: _importDialog
        title: qsTr("Select CSV file")
        nameFilters: [qsTr("CSV files (*.csv)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            _board.importCsv(file)
        }
    }

    content: Item {
        Loader {
            anchors.fill: parent
            active: _board.isLargeView && !_board.isListPage && _board.currentGroupNumber < 0
            sourceComponent: countPage
        }
        Loader {
            anchors.fill: parent
            active: _board.isLargeView && !_board.isListPage && _board.currentGroupNumber > 0
            sourceComponent: boardPage
        }
        Loader {
            anchors.fill: parent
            active: _board.isLargeView && _board.isListPage && _board.isChooseList
            sourceComponent: chooserPage
        }
        Loader {
            anchors.fill: parent
            active: _board.isLargeView && _board.isListPage && !_board.isChooseList
            sourceComponent: editorPage
        }
        Loader {
            anchors.fill: parent
            active: !_board.isLargeView && !_board.isEditView
            sourceComponent: pill
        }
    }

    // ---- the count page ----
    property Component countPage: Column {
        spacing: 32 * _board.unit
        topPadding: 40 * _board.unit

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("How many teams?")
            font.pixelSize: 32 * _board.unit
            color: "#333333"
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 4
            spacing: 24 * _board.unit
            Repeater {
                model: 8
                XAbstractButton {
                    id: _count
                    objectName: "scoreCount_" + (index + 1)
                    readonly property bool chosen: _board.selectedGroupNumber === index + 1
                    width: 96 * _board.unit
                    height: width
                    enabled: index + 1 >= Rules.minTeams
                    background: Rectangle {
                        radius: width / 2
                        color: _count.chosen ? "#4a6ee4" : "#f2f2f2"
                        opacity: _count.enabled ? 1 : 0.4
                    }
                    contentItem: Text {
                        text: index + 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 36 * _board.unit
                        color: _count.chosen ? "white" : "#333333"
                    }
                    onClicked: _board.selectedGroupNumber = index + 1
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24 * _board.unit
            XRoundColorButton {
                objectName: "scoreChooseList"
                text: qsTr("Choose List")
                onClicked: _board.openChooser()
            }
            XRoundColorButton {
                objectName: "scoreStart"
                text: qsTr("Start")
                onClicked: _board.start()
            }
        }
    }

    // ---- the board ----
    property Component boardPage: Item {
        Grid {
            anchors.centerIn: parent
            columns: Math.min(4, _board.currentGroupNumber)
            spacing: 16 * _board.unit
            Repeater {
                model: _board.currentGroupNumber
                MVLScoreCard {
                    objectName: "scoreCard_" + index
                    board: _board
                    team: index
                }
            }
        }
    }

    // ---- the pill ----
    property Component pill: Item {
        Flow {
            anchors.fill: parent
            anchors.margins: 10 * _board.unit
            spacing: 8 * _board.unit

            MVLIconImage {
                visible: _board.currentGroupNumber < 4
                width: 44 * _board.unit
                height: width
                pictureName: "tool/scoreboard"
            }
            Repeater {
                model: Math.max(0, _board.currentGroupNumber)
                Rectangle {
                    objectName: "scorePill_" + index
                    width: 44 * _board.unit
                    height: 44 * _board.unit
                    radius: 8 * _board.unit
                    color: _board.crowns[index] ? "#fff4cc" : "#f2f2f2"
                    Text {
                        anchors.centerIn: parent
                        text: Rules.twoDigits(_board.scores[index])
                        font.pixelSize: 24 * _board.unit
                        font.bold: true
                        color: "#333333"
                    }
                    MVLIconImage {
                        visible: _board.crowns[index] === true
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.top
                        anchors.bottomMargin: -8 * _board.unit
                        width: 20 * _board.unit
                        height: width
                        pictureName: "widget/crown"
                    }
                }
            }
        }
    }

    // ---- the list chooser ----
    property Component chooserPage: MVLScoreListChooser {
        board: _board
        onImportRequested: {
            _importDialog.folder = _board.startFolder(Platform.StandardPaths.PicturesLocation)
            _importDialog.open()
        }
    }

    // ---- the list editor ----
    property Component editorPage: MVLScoreListEditor {
        board: _board
    }
}
