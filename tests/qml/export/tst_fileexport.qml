import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// Exports of chosen pages, read back from disk: page images by page position with the last
// chosen page drawn first, sizes within the export quality's limit with the aspect kept, PDFs
// that poppler reads with exactly the chosen pages, and shares that each get a folder of their own.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        ExportEditor {}
    }

    Component {
        id: _viewComponent

        MVLFileExportView {}
    }

    // The size of the canvas the pages are copied for.
    Component {
        id: _sizeComponent

        Item {}
    }

    TestCase {
        name: "FileExport"
        when: windowShown

        property var editor: null
        property var view: null
        property var rendered: []
        readonly property var colors: ["#ff0000", "#00ff00", "#0000ff"]

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => editor.sceneLoader.scene && editor.sceneLoader.scene.pageCount === 1)
            Mirvale.module = editor.module
            Mirvale.canvas = editor.canvas
            Mirvale.editor = editor
            Mirvale.exportQuality = 0  // FHD
            view = createTemporaryObject(_viewComponent, _root)
            rendered = []
            view.pageRendered.connect((index, file) => rendered.push(index))
        }

        function cleanup() {
            Mirvale.editor = null
            Mirvale.canvas = null
            Mirvale.module = null
            Mirvale.exportQuality = 0
        }

        // Pages in the three colours.
        function addColoredPages() {
            const scene = editor.sceneLoader.scene
            while (scene.pageCount < colors.length)
                scene.insertPage(scene.pageCount)
            for (let i = 0; i < colors.length; ++i)
                scene.page(i).backgroundColor = colors[i]
        }

        function useCanvasSize(width, height) {
            view.sourceCanvas = createTemporaryObject(_sizeComponent, _root, { width: width, height: height })
        }

        // Chooses the pages of the given indexes in the picker and confirms.
        function choose(indexes) {
            tryVerify(() => view.pagePicker.opened)
            if (indexes !== undefined)
                view.pagePicker.indexSelection = indexes
            view.pagePicker.accept()
        }

        function exportFile(file, indexes, pdf) {
            if (pdf)
                view.exportToPDF()
            else
                view.exportToImage()
            choose(indexes)
            // The save dialog stands for the person's choice of file.
            view.exportToFile(file)
            tryVerify(() => !view.visible, 30000, "export done")
        }

        // PDF pages may hold their pictures JPEG-compressed: colours match within a few steps.
        function compareColors(actual, expected) {
            compare(actual.length, expected.length, "page count")
            for (let i = 0; i < expected.length; ++i) {
                const a = Qt.color(actual[i])
                const e = Qt.color(expected[i])
                const off = Math.max(Math.abs(a.r - e.r), Math.abs(a.g - e.g), Math.abs(a.b - e.b))
                verify(off <= 8 / 255, "page %1: %2 instead of %3".arg(i + 1).arg(actual[i]).arg(expected[i]))
            }
        }

        function colorOf(info) {
            return Qt.rgba(info.red / 255, info.green / 255, info.blue / 255, 1).toString()
        }

        function test_imagesByPagePositionLastFirst() {
            addColoredPages()
            const folder = exportProbe.userFolder("images")
            exportFile(folder + "Mirvale6 WB", undefined, false)

            compare(rendered, [2, 1, 0])
            const pages = folder + "Mirvale6 WB/"
            compare(exportProbe.entries(pages), ["p000001.png", "p000002.png", "p000003.png"])
            for (let i = 0; i < colors.length; ++i) {
                const info = exportProbe.imageInfo(pages + "p00000%1.png".arg(i + 1))
                compare(colorOf(info), colors[i])
                compare(info.width, _root.width)
                compare(info.height, _root.height)
            }
            // The view let go of its copy and shows nothing.
            compare(view.scratchLoader, null)
            compare(view.scratchCanvas, null)
            compare(view.pagePicker.canvas, Mirvale.canvas)
        }

        // Each page is drawn from views of its own page alone: while a page is written the
        // picker's canvas holds no page and the drawing canvas just that one, with its items.
        function test_onePageViewAtATime() {
            verify(editor.canvas.insertRect(Qt.rect(100, 100, 200, 200), { fillColor: "#000000" }))
            addColoredPages()
            const held = []
            view.pageRendered.connect((index, file) => held.push({
                index: index, pickerPages: view.scratchCanvas ? view.scratchCanvas.pageCount : -1,
                framePages: view.frameCanvas ? view.frameCanvas.pageCount : -1,
                frameItems: view.frameCanvas && view.frameCanvas.pageModel ? view.frameCanvas.pageModel.items.count : -1
            }))
            const folder = exportProbe.userFolder("onebyone")
            exportFile(folder + "Mirvale6 WB", undefined, false)

            compare(held.map(entry => entry.index), [2, 1, 0])
            for (const entry of held) {
                compare(entry.pickerPages, 0, "page views of the picker while page %1 is written".arg(entry.index))
                compare(entry.framePages, 1, "pages drawn with page %1".arg(entry.index))
                compare(entry.frameItems, entry.index === 0 ? 1 : 0, "items drawn with page %1".arg(entry.index))
            }
            const pages = folder + "Mirvale6 WB/"
            compare(exportProbe.entries(pages), ["p000001.png", "p000002.png", "p000003.png"])
            compare(colorOf(exportProbe.imageInfo(pages + "p000003.png")), colors[2])
            compare(view.frameCanvas, null)
            compare(view.frameLoader, null)
        }

        // Named by their place in the scene, whichever pages were chosen.
        function test_chosenPagesKeepTheirNumbers() {
            addColoredPages()
            const folder = exportProbe.userFolder("chosen")
            exportFile(folder + "two.png", [0, 2], false)
            compare(rendered, [2, 0])
            compare(exportProbe.entries(folder + "two/"), ["p000001.png", "p000003.png"])
            compare(colorOf(exportProbe.imageInfo(folder + "two/p000003.png")), colors[2])
        }

        function test_sizeWithinTheQualityLimit_data() {
            return [
                { tag: "small stays", width: 640, height: 360, quality: 0, outWidth: 640, outHeight: 360 },
                { tag: "beyond FHD, 3:2", width: 2400, height: 1600, quality: 0, outWidth: 1620, outHeight: 1080 },
                { tag: "beyond FHD, wide", width: 3840, height: 1080, quality: 0, outWidth: 1920, outHeight: 540 },
                { tag: "within UHD", width: 2400, height: 1600, quality: 1, outWidth: 2400, outHeight: 1600 },
                { tag: "beyond UHD", width: 4800, height: 1600, quality: 1, outWidth: 3840, outHeight: 1280 }
            ]
        }

        function test_sizeWithinTheQualityLimit(data) {
            editor.sceneLoader.scene.page(0).backgroundColor = "#0000ff"
            useCanvasSize(data.width, data.height)
            Mirvale.exportQuality = data.quality
            const folder = exportProbe.userFolder("size")
            exportFile(folder + "page", undefined, false)
            const info = exportProbe.imageInfo(folder + "page/p000001.png")
            compare(info.width, data.outWidth)
            compare(info.height, data.outHeight)
            compare(colorOf(info), "#0000ff")
        }

        // What the canvas's vector painter draws (strokes, shape outlines and fills) is in the
        // picture on any scene graph; these tests run on the software one, which draws no
        // custom material. Each row: a point on the item in its colour, one beside it blank.
        function test_drawnItemsInThePicture_data() {
            return [
                { tag: "line", color: "#ff0000", on: Qt.point(640, 360), beside: Qt.point(640, 344),
                  insert: canvas => canvas.insertLine(Qt.point(300, 360), Qt.point(980, 360),
                                                      { lineColor: "#ff0000", lineWidth: 12 }) },
                { tag: "rectangle", color: "#0000ff", on: Qt.point(640, 360), beside: Qt.point(520, 360),
                  insert: canvas => canvas.insertRect(Qt.rect(540, 260, 200, 200),
                                                      { fillColor: "#0000ff", lineColor: "#0000ff" }) },
                { tag: "oval", color: "#00ff00", on: Qt.point(640, 360), beside: Qt.point(545, 265),
                  insert: canvas => canvas.insertOval(Qt.rect(540, 260, 200, 200),
                                                      { fillColor: "#00ff00", lineColor: "#00ff00" }) }
            ]
        }

        function test_drawnItemsInThePicture(data) {
            editor.sceneLoader.scene.page(0).backgroundColor = "#ffffff"
            verify(data.insert(editor.canvas))
            const folder = exportProbe.userFolder("drawn")
            exportFile(folder + "page", undefined, false)
            const picture = folder + "page/p000001.png"
            compare(exportProbe.colorAt(picture, data.on.x, data.on.y), data.color, "on the item")
            compare(exportProbe.colorAt(picture, data.beside.x, data.beside.y), "#ffffff", "beside it")
        }

        function test_pdfReadByPoppler() {
            if (!exportProbe.hasPoppler())
                skip("pdfinfo and pdftoppm are not installed")
            addColoredPages()
            useCanvasSize(320, 180)
            const folder = exportProbe.userFolder("pdf")
            exportFile(folder + "three.pdf", undefined, true)

            const info = exportProbe.pdfInfo(folder + "three.pdf")
            compare(info.pages, 3)
            compare(info.width, 320)
            compare(info.height, 180)
            compareColors(exportProbe.pdfPageColors(folder + "three.pdf"), colors)
            // Only the PDF is left: no folder of page images beside it, none in the temporary
            // folder.
            compare(exportProbe.entries(folder), ["three.pdf"])
            compare(exportProbe.entries(MVLContext.tempFolder).filter(name => name.startsWith("pdfpages_")), [])
        }

        // Page images of an earlier export named like the PDF never end up in it.
        function test_secondPdfHoldsOnlyItsOwnPages() {
            if (!exportProbe.hasPoppler())
                skip("pdfinfo and pdftoppm are not installed")
            addColoredPages()
            useCanvasSize(320, 180)
            const folder = exportProbe.userFolder("again")
            exportFile(folder + "doc", undefined, false)
            compare(exportProbe.entries(folder + "doc/").length, 3)

            exportFile(folder + "doc.pdf", [2], true)
            compare(exportProbe.pdfInfo(folder + "doc.pdf").pages, 1)
            compareColors(exportProbe.pdfPageColors(folder + "doc.pdf"), [colors[2]])

            exportFile(folder + "doc.pdf", [0, 1], true)
            compare(exportProbe.pdfInfo(folder + "doc.pdf").pages, 2)
            compareColors(exportProbe.pdfPageColors(folder + "doc.pdf"), [colors[0], colors[1]])
            // The user's images stay as they were.
            compare(exportProbe.entries(folder + "doc/"), ["p000001.png", "p000002.png", "p000003.png"])
        }

        // Two shares within the same second get folders of their own, each with only its pages.
        function test_sharesDoNotMix() {
            addColoredPages()
            useCanvasSize(320, 180)
            const shown = []
            view.aboutToShowQRCode.connect(type => shown.push(type))

            view.exportToQRCode()
            tryVerify(() => view.pagePicker.opened)
            mouseClick(findChild(view.pagePicker.contentItem, "qrImagesButton"))
            choose([0])
            tryVerify(() => !view.visible, 30000)
            tryVerify(() => shown.length === 1)
            const first = view.fileSharingUrl.toString()

            view.exportToQRCode()
            tryVerify(() => view.pagePicker.opened)
            mouseClick(findChild(view.pagePicker.contentItem, "qrImagesButton"))
            choose([1, 2])
            tryVerify(() => !view.visible, 30000)
            tryVerify(() => shown.length === 2)
            const second = view.fileSharingUrl.toString()

            verify(first !== second)
            for (const base of [first, second])
                verify(base.startsWith(MVLContext.tempFolder.toString() + "Share"), base)
            compare(exportProbe.entries(first + "/"), ["p000001.png"])
            compare(exportProbe.entries(second + "/"), ["p000002.png", "p000003.png"])
            compare(shown, [MVLFileExportView.Image, MVLFileExportView.Image])
        }

        function test_shareAsPdf() {
            if (!exportProbe.hasPoppler())
                skip("pdfinfo and pdftoppm are not installed")
            addColoredPages()
            useCanvasSize(320, 180)
            const shown = []
            view.aboutToShowQRCode.connect(type => shown.push(type))
            view.exportToQRCode()
            choose([1])
            tryVerify(() => !view.visible, 30000)
            tryVerify(() => shown.length === 1)
            compare(shown, [MVLFileExportView.Pdf])
            const pdf = view.fileSharingUrl + ".pdf"
            compareColors(exportProbe.pdfPageColors(pdf), [colors[1]])
            verify(!exportProbe.exists(view.fileSharingUrl))
        }

        function test_failedWriteShowsTheReason() {
            addColoredPages()
            const folder = exportProbe.userFolder("blocked")
            // A file where the folder of page images would go.
            verify(MVLContext.urlFileCopy("qrc:/image/time_stamp/toggle_on.svg", folder + "blocker"))
            ignoreWarning(/can not create dirs/)
            ignoreWarning(/fail to export/)
            view.exportToImage()
            choose([0])
            view.exportToFile(folder + "blocker/x")
            tryVerify(() => view.errorDialog.opened, 30000)
            verify(view.errorDialog.contentText.startsWith("Export fail because of "))
            verify(view.visible)
            view.errorDialog.accepted()
            tryVerify(() => !view.visible)
            compare(view.scratchLoader, null)
        }

        function test_cancelLeavesNothing() {
            addColoredPages()
            view.exportToImage()
            tryVerify(() => view.pagePicker.opened)
            compare(view.pagePicker.title, "Export pages")
            compare(view.pagePicker.entries.length, 3)
            verify(view.pagePicker.entries[0] !== editor.sceneLoader.scene.page(0))
            mouseClick(findChild(view.pagePicker.contentItem, "cancel"))
            tryVerify(() => !view.visible)
            compare(view.scratchLoader, null)
            compare(editor.sceneLoader.scene.pageCount, 3)
        }

        function test_extToType_data() {
            return [
                { tag: "mirvale", extension: ".mirvale", type: MVLFileExportView.Mvl },
                { tag: "iwb", extension: ".iwb", type: MVLFileExportView.Iwb },
                { tag: "pdf", extension: ".pdf", type: MVLFileExportView.Pdf },
                { tag: "images", extension: "", type: MVLFileExportView.Image },
                { tag: "other", extension: ".png", type: MVLFileExportView.Image }
            ]
        }

        function test_extToType(data) {
            compare(view.extToType(data.extension), data.type)
        }
    }
}
