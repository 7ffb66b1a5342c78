import QtQuick
import QtTest
import Mirvale

// What the toolbar's import flows let in and how they refuse the rest, on real files with the
// limits of the test's environment file: media sizes, 3D selections, the room's allowance,
// templates, converted documents and pages of other whiteboard files.
TestCase {
    id: _test

    name: "ImportFlows"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: _editorComponent
        ImportEditor {}
    }

    Component {
        id: _cloudComponent
        TestCloud {}
    }

    // A converter that reports what the test tells it to.
    Component {
        id: _converterComponent

        Item {
            id: _converter

            property url source
            property url targetFolder
            property int stops: 0

            signal convertProgress(int index, int total)
            signal convertCompleted(var images)
            signal convertFailed(int error)

            function startConvert(width, height) {
                _test.converter = _converter
            }

            function stopConvert() {
                ++stops
                _test.stoppedConversions = stops
            }
        }
    }

    property var editor
    property var flows
    property var converter: null
    property int stoppedConversions: 0

    function init() {
        editor = createTemporaryObject(_editorComponent, _test)
        tryVerify(() => editor.canvas.sceneModel && editor.canvas.sceneModel.pageCount === 1)
        flows = editor.toolBar.importFlows
        flows.converterComponent = _converterComponent
        converter = null
        stoppedConversions = 0
        probe.setEnv("warning.media-size", 52428800)
    }

    function cleanup() {
        probe.unmountDisks()
        probe.setEnv("importing.time-limit", undefined)
        Mirvale.cloud = null
        MVLBusyView.close()
    }

    function warning() {
        return editor.toolBar.warningDialog
    }

    function insertedOf(fn) {
        return editor.inserted.filter(i => i.fn === fn)
    }

    // ---- video and audio ----

    function test_mediaSizeLimit_data() {
        return [
            { tag: "video above the limit", kind: "video", name: "big.mp4", bytes: 60 * 1048576, limit: 52428800,
              message: "The maximum file size allowed is 50MB! Please select another file." },
            { tag: "audio above the limit", kind: "audio", name: "big.mp3", bytes: 60 * 1048576, limit: 52428800,
              message: "The maximum file size allowed is 50MB! Please select another file." },
            // No limit: the size passes, the player finds no media in it.
            { tag: "no limit", kind: "video", name: "empty.mp4", bytes: 60 * 1048576, limit: 0,
              message: "File read error ! Select another file." },
            { tag: "unreadable small file", kind: "audio", name: "noise.mp3", bytes: 4096, limit: 52428800,
              message: "File read error ! Select another file." },
        ]
    }

    function test_mediaSizeLimit(data) {
        probe.setEnv("warning.media-size", data.limit)
        const file = probe.writeSizedFile(data.name, data.bytes)
        if (data.kind === "video")
            flows.insertVideo(file)
        else
            flows.insertAudio(file)
        tryVerify(() => warning().opened, 20000)
        compare(warning().text, data.message)
        compare(editor.inserted, [])
    }

    function test_readableAudioIsInsertedFromACopy() {
        const file = probe.writeWav("lesson tune.wav")
        flows.insertAudio(file)
        tryVerify(() => insertedOf("insertAudio").length === 1 || warning().opened, 20000)
        if (warning().opened)
            skip("no audio backend can open WAV files here: " + warning().text)
        const audio = insertedOf("insertAudio")[0]
        compare(audio.title, "lesson tune")
        verify(audio.url !== file.toString(), "the copy is inserted")
        verify(audio.url.startsWith(MVLContext.tempFolder.toString()), audio.url)
    }

    // ---- 3D models ----

    function test_threeDSelection_data() {
        return [
            { tag: "model with its material and texture", files: ["house.obj", "house.mtl", "wall.png"],
              model: "house.obj", message: "" },
            { tag: "fbx alone", files: ["clock.FBX"], model: "clock.FBX", message: "" },
            { tag: "two models", files: ["a.obj", "b.obj"], model: "",
              message: "Cannot import more than one 3D file" },
            { tag: "obj and fbx", files: ["a.obj", "b.fbx", "a.mtl"], model: "",
              message: "Cannot import more than one 3D file" },
        ]
    }

    function test_threeDSelection(data) {
        const files = data.files.map(name => probe.writeText(name, "x").toString())
        flows.acceptThreeDFiles(files)
        compare(editor.mode, MVLStyle.selectMode)
        const models = insertedOf("insertThreeDModel")
        if (data.model === "") {
            compare(models, [])
            verify(warning().opened)
            compare(warning().text, data.message)
            return
        }
        compare(models.length, 1)
        verify(models[0].url.endsWith("/" + data.model), models[0].url)
        compare(models[0].assets, files)
        verify(!warning().opened)
    }

    // ---- the room's allowance ----

    function test_hostAllowance_data() {
        return [
            { tag: "local editing", mode: 0, members: [], pages: 1, allowed: true, message: "" },
            { tag: "host, nobody may edit", mode: 4, members: [{ isHost: true, isEditable: true },
                                                               { isHost: false, isEditable: false }],
              pages: 1, allowed: true, message: "" },
            { tag: "host, a member may edit", mode: 4, members: [{ isHost: false, isEditable: true }], pages: 1,
              allowed: false, message: "Please turn off the editing permission of all staff before proceeding." },
            { tag: "host with 30 pages", mode: 4, members: [], pages: 30, allowed: false,
              message: "The number of pages in the cloud whiteboard has reached the limit, and the file cannot be imported." },
            { tag: "host with 29 pages", mode: 4, members: [], pages: 29, allowed: true, message: "" },
        ]
    }

    function test_hostAllowance(data) {
        Mirvale.cloud = createTemporaryObject(_cloudComponent, _test, { mode: data.mode, memberList: data.members })
        for (let i = 1; i < data.pages; ++i)
            editor.canvas.sceneModel.insertPage()
        compare(flows.isFileImportAllowed(), data.allowed)
        compare(warning().opened, !data.allowed)
        if (!data.allowed)
            compare(warning().text, data.message)
    }

    // ---- templates ----

    // A one-page template with a rectangle, a text and a sticky note.
    function templateFile(name) {
        const maker = createTemporaryObject(_editorComponent, _test)
        tryVerify(() => maker.canvas.sceneModel && maker.canvas.sceneModel.pageCount === 1)
        verify(maker.canvas.insertRect(Qt.rect(10, 10, 100, 80), {}))
        verify(maker.canvas.insertText("Title", {}))
        verify(maker.canvas.insertMemo("Write here", {}))
        const folder = probe.folder("library/default-templates").toString()
        const file = folder + name
        let saved = null
        maker.sceneLoader.save(file, function(ok) { saved = ok })
        tryVerify(() => saved !== null, 10000)
        verify(saved)
        maker.destroy()
        return file
    }

    function itemsOfCurrentPage() {
        const items = editor.canvas.pageModel.items
        const list = []
        for (let i = 0; i < items.count; ++i)
            list.push(items.get(i))
        return list
    }

    function test_templateCopiesItsFirstPage_data() {
        return [
            { tag: "blank", blank: true, texts: 0, memoText: "" },
            { tag: "as made", blank: false, texts: 1, memoText: "Write here" },
        ]
    }

    function test_templateCopiesItsFirstPage(data) {
        const file = templateFile("template1_Lesson.mirvale")
        flows.insertTemplate(file, data.blank)
        tryVerify(() => itemsOfCurrentPage().length > 0, 10000)
        const items = itemsOfCurrentPage()
        const texts = items.filter(i => i.type === 7)
        const memos = items.filter(i => i.type === 11)
        compare(texts.length, data.texts)
        compare(memos.length, 1)
        compare(memos[0].text, data.memoText)
        compare(items.length, 2 + data.texts)
        verify(editor.commandStack.canUndo)
        verify(!warning().opened)
    }

    function test_brokenTemplateIsTold() {
        const file = probe.writeText("template2_Broken.mirvale", "not a zip")
        flows.insertTemplate(file, true)
        tryVerify(() => warning().opened, 10000)
        compare(warning().text, "File read error ! Select another file.")
        compare(itemsOfCurrentPage(), [])
    }

    function test_templateLibraryListsTheTemplatesInOrder() {
        templateFile("template2_Second.mirvale")
        templateFile("template1_First.mirvale")
        flows.libraryFolder = probe.folder("library")
        const files = flows.templateFiles().map(f => MVLContext.urlFileName(f, false))
        compare(files, ["template1_First", "template2_Second"])
    }

    // ---- converted documents ----

    function test_conversionShowsProgressAndItsPages() {
        const pdf = probe.writeText("lesson.pdf", "%PDF-1.4")
        flows.importOfficeFile(pdf)
        tryVerify(() => converter !== null)
        compare(converter.source, pdf)
        verify(converter.targetFolder.toString().startsWith(MVLContext.tempFolder.toString() + "doc/"))
        converter.convertProgress(0, 3)
        compare(MVLBusyView.message, "1/3")
        converter.convertProgress(2, 3)
        compare(MVLBusyView.message, "3/3")
        const pages = [probe.writeImage("page1.png", 40, 30, "red"), probe.writeImage("page2.png", 40, 30, "red")]
        converter.convertCompleted(pages)
        tryVerify(() => flows.importView.opened, 10000)
        compare(flows.importView.entries.length, 2)
        verify(!flows.importView.isPageModel)
        flows.importView.cancel()
    }

    // A conversion that made no page opens no empty picker: the file counts as unreadable.
    function test_conversionOutcomes_data() {
        return [
            { tag: "no page", pages: [], error: -1, message: "File read error ! Select another file." },
            { tag: "failure", pages: null, error: 2, message: "File read error ! Select another file." },
            { tag: "administrator needed", pages: null, error: 5,
              message: "Failed to initiate the imported task. Please launch the application as administrator." },
        ]
    }

    function test_conversionOutcomes(data) {
        flows.importOfficeFile(probe.writeText("empty.pdf", "%PDF-1.4"))
        tryVerify(() => converter !== null)
        if (data.pages !== null)
            converter.convertCompleted(data.pages)
        else
            converter.convertFailed(data.error)
        tryVerify(() => warning().opened, 10000)
        compare(warning().text, data.message)
        verify(!flows.importView.opened)
    }

    function test_cancelStopsTheConversionSilently() {
        flows.importOfficeFile(probe.writeText("long.pdf", "%PDF-1.4"))
        tryVerify(() => converter !== null)
        const running = converter
        tryVerify(() => !!flows.cancelPop && flows.cancelPop.opened)
        flows.cancelConversion()
        compare(stoppedConversions, 1)
        tryVerify(() => !flows.cancelPop.visible)
        running.convertFailed(3)
        wait(100)
        verify(!warning().opened)
        verify(!flows.importView.opened)
    }

    function test_documentAboveTheLimitIsRefused() {
        probe.setEnv("warning.document-size", 1048576)
        flows.importOfficeFile(probe.writeSizedFile("huge.pdf", 2 * 1048576))
        verify(warning().opened)
        compare(warning().text, "File with read error or maximum size exceeded(1MB) may cause import failure")
        compare(converter, null)
        probe.setEnv("warning.document-size", 104857600)
    }

    // With Office import on (the Linux default), the Office dialog lets every kind the converter
    // takes be chosen, and still offers the familiar Office filter first.
    function test_officeDialogOffersEveryKind() {
        verify(flows.isImportingOffice)
        const filters = flows.pickersNow().officeDialog.nameFilters
        compare(filters[0], "Office files (*.pdf *.ppt *.pptx *.doc *.docx *.xls *.xlsx)")
        const patterns = filters.join(" ").replace(/[()]/g, " ").split(" ")
        const kinds = ["pdf", "doc", "dot", "docx", "dotx", "docm", "dotm", "rtf", "wpd", "odt",
                       "ppt", "pptx", "pptm", "pps", "ppsx", "ppsm", "pot", "potx", "potm", "odp",
                       "xls", "xlsx", "xlsm", "xlsb", "xlt", "xltx", "xltm", "csv", "ods",
                       "vsd", "vsdx", "vsdm", "pub"]
        kinds.forEach(kind => verify(patterns.indexOf("*." + kind) >= 0, kind))
    }

    // The real converter on real files: each failure ends in the message the user can act on,
    // and a page far larger than the first still comes out, within the pixel limit.
    function test_realConversionOutcomes_data() {
        const readError = "File read error ! Select another file."
        return [
            { tag: "encrypted", kind: "encrypted", message: readError },
            { tag: "empty pdf", kind: "empty", message: readError },
            { tag: "time limit", kind: "slow", message: readError },
            { tag: "too little space", kind: "space",
              message: "File import failed. Check your device's storage space and try again." },
            { tag: "100-megapixel page", kind: "huge", message: "" },
        ]
    }

    function test_realConversionOutcomes(data) {
        flows.converterComponent = null
        const letter = [8.5, 11]
        let pdf
        if (data.kind === "encrypted") {
            pdf = probe.encryptPdf(probe.writePdf("plain.pdf", [letter]), "locked.pdf")
        } else if (data.kind === "empty") {
            pdf = probe.writeEmptyPdf("nothing.pdf")
        } else if (data.kind === "slow") {
            // Forty pages take seconds: far beyond a fifth of a second.
            pdf = probe.writePdf("long.pdf", Array(40).fill(letter))
            probe.setEnv("importing.time-limit", 0.2)
        } else if (data.kind === "space") {
            // The pages go below "doc/" of the temporary folder: half a megabyte there.
            pdf = probe.writePdf("two.pdf", [letter, letter])
            const documents = MVLContext.urlFolderResolved(MVLContext.tempFolder, "doc/")
            verify(probe.makePath(documents))
            if (!probe.mountSmallDisk(documents, 512 * 1024))
                skip("no small disk can be mounted here")
        } else {
            pdf = probe.writePdf("huge.pdf", [letter, [120, 120], letter])
        }
        verify(pdf.toString() !== "")
        flows.importOfficeFile(pdf)
        if (data.message === "") {
            tryVerify(() => flows.importView.opened, 120000)
            compare(flows.importView.entries.length, 3)
            verify(!warning().opened)
            flows.importView.cancel()
        } else {
            tryVerify(() => warning().opened, 120000)
            compare(warning().text, data.message)
            verify(!flows.importView.opened)
        }
        compare(flows.conversion, null)
    }

    // ---- pages of other whiteboard files ----

    function twoPageDocument(name) {
        const maker = createTemporaryObject(_editorComponent, _test)
        tryVerify(() => maker.canvas.sceneModel && maker.canvas.sceneModel.pageCount === 1)
        verify(maker.canvas.insertRect(Qt.rect(10, 10, 100, 80), {}))
        maker.canvas.insertPage()
        maker.canvas.pageIndex = 1
        verify(maker.canvas.insertOval(Qt.rect(20, 20, 50, 50), {}))
        const file = probe.folder("docs").toString() + name
        let saved = null
        maker.sceneLoader.save(file, function(ok) { saved = ok })
        tryVerify(() => saved !== null, 10000)
        verify(saved)
        maker.destroy()
        return file
    }

    function test_pagesOfAFileAreOneUndoStep_data() {
        return [
            { tag: "mirvale", name: "pages.mirvale" },
            { tag: "iwb", name: "pages.iwb" },
        ]
    }

    function test_pagesOfAFileAreOneUndoStep(data) {
        const file = twoPageDocument(data.name)
        editor.commandStack.clear()
        flows.acceptProjectFile(file)
        tryVerify(() => flows.importView.opened, 10000)
        compare(flows.importView.entries.length, 2)
        flows.importView.accept()
        const scene = editor.canvas.sceneModel
        tryCompare(scene, "pageCount", 2, 10000)
        compare(editor.mode, MVLStyle.selectMode)
        tryVerify(() => !MVLBusyView.visible, 5000)
        editor.commandStack.undo()
        compare(scene.pageCount, 1)
        verify(!editor.commandStack.canUndo)
    }

    function test_unreadableProjectFileIsTold() {
        flows.acceptProjectFile(probe.writeText("broken.mirvale", "not a zip"))
        tryVerify(() => warning().opened, 10000)
        compare(warning().text, "File read error ! Select another file.")
        verify(!flows.importView.opened)
    }

    // A file with items the board cannot show still offers its pages, once the user has read
    // the warning about them.
    function test_unsupportedItemsAreToldBeforeThePages() {
        probe.folder("unsupported")
        const file = probe.writeText("unsupported/main.xml",
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\"><page id=\"p1\">"
                                     + "<rect x=\"10\" y=\"10\" width=\"100\" height=\"80\"/><shape/></page></mvl>\n")
        flows.acceptProjectFile(file)
        tryVerify(() => warning().opened, 10000)
        compare(warning().text, "Unsupported item(s) are found and unable to display in the whiteboard.")
        verify(!flows.importView.opened)
        editor.toolBar.dialogs.loadWarningDialog.accepted()
        tryVerify(() => flows.importView.opened, 10000)
        compare(flows.importView.entries.length, 1)
        flows.importView.close()
    }

    // ---- image batches ----

    function test_imageBatchReports_data() {
        return [
            { tag: "one oversized GIF", files: ["big.gif"],
              message: "The maximum file size allowed is 10MB! Please select another file." },
            { tag: "oversized and unreadable", files: ["big.gif", "broken.png"],
              message: "File with read error or maximum size exceeded(10MB) may cause import failure\n\n"
                       + "Files larger than 10MB:\nbig.gif\n\nFiles failed to read:\nbroken.png" },
        ]
    }

    function test_imageBatchReports(data) {
        const files = {
            "big.gif": probe.writeSizedFile("big.gif", 11 * 1048576),
            "broken.png": probe.writeText("broken.png", "no picture")
        }
        flows.insertImages(data.files.map(name => files[name]))
        tryCompare(editor.toolBar, "insertImageCount", 0, 10000)
        tryVerify(() => warning().opened, 5000)
        compare(warning().text, data.message)
        compare(editor.inserted, [])
    }

    // Copies made only to see whether a picture can be read go once they served.
    function test_readabilityCopiesDoNotPileUp() {
        const before = probe.entries(MVLContext.tempFolder).length
        const image = probe.writeImage("plain.png", 30, 20, "green")
        flows.insertImages([image, image, image])
        tryCompare(editor.toolBar, "insertImageCount", 0, 10000)
        compare(insertedOf("insertImage").length, 3)
        insertedOf("insertImage").forEach(i => compare(i.url, image.toString()))
        compare(probe.entries(MVLContext.tempFolder).length, before)
    }
}
