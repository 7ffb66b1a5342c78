import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The background image chooser on real files: built-in templates drawn once per quality into
// the temporary folder, and the user's own images copied into the template folder, listed in
// the stored setting and deleted only inside that folder.
Item {
    id: _root

    width: 1600
    height: 900

    Component {
        id: _editorComponent

        RecordingEditor {}
    }

    Component {
        id: _chooserComponent

        MVLBgImageImportView {}
    }

    Component {
        id: _imageComponent

        Image {}
    }

    TestCase {
        id: _test

        name: "BgImageImport"
        when: windowShown

        property var editor: null
        // A small picture of the user's, outside the template folder.
        readonly property string picture: MVLContext.tempFolder + "picture.svg"

        function initTestCase() {
            verify(MVLContext.urlFileCopy("qrc:/image/button/add_color_normal.svg", picture))
        }

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            Mirvale.importQuality = 0
            MVLContext.setSetting("customTemplateList", [])
            const left = MVLContext.urlFolderEntryList(MVLContext.templateFolder)
            for (let i = 0; i < left.length; ++i)
                verify(MVLContext.urlFileDelete(MVLContext.templateFolder + left[i]))
        }

        function makeChooser() {
            const chooser = createTemporaryObject(_chooserComponent, _root, { editor: editor })
            chooser.open()
            tryVerify(function() { return chooser.opened })
            return chooser
        }

        // Stored entries for `count` custom images, each a real file in the template folder.
        function storeCustomImages(count) {
            const list = []
            for (let i = 0; i < count; ++i) {
                const file = MVLContext.templateFolder + "stored_" + i + ".svg"
                verify(MVLContext.urlFileCopy(picture, file))
                list.push({ name: file.toString(), displayName: "0101_0000" + i, hasAlpha: true })
            }
            MVLContext.setSetting("customTemplateList", list)
            return list
        }

        function gridNames(chooser) {
            const names = []
            for (let i = 0; i < chooser.gridModel.count; ++i)
                names.push(String(chooser.gridModel.get(i).name))
            return names
        }

        function storedNames() {
            const list = MVLContext.setting("customTemplateList", [])
            const names = []
            for (let i = 0; i < list.length; ++i)
                names.push(String(list[i].name))
            return names
        }

        function imageSize(url) {
            const image = createTemporaryObject(_imageComponent, _root, { source: url })
            tryCompare(image, "status", Image.Ready)
            return Qt.size(image.implicitWidth, image.implicitHeight)
        }

        function test_layout() {
            const chooser = makeChooser()
            const names = gridNames(chooser)
            compare(names.length, 1 + 38)
            compare(names[0], "add_bgImage")
            compare(names[1], "bg_coordinate")
            compare(names[38], "bg_worldmap_blank")
            compare(chooser.gridModel.get(1).hasAlpha, true)
            compare(chooser.gridModel.get(names.indexOf("bg_soccer")).hasAlpha, false)
            // Every preview is built in.
            for (let i = 1; i < names.length; ++i)
                verify(imageSize("qrc:/image/background/Preview/" + names[i] + "_s.svg").width > 0, names[i])
        }

        function test_templateQuality_data() {
            return [
                { tag: "full HD", quality: 0, file: "FullHD_bg_music.png", size: Qt.size(1920, 1080) },
                { tag: "UHD takes 4K", quality: 1, file: "4K_bg_music.png", size: Qt.size(3840, 2160) }
            ]
        }

        function test_templateQuality(data) {
            Mirvale.importQuality = data.quality
            const chooser = makeChooser()
            let selected = []
            chooser.aboutToSelect.connect(function(url, isDefault) { selected.push([String(url), isDefault]) })
            chooser.selectCell(gridNames(chooser).indexOf("bg_music"))
            compare(selected.length, 1)
            compare(selected[0][0], MVLContext.tempFolder + data.file)
            compare(selected[0][1], true)
            compare(imageSize(selected[0][0]), data.size)
            tryVerify(function() { return !chooser.visible })
        }

        function test_sameTemplateTwiceCopiesOnce() {
            const chooser = makeChooser()
            const urls = []
            chooser.aboutToSelect.connect(function(url) { urls.push(String(url)) })
            const index = gridNames(chooser).indexOf("bg_clock_face")
            chooser.selectCell(index)
            // A double tap selects once.
            chooser.selectCell(index)
            compare(urls.length, 1)
            // Mark the made file: a second choice must take it as it is.
            verify(MVLContext.urlFileDelete(urls[0]))
            verify(MVLContext.urlFileCopy(picture, urls[0]))
            tryVerify(function() { return !chooser.visible })
            chooser.open()
            tryVerify(function() { return chooser.opened })
            chooser.selectCell(index)
            compare(urls, [urls[0], urls[0]])
            compare(MVLContext.urlFileSize(urls[0]), MVLContext.urlFileSize(picture))
        }

        function test_customImageSelection() {
            storeCustomImages(2)
            const chooser = makeChooser()
            const selected = []
            chooser.aboutToSelect.connect(function(url, isDefault) { selected.push([String(url), isDefault]) })
            chooser.selectCell(1)
            compare(selected, [[MVLContext.templateFolder + "stored_0.svg", false]])
        }

        function test_deletedFileIsGoneAtNextStart() {
            const list = storeCustomImages(3)
            verify(MVLContext.urlFileDelete(list[1].name))
            const chooser = makeChooser()
            compare(gridNames(chooser).slice(0, 3), ["add_bgImage", list[0].name, list[2].name])
            compare(storedNames(), [list[0].name, list[2].name])
        }

        function waitForAdds(chooser, count) {
            tryVerify(function() { return chooser.customImageList.length === count }, 5000)
            tryVerify(function() { return chooser.opened }, 5000)
        }

        function test_addThroughTheImageFlow() {
            const chooser = makeChooser()
            chooser.fileDialog.file = picture
            chooser.fileDialog.accepted()
            compare(editor.callsOf("insertImages").length, 1)
            // Hidden while the copy runs, back once the busy view has gone.
            tryVerify(function() { return !chooser.visible })
            waitForAdds(chooser, 1)
            const entry = chooser.customImageList[0]
            verify(entry.name.startsWith(MVLContext.templateFolder.toString()))
            verify(entry.name.endsWith(".svg"))
            verify(/^\d{4}_\d{6}$/.test(entry.displayName), entry.displayName)
            compare(gridNames(chooser).slice(0, 2), ["add_bgImage", entry.name])
            compare(storedNames(), [entry.name])
            compare(MVLContext.urlFileSize(entry.name), MVLContext.urlFileSize(picture))
        }

        function test_twoAddsInOneSecondGiveTwoFiles() {
            const chooser = makeChooser()
            chooser.addCustomBgImage(picture)
            chooser.addCustomBgImage(picture)
            waitForAdds(chooser, 2)
            const names = storedNames()
            compare(names.length, 2)
            verify(names[0] !== names[1])
            compare(MVLContext.urlFolderEntryList(MVLContext.templateFolder).length, 2)
            for (let i = 0; i < 2; ++i)
                verify(MVLContext.urlFileExists(names[i]))
        }

        function test_thirtiethImageReplacesTheAddCell() {
            const list = storeCustomImages(29)
            const chooser = makeChooser()
            compare(chooser.gridModel.get(0).isAdd, true)
            // The second of two quick adds finds no room left.
            chooser.addCustomBgImage(picture)
            chooser.addCustomBgImage(picture)
            waitForAdds(chooser, 30)
            compare(MVLContext.urlFolderEntryList(MVLContext.templateFolder).length, 30)
            const names = gridNames(chooser)
            verify(names.indexOf("add_bgImage") < 0)
            compare(names[0], chooser.customImageList[0].name)
            compare(names[1], list[0].name)
            compare(names.length, 30 + 38)
            // No room for a thirty-first.
            chooser.addCustomBgImage(picture)
            verify(chooser.opened)
            compare(chooser.customImageList.length, 30)

            // Deleting one of thirty brings the add cell back at the top.
            chooser.deleteCustom(5)
            const after = gridNames(chooser)
            compare(after[0], "add_bgImage")
            compare(after.length, 30 + 38)
            verify(after.indexOf(names[5]) < 0)
            verify(!MVLContext.urlFileExists(names[5]))
            compare(storedNames(), names.slice(0, 5).concat(names.slice(6, 30)))

            // With room again, a delete removes the entry behind the add cell.
            chooser.deleteCustom(1)
            compare(storedNames(), names.slice(1, 5).concat(names.slice(6, 30)))
            compare(gridNames(chooser)[0], "add_bgImage")
        }

        function test_deleteAsksFirst() {
            storeCustomImages(1)
            const chooser = makeChooser()
            chooser.askDelete(1)
            verify(chooser.deleteQuestion.visible || chooser.deleteQuestion.opened)
            chooser.deleteQuestion.rejected()
            compare(storedNames().length, 1)
            chooser.askDelete(1)
            chooser.deleteQuestion.accepted()
            compare(storedNames(), [])
            compare(gridNames(chooser)[1], "bg_coordinate")
        }

        function test_entryOutsideTheTemplateFolderKeepsItsFile() {
            const outside = MVLContext.tempFolder + "kept.svg"
            verify(MVLContext.urlFileCopy(picture, outside))
            const list = storeCustomImages(1)
            list.unshift({ name: outside, displayName: "0101_000000", hasAlpha: false })
            MVLContext.setSetting("customTemplateList", list)
            const chooser = makeChooser()
            compare(gridNames(chooser)[1], outside)
            ignoreWarning(/\[FAIL\] custom background outside the template folder/)
            chooser.deleteCustom(1)
            verify(MVLContext.urlFileExists(outside))
            compare(storedNames(), [list[1].name])
            compare(gridNames(chooser).slice(0, 2), ["add_bgImage", list[1].name])
        }

        function test_failedCopyShowsTheChooserAndWarns() {
            const chooser = makeChooser()
            ignoreWarning(/\[FAIL\] background image is no file/)
            chooser.addCustomBgImage(MVLContext.tempFolder + "missing.png")
            tryVerify(function() { return editor.callsOf("openMediaWarning").length === 1 })
            tryVerify(function() { return chooser.opened })
            tryVerify(function() { return !MVLBusyView.visible })
            compare(chooser.customImageList, [])
            compare(storedNames(), [])
        }

        function test_backLeaves() {
            const chooser = makeChooser()
            let left = 0
            chooser.aboutToLeave.connect(function() { ++left })
            mouseClick(findChild(chooser.contentItem, "back"))
            compare(left, 1)
            tryVerify(function() { return !chooser.visible })
        }
    }
}
