import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import Mirvale.Models
import Mirvale.Views
import "../importflows"
import "qrc:/qml/Mirvale/InteractiveTools/MVLSplitRules.js" as Rules

// The split whiteboard on real canvases and scenes: pens on several panes at once, the question
// pasted to every team, pictures written per team and read back, and the QR share against the
// loopback sharing service with the codes read back by zbarimg.
TestCase {
    id: _test

    name: "SplitWhiteboard"
    when: windowShown
    // A test case is hidden by default; the cards and views here are driven through their pictures.
    visible: true
    width: 1400
    height: 800


    // The program's item registry, which the panes make their scenes with.
    MirvaleModule {
        id: _registry
    }

    function initTestCase() {
        Mirvale.module = _registry
    }

    Component {
        id: _splitComponent
        MVLSplittedWhiteboard {
            width: _test.width
            height: _test.height
            editor: null
        }
    }

    Component {
        id: _cloudComponent
        TestCloud {}
    }

    // The sharing service's links are handed out only when the test says so.
    Component {
        id: _heldCloudComponent
        TestCloud {
            property var held: []

            function requestStorageUrls(endpoint, contentType, callback) {
                held = held.concat([callback])
            }
        }
    }

    // The main board that "Share to Whiteboard" inserts into: a real canvas on a scene of its
    // own, and the editor's mode.
    Component {
        id: _boardComponent
        Item {
            property int mode: MVLStyle.penMode
            readonly property alias canvas: _boardCanvas

            width: 800
            height: 450

            MVLSceneLoader {
                id: _boardLoader
                module: _registry
                viewport: Qt.size(1920, 1080)
                onNewCompleted: (scene) => scene.insertPage(0)
                Component.onCompleted: reset()
            }

            MVLCanvasView {
                id: _boardCanvas
                anchors.fill: parent
                module: _registry
                sceneModel: _boardLoader.scene
            }
        }
    }

    property var split: null

    function init() {
        ++serial
        probe.clearRequests()
        Mirvale.cloud = createTemporaryObject(_cloudComponent, _test)
    }

    function cleanup() {
        Mirvale.cloud = null
        if (MVLBusyView.visible)
            MVLBusyView.close()
    }

    function openSplit(teams, board) {
        split = createTemporaryObject(_splitComponent, _test, { splittedNumber: teams, editor: board || null })
        verify(split)
        tryVerify(() => split.panes.length === teams)
        for (const pane of split.panes)
            tryVerify(() => pane.canvas.pageModel !== null)
        return split
    }

    function itemCount(pane) {
        return pane.canvas.pageModel ? pane.canvas.pageModel.items.count : -1
    }

    // A stroke across the middle of a pane, in the pane's pen colour.
    function drawOn(pane, dy) {
        const y = pane.height / 3 + (dy || 0)
        mousePress(pane, pane.width / 4, y)
        for (let i = 1; i <= 10; ++i)
            mouseMove(pane, pane.width / 4 + i * pane.width / 20, y + i * 3)
        mouseRelease(pane, pane.width * 3 / 4, y + 30)
    }

    function chooseColor(pane, index) {
        tap(findChild(pane.toolbar, "paneColor" + index))
    }

    // A click that no earlier click makes a double click of.
    function tap(item) {
        verify(item)
        mouseMove(item, item.width / 2, item.height / 2)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        mouseClick(item)
    }

    function test_layout_data() {
        return [
            { tag: "two teams", width: 1920, count: 2, pane: 904, second: 96 + 904 + 16 },
            { tag: "three teams", width: 1920, count: 3, pane: 597.3333333333334,
              second: 96 + 597.3333333333334 + 16 }
        ]
    }

    function test_layout(data) {
        fuzzyCompare(Rules.paneWidth(data.width, 96, 16, data.count), data.pane, 1e-9)
        fuzzyCompare(Rules.paneX(1, data.width, 96, 16, data.count), data.second, 1e-9)
    }

    function test_exportNames_data() {
        return [
            { tag: "chosen file", url: "file:///tmp/x/Lesson.png", folder: "file:///tmp/x/Lesson/" },
            { tag: "no suffix", url: "file:///tmp/x/Lesson", folder: "file:///tmp/x/Lesson/" },
            { tag: "a folder", url: "file:///tmp/x/QRCode20261216_101010/",
              folder: "file:///tmp/x/QRCode20261216_101010/" },
            { tag: "a dot in a folder name", url: "file:///tmp/v1.2/Lesson",
              folder: "file:///tmp/v1.2/Lesson/" }
        ]
    }

    function test_exportNames(data) {
        compare(Rules.exportFolder(data.url), data.folder)
    }

    function test_exportFileNames() {
        compare(Rules.exportFileName(1), "001.png")
        compare(Rules.exportFileName(3), "003.png")
        compare(Rules.paneFiles(["003.png", "x.png", "001.png", "002.png", "notes.txt"]),
                ["001.png", "002.png", "003.png"])
        compare(Rules.timeStamp(new Date(2026, 11, 6, 9, 5, 7)), "20261206_090507")
    }

    // Two fingers, one on each pane, draw at the same time.
    function test_twoTouchPointsDrawOnTwoPanes() {
        openSplit(2)
        const left = split.panes[0]
        const right = split.panes[1]
        const touch = touchEvent(split)
        const ly = left.height / 3
        touch.press(0, left, 40, ly).press(1, right, 40, ly).commit()
        for (let i = 1; i <= 8; ++i)
            touch.move(0, left, 40 + i * 12, ly + i * 4).move(1, right, 40 + i * 12, ly - i * 4).commit()
        touch.release(0, left, 40 + 100, ly + 40).release(1, right, 40 + 100, ly - 40).commit()
        tryCompare(left.canvas.pageModel.items, "count", 1)
        tryCompare(right.canvas.pageModel.items, "count", 1)
        verify(split.isDirty)
    }

    function test_penBarSetsColourWidthAndErases() {
        openSplit(2)
        const pane = split.panes[0]
        chooseColor(pane, 1)
        verify(Qt.colorEqual(pane.canvas.lineColor, "#fd2e3a"))
        tap(findChild(pane.toolbar, "panePenButton"))
        verify(pane.toolbar.penPop.visible)
        tap(findChild(pane.toolbar, "paneWidth2"))
        compare(pane.canvas.lineWidth, 12)
        // Opening the other pane's eraser closes this pane's pen pop-up.
        tap(findChild(split.panes[1].toolbar, "paneEraserButton"))
        verify(!pane.toolbar.penPop.visible)
        verify(split.panes[1].toolbar.eraserPop.visible)
        tap(findChild(split.panes[1].toolbar, "paneStrikethroughEraser"))
        compare(split.panes[1].canvas.mode, MVLCanvasView.ModeDeathray)
        drawOn(pane)
        tryCompare(pane.canvas.pageModel.items, "count", 1)
    }

    // The question page goes to every team locked; the team's earlier ink is gone. A pane's own
    // "Clear all" keeps the question, the sidebar's Clear removes it too.
    function test_pasteToAll() {
        openSplit(3)
        for (const pane of split.panes)
            drawOn(pane)
        for (const pane of split.panes)
            tryCompare(pane.canvas.pageModel.items, "count", 1)
        tap(findChild(split, "splitQuestionButton"))
        tryVerify(() => split.questionPane !== null && split.questionPane.canvas.pageModel !== null)
        const question = split.questionPane
        drawOn(question)
        drawOn(question, 120)
        tryCompare(question.canvas.pageModel.items, "count", 2)
        tap(findChild(split, "pasteToAllButton"))
        tryCompare(split, "questionPane", null)
        for (const pane of split.panes) {
            compare(pane.canvas.pageCount, 1)
            const items = pane.canvas.pageModel.items
            compare(items.count, 2, "the question replaced the team's ink")
            for (let i = 0; i < items.count; ++i)
                verify(items.get(i).isLocked)
        }
        const first = split.panes[0]
        drawOn(first, 200)
        tryCompare(first.canvas.pageModel.items, "count", 3)
        first.toolbar.clearAll()
        compare(itemCount(first), 2, "the pane's Clear all keeps the question")
        tap(findChild(split, "splitClearButton"))
        tryVerify(() => split.clearDialog.opened)
        split.clearDialog.accepted()
        for (const pane of split.panes)
            compare(itemCount(pane), 0, "the sidebar's Clear removes the question too")
        verify(!split.isDirty)
    }

    // In portrait the notice asks to rotate the screen; back in landscape, or minimised, it goes.
    function test_portraitAsksToRotate() {
        openSplit(2)
        verify(!MVLInfoView.visible)
        split.width = 700
        split.height = 1000
        verify(MVLInfoView.visible)
        split.minimize()
        verify(!MVLInfoView.visible)
        split.visible = true
        verify(MVLInfoView.visible)
        split.width = _test.width
        split.height = _test.height
        verify(!MVLInfoView.visible)
    }

    Component {
        id: _chooserHost
        Item {
            readonly property alias chooser: _chooser
            width: 1200
            height: 800
            MVLTriSplitWidgetView {
                id: _chooser
                editor: null
            }
        }
    }

    // The team post card, large, closes when the screen turns to portrait.
    function test_chooserClosesInPortrait() {
        const host = createTemporaryObject(_chooserHost, _test)
        const chooser = host.chooser
        let closed = 0
        chooser.closed.connect(() => ++closed)
        chooser.open()
        verify(chooser.visible && chooser.isLargeView)
        host.width = 800
        host.height = 1200
        verify(!chooser.visible)
        compare(closed, 1)
    }

    function test_clearWithNothingDrawnAsksNothing() {
        openSplit(2)
        tap(findChild(split, "splitClearButton"))
        wait(50)
        verify(!split.clearDialog.opened)
    }

    function test_exitWithoutChangesLeavesAtOnce() {
        openSplit(2)
        let finished = 0
        split.finished.connect(() => ++finished)
        tap(findChild(split, "splitExitButton"))
        compare(finished, 1)
    }

    // "Save as image" with three teams: 001.png to 003.png in the folder named like the chosen
    // file, one per team at the pane's size. (Which ink each holds is checked where pictures are
    // drawn for real, in tst_widgetpixels.)
    function test_saveAsImageWritesOnePicturePerTeam() {
        openSplit(3)
        for (const pane of split.panes)
            drawOn(pane)
        for (const pane of split.panes)
            tryCompare(pane.canvas.pageModel.items, "count", 1)
        verify(split.isDirty)
        const chosen = MVLContext.urlFolderResolved(probe.folder("saved"), "Mirvale_Splitted_Whiteboard_X.png")
        result = null
        split.startExport(chosen, false, ok => { result = ok })
        tryCompare(_test, "result", true, 10000)
        tryVerify(() => !MVLBusyView.visible, 5000, "the busy bar closes")
        verify(!split.isDirty)
        const folder = Rules.exportFolder(chosen)
        compare(probe.entries(folder).sort(), ["001.png", "002.png", "003.png"])
        // Exporting again leaves the view clean: leaving asks nothing.
        let finished = 0
        split.finished.connect(() => ++finished)
        split.askToExit()
        compare(finished, 1)
    }
    property var result: null

    // A picture that cannot be written ends the export: the busy bar closes and the user is told.
    function test_failedWriteClosesTheBusyBar() {
        openSplit(2)
        result = null
        split.startExport("file:///proc/mirvale-cannot-write/Team.png", false, ok => { result = ok })
        tryCompare(_test, "result", false, 10000)
        tryVerify(() => !MVLBusyView.visible, 5000, "the busy bar closes")
        tryVerify(() => split.messageDialog.opened)
        compare(split.messageDialog.contentText, split.imageFailedText)
        compare(split.exportImageList.length, 0)
    }

    // The button of `dialog` that shows `title`.
    function dialogButton(dialog, title) {
        const walk = (item) => {
            if (!item)
                return null
            if (item.text === title && item.role !== undefined && item.visible)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = walk(children[i])
                if (found)
                    return found
            }
            return null
        }
        return walk(dialog.contentItem)
    }

    function drawOnEveryPane() {
        for (const pane of split.panes)
            drawOn(pane)
        for (const pane of split.panes)
            tryCompare(pane.canvas.pageModel.items, "count", 1)
    }

    // The background pop is the board's own with the user's colours: a stored colour colours
    // every team's pane and the question page after it; a colour added there is stored.
    function test_backgroundPopOffersTheUsersColours() {
        MVLContext.setSetting("customBgColorList", ["#123456"])
        openSplit(3)
        const pop = split.backgroundPop
        tap(findChild(split, "splitBackgroundButton"))
        tryCompare(pop, "scale", 1)
        verify(pop.isOpen)
        compare(pop.splittedNumber, 3)
        compare(pop.model.count, 2, "the stored colour and the add entry")
        tap(findChild(pop, "customColor_0"))
        tryVerify(() => !pop.visible)
        for (const pane of split.panes) {
            verify(Qt.colorEqual(pane.canvas.pageModel.backgroundColor, "#123456"), pane.objectName)
            verify(Qt.colorEqual(pane.backgroundColor, "#123456"), pane.objectName)
        }
        tap(findChild(split, "splitQuestionButton"))
        tryVerify(() => split.questionPane !== null && split.questionPane.canvas.pageModel !== null)
        verify(Qt.colorEqual(split.questionPane.canvas.pageModel.backgroundColor, "#123456"))
        split.cancelQuestion()

        tap(findChild(split, "splitBackgroundButton"))
        tryCompare(pop, "scale", 1)
        tap(findChild(pop, "addColor"))
        tryVerify(() => pop.swatches.customColorPop.visible)
        pop.swatches.customColorPop.customColorChanged("Add", "#654321")
        compare(MVLContext.setting("customBgColorList", []).map(c => String(c)), ["#123456", "#654321"])
        compare(pop.model.count, 3)
        // Another sidebar button closes the pop with its colour pop.
        tap(findChild(split, "splitExportButton"))
        tryVerify(() => !pop.visible)
        verify(!pop.swatches.customColorPop.visible)
        MVLContext.setSetting("customBgColorList", [])
    }

    // "Share to Whiteboard": the teams' pictures side by side, 16 apart, as one picture on the
    // main board; the view hides as minimised, the board is in select mode and the pictures of
    // the teams are gone from the temporary folder.
    function test_shareToWhiteboard() {
        const board = createTemporaryObject(_boardComponent, _test)
        tryVerify(() => board.canvas.pageModel !== null)
        openSplit(3, board)
        let minimized = 0
        split.minimized.connect(() => ++minimized)
        drawOnEveryPane()
        const before = probe.entries(MVLContext.tempFolder)
        tap(findChild(split, "splitExportButton"))
        tap(findChild(split, "shareToWhiteboardButton"))
        tryCompare(board.canvas.pageModel.items, "count", 1, 15000)
        tryCompare(split, "visible", false)
        compare(minimized, 1)
        compare(board.mode, MVLStyle.selectMode)
        tryVerify(() => !MVLBusyView.visible, 5000, "the busy bar closes")
        verify(!split.isDirty)

        const inserted = board.canvas.pageModel.items.get(0)
        const name = String(inserted.url).split("/").pop()
        verify(/^triSplit\d{8}_\d{6}\.png$/.test(name), name)
        const picture = createTemporaryObject(_pictureComponent, _test, { source: inserted.url })
        tryCompare(picture, "status", Image.Ready)
        compare(picture.implicitWidth, Math.round(3 * split.paneWidth + 2 * split.paneGap))
        compare(picture.implicitHeight, split.height)
        const added = probe.entries(MVLContext.tempFolder).filter(entry => before.indexOf(entry) < 0)
        compare(added.filter(entry => entry.startsWith("split")), [], "the teams' pictures are deleted")
    }

    Component {
        id: _pictureComponent
        Image {
            cache: false
        }
    }

    // Leaving with changes asks first: "Save" proposes a folder in the last used one and ends
    // the view only once every team's picture is written there; "Don't Save" ends it at once;
    // "Cancel" keeps it.
    function test_exitDialog_data() {
        return [
            { tag: "Save", button: "Save", finished: true, saved: true },
            { tag: "Don't Save", button: "Don't Save", finished: true, saved: false },
            { tag: "Cancel", button: "Cancel", finished: false, saved: false }
        ]
    }

    function test_exitDialog(data) {
        const folder = probe.folder("exit-" + data.tag.replace(/\W/g, ""))
        const lastFolder = Mirvale.lastFolder
        Mirvale.lastFolder = folder
        try {
            leaveWithChanges(data, folder)
        } finally {
            Mirvale.lastFolder = lastFolder
        }
    }

    function leaveWithChanges(data, folder) {
        openSplit(2)
        drawOnEveryPane()
        let finished = 0
        let writtenAtFinish = null
        split.finished.connect(() => {
            ++finished
            writtenAtFinish = probe.entries(folder)
        })
        tap(findChild(split, "splitExitButton"))
        tryVerify(() => split.exitDialog.opened)
        compare(split.exitDialog.contentText, "Do you want to save all contents?")
        tap(dialogButton(split.exitDialog, data.button))
        tryVerify(() => !split.exitDialog.visible)
        if (data.button === "Save") {
            const proposed = String(split.saveDialog.currentFile)
            compare(proposed.substring(0, proposed.lastIndexOf("/") + 1), String(folder).replace(/\/?$/, "/"))
            verify(/\/Mirvale_Splitted_Whiteboard_\d{8}_\d{6}$/.test(proposed), proposed)
            compare(split.saveDialog.title, "Save Image File:")
            compare(finished, 0, "nothing ends before the pictures are written")
            // The platform's dialog (there is none offscreen) answers with the proposed name, as
            // when the person takes it.
            split.saveDialog.file = split.saveDialog.currentFile
            split.saveDialog.accepted()
            tryVerify(() => finished === 1, 10000, "the view ends once the pictures are written")
            verify(!split.isDirty)
        }
        wait(50)
        compare(finished, data.finished ? 1 : 0)
        const written = probe.entries(folder)
        if (data.saved) {
            compare(written.length, 1, "one folder of pictures")
            const pictures = probe.entries(MVLContext.urlFolderResolved(folder, written[0]))
            compare(pictures.sort(), ["001.png", "002.png"])
            compare(writtenAtFinish, written)
            compare(String(Mirvale.lastFolder).replace(/\/?$/, "/"), String(folder).replace(/\/?$/, "/"))
        } else {
            compare(written, [])
        }
    }

    function link(n) {
        return "https://s.example.test/team/" + n
    }

    // Each test's uploads go to paths of its own, so that no answer of one is left for another.
    property int serial: 0

    function uploadPath(n) {
        return "/upload/" + serial + "-" + n
    }

    function storageReply(n, uploadStatus) {
        probe.enqueueJson("/short", { upload: probe.url(uploadPath(n)).toString(), download: link(n) })
        probe.enqueueStatus(uploadPath(n), uploadStatus === undefined ? 200 : uploadStatus)
    }

    function readQrCode(item) {
        let path = ""
        const file = MVLContext.urlFolderResolved(probe.folder("qr"), item.objectName + ".png").toString()
        verify(item.grabToImage(function(result) {
            result.saveToFile(file.replace("file://", ""))
            path = file.replace("file://", "")
        }, Qt.size(400, 400)))
        tryVerify(() => path !== "", 5000)
        return probe.decodeQrCode(path)
    }

    function qrFolders() {
        return probe.entries(MVLContext.tempFolder).filter(name => name.startsWith("QRCode"))
    }

    // Each team's picture goes up to the sharing service and shows as its own QR code.
    function test_qrShareShowsOneCodePerTeam() {
        openSplit(3)
        for (let n = 1; n <= 3; ++n)
            storageReply(n)
        split.shareByQRCode()
        tryVerify(() => split.qrOverlay.visible && split.qrOverlay.links.every(l => l !== ""), 15000)
        compare(split.qrOverlay.links.slice().sort(), [link(1), link(2), link(3)])
        for (let i = 0; i < 3; ++i) {
            const code = findChild(split.qrOverlay, "qrCode" + i)
            compare(readQrCode(code), split.qrOverlay.links[i])
        }
        const uploads = probe.requests().filter(r => r.path.startsWith("/upload/"))
        compare(uploads.length, 3)
        verify(uploads.every(r => r.method === "PUT"))
        tryVerify(() => qrFolders().length === 0, 10000, "the pictures go once uploaded")
    }

    // One failing upload ends the share with its message; the pictures stay until the uploads
    // still running have ended.
    function test_failingUploadEndsTheShare() {
        Mirvale.cloud = createTemporaryObject(_heldCloudComponent, _test)
        openSplit(3)
        for (let n = 1; n <= 3; ++n)
            probe.enqueueStatus(uploadPath(n), n === 1 ? 500 : 200)
        const before = qrFolders()
        split.shareByQRCode()
        tryVerify(() => Mirvale.cloud.held.length === 3, 10000)
        const folders = qrFolders().filter(name => before.indexOf(name) < 0)
        compare(folders.length, 1)
        const folder = MVLContext.urlFolderResolved(MVLContext.tempFolder, folders[0]).toString() + "/"
        Mirvale.cloud.held[0](probe.url(uploadPath(1)), link(1))
        tryVerify(() => split.messageDialog.opened, 10000)
        compare(split.messageDialog.contentText, "Generating QR code failed")
        verify(!split.qrOverlay.visible)
        verify(probe.exists(folder), "two pictures are still waiting for their upload")
        Mirvale.cloud.held[1](probe.url(uploadPath(2)), link(2))
        verify(probe.exists(folder), "one picture is still waiting for its upload")
        Mirvale.cloud.held[2](probe.url(uploadPath(3)), link(3))
        tryVerify(() => !probe.exists(folder), 10000, "gone once every upload has ended")
        compare(probe.requests().filter(r => r.path.startsWith("/upload/")).length, 1,
                "links that come after the failure are not used")
        verify(!split.qrOverlay.visible, "late answers change nothing")
        split.messageDialog.close()
    }

    function test_emptyStorageLinkFails() {
        openSplit(2)
        probe.enqueueJson("/short", { upload: "", download: "" })
        storageReply(2)
        split.shareByQRCode()
        tryVerify(() => split.messageDialog.opened, 10000)
        compare(split.messageDialog.contentText, "Generating QR code failed")
        verify(!split.qrOverlay.visible)
        // Whatever became of the other team's picture, it is settled before the pictures go.
        tryVerify(() => qrFolders().length === 0, 10000)
        split.messageDialog.close()
    }
}
