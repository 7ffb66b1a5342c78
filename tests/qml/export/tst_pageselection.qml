import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The page picker: library categories, the page limits with their red message and the OK
// button, "Select all" against a hand-made choice, and the mail formats that carry no time stamp.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _pickerComponent

        MVLFileImportView {}
    }

    Component {
        id: _cloudComponent

        TestCloud {}
    }

    TestCase {
        name: "PageSelection"
        when: windowShown

        property var picker: null

        function init() {
            picker = createTemporaryObject(_pickerComponent, _root)
        }

        function cleanup() {
            Mirvale.cloud = null
        }

        function entries(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push({ index: i })
            return list
        }

        function firstIndexes(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push(i)
            return list
        }

        function test_categoryByIndex_data() {
            return [
                { tag: "first", index: 1, category: "math", number: 1 },
                { tag: "last of the first", index: 48, category: "math", number: 48 },
                { tag: "first of the second", index: 49, category: "biology", number: 1 },
                { tag: "last", index: 357, category: "geography", number: 47 },
                { tag: "beyond the last", index: 358, category: "none", number: -1 },
                { tag: "before the first", index: 0, category: "none", number: -1 }
            ]
        }

        function test_categoryByIndex(data) {
            const found = picker.getCategoryByIndex(data.index)
            compare(found.category, data.category)
            compare(found.number, data.number)
        }

        // "All" lists every illustration once, in category order, each with its preview.
        function test_allIllustrationsFollowTheCategories() {
            picker.isPreloadFile = true
            picker.preloadFileType = MVLFileImportView.PreloadFileType.Illustration
            compare(picker.getPreloadFileTitle(picker.preloadFileType), "Gallery")
            compare(picker.title, "Gallery")
            picker.chooseCategory(0)
            compare(picker.entries.length, 357)
            for (const index of [0, 47, 48, 356]) {
                const expected = picker.getCategoryByIndex(index + 1)
                compare(picker.entries[index].category, expected.category)
                compare(picker.entries[index].number, expected.number)
                compare(picker.previewOf(index), "qrc:/image/illustration/Preview/%1_%2.svg"
                        .arg(expected.category).arg(expected.number))
            }
            picker.chooseCategory(2)
            compare(picker.entries.length, 42)
            compare(picker.entries[0].url, "qrc:/image/illustration/biology_1.svg")
            // A library entry is chosen alone.
            picker.setSelected(3, true)
            picker.setSelected(5, true)
            compare(picker.indexSelection, [5])
        }

        function test_threeDModelsByCategory() {
            picker.isPreloadFile = true
            picker.preloadFileType = MVLFileImportView.PreloadFileType.ThreeDModel
            compare(picker.getPreloadFileTitle(picker.preloadFileType), "3D Library")
            compare(picker.filters, picker.threeDFilterList)
            picker.chooseCategory(0)
            compare(picker.entries.length, 13)
            picker.chooseCategory(2)
            compare(picker.entries.map(e => e.name), ["deer", "human_skeleton"])
            verify(picker.entries[1].url.toString().endsWith("default-3DModels/biology_2_human_skeleton.fbx"))
            compare(picker.entries[1].preview, "qrc:/image/threeD/biology_2_human_skeleton.png")
        }

        // share: the format choice shows; cloud: upload to a new room; hosting: the editor hosts
        // a room; exporting: the choice is for an export, not an import.
        function test_limits_data() {
            const sharedMax = "The max number of pages is %1."
            const localMax = "The maximum number of total pages is %1. Please select fewer than %2 pages."
            return [
                { tag: "sharing 30", share: true, exporting: true, pages: 1, selected: 30, message: "", ok: true },
                { tag: "sharing 31", share: true, exporting: true, pages: 1, selected: 31, message: sharedMax.arg(30), ok: false },
                { tag: "room upload 31", cloud: true, exporting: true, pages: 31, selected: 31, message: sharedMax.arg(30), ok: false },
                { tag: "host with 10 imports 3", hosting: true, pages: 10, selected: 3, message: "", ok: true },
                { tag: "host with 10 imports 4", hosting: true, pages: 10, selected: 4, message: sharedMax.arg(3), ok: false },
                { tag: "host with 28 imports 2", hosting: true, pages: 28, selected: 2, message: "", ok: true },
                { tag: "host with 28 imports 3", hosting: true, pages: 28, selected: 3, message: sharedMax.arg(2), ok: false },
                { tag: "host with 30 imports 1", hosting: true, pages: 30, selected: 1, message: sharedMax.arg(0), ok: false },
                { tag: "host exports 20", hosting: true, exporting: true, pages: 28, selected: 20, message: "", ok: true },
                { tag: "local 990 imports 9", pages: 990, selected: 9, message: "", ok: true },
                { tag: "local 990 imports 10", pages: 990, selected: 10, message: localMax.arg(999).arg(9), ok: false },
                { tag: "local export beyond the maximum", exporting: true, pages: 990, selected: 20, message: "", ok: true },
                { tag: "nothing chosen", exporting: true, pages: 3, selected: 0, message: "", ok: false }
            ]
        }

        function test_limits(data) {
            if (data.hosting) {
                const cloud = createTemporaryObject(_cloudComponent, _root, { mode: 4 })  // ModeHost
                Mirvale.cloud = cloud
            }
            picker.isToExport = data.exporting === true
            picker.isToCloud = data.cloud === true
            picker.showFormatOption = data.share === true
            picker.scenePageCount = data.pages
            picker.setModel(entries(data.selected + 2), [0])
            picker.indexSelection = firstIndexes(data.selected)
            picker.open()
            tryVerify(() => picker.opened)

            const message = findChild(picker.contentItem, "limitMessage")
            compare(message.text, data.message)
            compare(message.visible, data.message !== "")
            compare(findChild(picker.contentItem, "ok").enabled, data.ok)

            // OK with a choice beyond the limits changes nothing.
            let chosen = null
            picker.aboutToSelect.connect(selections => chosen = selections)
            picker.accept()
            compare(chosen !== null, data.ok)
            picker.close()
        }

        // The box follows the choice; taking it off after an entry was removed by hand keeps
        // the hand-made choice, and checking it takes every entry again.
        function test_selectAllAfterManualRemoval() {
            picker.isPageModel = false
            picker.isToExport = true
            picker.setModel(entries(4), [])
            picker.open()
            tryVerify(() => picker.opened)
            const box = findChild(picker.contentItem, "selectAllBox")
            verify(box.checked)

            picker.setSelected(1, false)
            compare(picker.indexSelection, [0, 2, 3])
            verify(!box.checked)
            picker.selectAll(false)
            compare(picker.indexSelection, [0, 2, 3])

            mouseClick(box)
            compare(picker.indexSelection, [0, 1, 2, 3])
            verify(box.checked)
            mouseClick(box)
            compare(picker.indexSelection, [])
            verify(!box.checked)
            // The box still follows the choice after being pressed.
            picker.setSelected(0, true)
            picker.setSelected(1, true)
            picker.setSelected(2, true)
            picker.setSelected(3, true)
            verify(box.checked)
            picker.close()
        }

        function test_mailFormats_data() {
            return [
                { tag: "pdf", index: 0, extension: ".pdf", document: false },
                { tag: "images", index: 1, extension: "", document: false },
                { tag: "mirvale", index: 2, extension: ".mirvale", document: true },
                { tag: "iwb", index: 3, extension: ".iwb", document: true }
            ]
        }

        function test_mailFormats(data) {
            picker.isPageModel = true
            picker.isToExport = true
            picker.showFormatOption = true
            picker.type = 5  // Email
            picker.setModel(entries(2), [])
            picker.open()
            tryVerify(() => picker.opened)
            picker.showTimestamp = true
            picker.fitReferenceZone = true

            const box = findChild(picker.contentItem, "mailFormatBox")
            verify(box.visible)
            box.currentIndex = data.index
            box.activated(data.index)

            compare(picker.mailExtension, data.extension)
            compare(picker.choosedExtension, data.extension)
            const stamp = findChild(picker.contentItem, "timestampSwitch")
            const zone = findChild(picker.contentItem, "referenceZoneSwitch")
            verify(stamp.visible && zone.visible)
            compare(stamp.enabled, !data.document)
            compare(zone.enabled, !data.document)
            compare(stamp.checked, !data.document)
            compare(zone.checked, !data.document)
            compare(picker.showTimestamp, !data.document)
            compare(picker.fitReferenceZone, !data.document)
            picker.close()
        }

        // Every opening starts from the PDF format and the PDF share, with the lock on.
        function test_openingResetsTheChoices() {
            picker.showFormatOption = true
            picker.type = 4  // QRCode
            picker.setModel(entries(2), [])
            picker.open()
            tryVerify(() => picker.opened)
            mouseClick(findChild(picker.contentItem, "qrImagesButton"))
            compare(picker.qrcodeExtension, "")
            compare(picker.choosedExtension, "")
            picker.lockDocument = false
            picker.close()
            tryVerify(() => !picker.visible)

            picker.open()
            tryVerify(() => picker.opened)
            compare(picker.qrcodeExtension, ".pdf")
            compare(picker.currentFormatIndex, 0)
            verify(picker.lockDocument)
            picker.close()
        }
    }
}
