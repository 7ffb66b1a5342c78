import QtQuick
import QtTest
import "MenuWarnings.js" as MenuWarnings
import Mirvale

// The watermark settings: a chosen picture is copied into the watermark folder and replaces the
// previous copy (never a file elsewhere, never the copy just made); turning the watermark on
// asks on which pages it shows.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        TestEditor {}
    }

    Component {
        id: _viewComponent

        MVLWatermarkView {}
    }

    TestCase {
        id: _test

        name: "Watermark"
        when: windowShown

        property var view: null
        property var editor: null

        // Two pictures of different sizes, as the user's own files outside the watermark folder.
        readonly property string first: MVLContext.tempFolder + "first.svg"
        readonly property string second: MVLContext.tempFolder + "second.svg"

        function initTestCase() {
            verify(MVLContext.urlFileCopy("qrc:/image/time_stamp/toggle_on.svg", first))
            verify(MVLContext.urlFileCopy("qrc:/image/tool/spinner_add_content.svg", second))
            verify(MVLContext.urlFileSize(first) !== MVLContext.urlFileSize(second))
        }

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            tryVerify(function() { return editor.sceneLoader.scene && editor.sceneLoader.scene.pageCount === 1 })
            Mirvale.module = editor.module
            Mirvale.canvas = editor.canvas
            Mirvale.usingWatermark = false
            Mirvale.watermarkUrl = ""
            // Every test starts with an empty watermark folder.
            const left = MVLContext.urlFolderEntryList(MVLContext.watermarkFolder)
            for (let i = 0; i < left.length; ++i)
                verify(MVLContext.urlFileDelete(MVLContext.watermarkFolder + left[i]))
            view = createTemporaryObject(_viewComponent, _root)
            qmlWarnings.install()
            qmlWarnings.take()
        }

        // A flow must run without script errors: only the failures a test provokes may be logged.
        function compareWarnings() {
            compare(MenuWarnings.unexpected(qmlWarnings.take()), [])
        }

        function cleanup() {
            compareWarnings()
            view.close()
            Mirvale.canvas = null
            Mirvale.module = null
        }

        function inWatermarkFolder(url) {
            return url.toString().startsWith(MVLContext.watermarkFolder.toString())
        }

        // An older copy in the watermark folder, as a previous run left it.
        function olderCopy() {
            const older = MVLContext.watermarkFolder + "watermark_20000101_000000.svg"
            verify(MVLContext.urlFileCopy(first, older))
            return older
        }

        function test_newPictureReplacesThePreviousCopy() {
            const older = olderCopy()
            Mirvale.watermarkUrl = older

            verify(view.setWatermarkImage(second))

            const copy = Mirvale.watermarkUrl
            verify(inWatermarkFolder(copy), copy)
            verify(/\/watermark_\d{8}_\d{6}\.svg$/.test(copy), copy)
            compare(MVLContext.urlFileSize(copy), MVLContext.urlFileSize(second))
            verify(!MVLContext.urlFileExists(older))
            compare(MVLContext.setting("WatermarkUrl", ""), copy)
            // The user's own file stays where it was.
            verify(MVLContext.urlFileExists(second))
            compare(Mirvale.lastFolder.toString(), MVLContext.tempFolder.toString())
            compare(view.imageSource.toString(), copy)
        }

        // Two pictures chosen quickly may get the same name: the copy in place is the second one,
        // whichever way the names fell.
        function test_quickSecondChoiceKeepsItsCopy() {
            verify(view.setWatermarkImage(first))
            verify(view.setWatermarkImage(second))
            verify(MVLContext.urlFileExists(Mirvale.watermarkUrl))
            compare(MVLContext.urlFileSize(Mirvale.watermarkUrl), MVLContext.urlFileSize(second))
            compare(MVLContext.urlFolderEntryList(MVLContext.watermarkFolder).length, 1)
        }

        function test_failedCopyKeepsThePrevious() {
            const older = olderCopy()
            Mirvale.watermarkUrl = older
            ignoreWarning(/^\[FAIL\] watermark picture is no file/)

            verify(!view.setWatermarkImage(MVLContext.tempFolder + "missing.png"))

            compare(Mirvale.watermarkUrl, older)
            verify(MVLContext.urlFileExists(older))
        }

        // A stored path outside the watermark folder names a file of the user's: it stays.
        function test_previousOutsideTheFolderIsKept() {
            const mine = MVLContext.tempFolder + "mine.svg"
            verify(MVLContext.urlFileCopy(first, mine))
            Mirvale.watermarkUrl = mine

            verify(view.setWatermarkImage(second))

            verify(MVLContext.urlFileExists(mine))
            verify(inWatermarkFolder(Mirvale.watermarkUrl))
        }

        function addPages(count) {
            const scene = editor.sceneLoader.scene
            while (scene.pageCount < count)
                scene.insertPage(scene.pageCount)
            compare(scene.pageCount, count)
        }

        function visibleMarks() {
            const scene = editor.sceneLoader.scene
            const marks = []
            for (let i = 0; i < scene.pageCount; ++i)
                marks.push(scene.page(i).isWatermarkVisible)
            return marks
        }

        function test_turningOnOffersEveryPageFirst() {
            addPages(3)
            view.toggleWatermark()
            verify(Mirvale.usingWatermark)
            const picker = view.pagePicker
            tryVerify(function() { return picker.opened })
            compare(picker.title, "Select pages")
            verify(picker.isPageModel && picker.isToWatermark && !picker.showFormatOption)
            compare(picker.indexSelection, [0, 1, 2])
            compare(picker.entries.length, 3)
            // The picker shows copies, each with its watermark, on a canvas of its own.
            verify(picker.canvas !== Mirvale.canvas)
            verify(picker.entries[0] !== editor.sceneLoader.scene.page(0))
            verify(picker.entries[1].isWatermarkVisible)
        }

        function test_choiceSetsEachPageAndIsOfferedAgain() {
            addPages(3)
            view.toggleWatermark()
            const picker = view.pagePicker
            tryVerify(function() { return picker.opened })
            picker.setSelected(1, false)
            picker.accept()

            compare(visibleMarks(), [true, false, true])
            compare(view.lastSelection, [0, 2])
            // The copies and their canvas are gone; the picker points at the editor's canvas.
            compare(view.scratchLoader, null)
            compare(view.scratchCanvas, null)
            compare(picker.canvas, Mirvale.canvas)
            compare(picker.entries.length, 0)

            view.toggleWatermark()
            verify(!Mirvale.usingWatermark)
            view.toggleWatermark()
            tryVerify(function() { return picker.opened })
            compare(picker.indexSelection, [0, 2])
            picker.cancel()
            compare(visibleMarks(), [true, false, true])
            compare(view.scratchLoader, null)
        }

        function test_layerChoice() {
            const combo = findChild(view.contentItem, "layerCombo")
            verify(combo)
            Mirvale.isWatermarkOnBottom = true
            compare(combo.currentIndex, 0)
            Mirvale.isWatermarkOnBottom = false
            compare(combo.currentIndex, 1)
            compare(MVLContext.setting("isWatermarkOnBottom", true), false)
        }
    }
}
