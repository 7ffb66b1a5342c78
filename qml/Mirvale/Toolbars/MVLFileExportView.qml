import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Controls

// Exports, shares and room uploads of chosen pages. While it works it holds a copy of the
// editor's scene on a hidden canvas of its own: the user picks pages of the copy in its page
// picker, and each chosen page is drawn by a snapshot view and written as a PNG file, or as a
// page of a PDF, or the chosen pages are saved as a document to share. For a new room it uploads
// the chosen pages' pictures and starts the room's first snapshot.
//
// Once the choice is made, the picker's canvas and its views go; each chosen page is then drawn
// from a copy of its own on a one-page canvas, made for that page and dropped after it, so that
// an export holds the views of one page at a time however many pages it writes.
//
// The view itself shows nothing but its dialogs; it is idle until one of the export functions
// is called and idle again after close.
Item {
    id: _export

    enum Type {
        Mvl,
        Iwb,
        Image,
        Pdf,
        QRCode,
        Email,
        Cloud
    }

    // Pages still to render or upload, and how many were chosen.
    property var selections: []
    property int totalSelected: 0
    property int type: MVLFileExportView.Image
    // The base path of the files made for sharing ("...ShareYYYYMMDD_hhmmss_<id>"): the PDF or
    // document is this plus its extension, page images lie in the folder of this name.
    property url fileSharingUrl
    // Upload bookkeeping of a room opening: per page number the handled item indexes, the item
    // counts, and the pages done.
    property var uploadedItemsDict: ({})
    property var uploadedPagesDict: ({})
    property var totalItemsInPage: ({})
    // The editor's scene forgets its file once it is shared in a room.
    property bool resetSceneSourceUrl: false

    // The room the become-host steps talk to, the editor whose pages are copied and deleted,
    // and the canvas whose size the copy takes.
    property var cloud: Mirvale.cloud
    property var editor: Mirvale.editor
    property Item sourceCanvas: Mirvale.canvas

    readonly property alias pagePicker: _picker
    readonly property alias saveDialog: _saveDialog
    readonly property alias errorDialog: _errorDialog
    readonly property var snapshot: _snapshot
    readonly property var _snapshot: _frameLoader.item ? _frameLoader.item.snapshotView : null
    property Item scratchCanvas: null
    property var scratchLoader: null
    // [copy, page of the editor's scene] for each page of the copy: pages that could not be
    // copied are missing from it, so places in the copy are not places in the scene.
    property var _copiedFrom: []
    readonly property var scratchScene: scratchLoader ? scratchLoader.scene : null
    // The one-page canvas the page being written is drawn on, its scene's loader, and the page
    // of the copy it shows.
    property Item frameCanvas: null
    property var frameLoader: null
    property var _framePage: null

    // The file chosen for an image or PDF export (or the share's file), and the folder the page
    // images go to.
    property url targetUrl
    property url pageFolder
    // Background colours of the rendered pages in page order (the PDF fills with them).
    property var colorList: []
    property var _closeCallback: null
    property bool _rendering: false
    // A page was handed to the snapshot and its picture is awaited (other redraws of the
    // snapshot are no picture to take).
    property bool _awaitingPicture: false

    signal aboutToShowQRCode(int type)
    signal aboutToOpenEmailApp(int type)
    // A page image was written (index of the page in the copy, the file).
    signal pageRendered(int pageIndex, url file)

    // ---- entry points ----

    function exportToImage() { _openAs(MVLFileExportView.Image) }
    function exportToPDF() { _openAs(MVLFileExportView.Pdf) }
    function exportToQRCode() { _openAs(MVLFileExportView.QRCode) }
    function exportToEmail() { _openAs(MVLFileExportView.Email) }
    function uploadToCloud() { _openAs(MVLFileExportView.Cloud) }

    function aboutToOpen(indexSelections) {
        _open(indexSelections)
    }

    function aboutToClose(callback) {
        _close(callback)
    }

    // The type of an export or share by the extension of its file.
    function extToType(extension) {
        switch (extension) {
        case ".mirvale":
            return MVLFileExportView.Mvl
        case ".iwb":
            return MVLFileExportView.Iwb
        case ".pdf":
            return MVLFileExportView.Pdf
        default:
            return MVLFileExportView.Image
        }
    }

    function onError(message) {
        _errorDialog.contentText = qsTr("Export fail because of %1").arg(message)
        _errorDialog.open()
    }

    // Whether the chosen pages end in a PDF: a PDF export, or a share as PDF.
    readonly property bool isPdfOutput: type === MVLFileExportView.Pdf
                                        || (_picker.showFormatOption && _picker.choosedExtension === ".pdf")
    // PDF pages are drawn this many times finer than their size in points.
    readonly property int pdfFactor: Math.max(1, Math.round(Mirvale.exportFactor))
    readonly property bool isSharing: type === MVLFileExportView.QRCode || type === MVLFileExportView.Email

    // ---- the room, when there is one ----

    function _cloudCall(name) {
        if (!cloud || typeof cloud[name] !== "function")
            return undefined
        return cloud[name].apply(cloud, Array.prototype.slice.call(arguments, 1))
    }

    readonly property bool _isBecomingHost: cloud !== null && cloud !== undefined && cloud.mode === 3  // ModeBecomeHost
    readonly property bool _isAborted: cloud !== null && cloud !== undefined && cloud.isConnectionAborted === true

    // ---- open and close ----

    function _openAs(exportType) {
        type = exportType
        _open([])
    }

    function _open(indexSelections) {
        if (!visible)
            _cloudCall("suspend")
        visible = true
        _releaseScratch()
        const scene = Mirvale.sceneModel
        const module = Mirvale.module
        const size = sourceCanvas ? Qt.size(sourceCanvas.width, sourceCanvas.height) : Qt.size(1920, 1080)
        if (!scene || !module) {
            console.warn("[SKIP] MVLFileExportView: no scene to export")
            _close()
            return false
        }
        scratchLoader = _loaderComponent.createObject(_export, { module: module, viewport: size })
        scratchLoader.reset()
        const copy = scratchLoader.scene
        _copiedFrom = []
        for (let i = 0; i < scene.pageCount; ++i) {
            const source = scene.page(i)
            const page = source.clone(copy)
            if (!page) {
                console.warn("[FAIL] MVLFileExportView: page", i, "could not be copied")
                continue
            }
            page.isWatermarkVisible = source.isWatermarkVisible
            copy.pages.append(page)
            _copiedFrom.push([page, source])
        }
        copy.isWatermarkVisible = Mirvale.usingWatermark
        scratchCanvas = _canvasComponent.createObject(_export, {
            module: module, sceneModel: copy, width: size.width, height: size.height
        })
        _snapshot.canvas = scratchCanvas
        _picker.type = type
        _picker.isToCloud = type === MVLFileExportView.Cloud
        _picker.showFormatOption = isSharing
        _picker.title = _picker.showFormatOption ? qsTr("Share pages")
                      : type === MVLFileExportView.Cloud ? qsTr("Select pages") : qsTr("Export pages")
        _picker.canvas = scratchCanvas
        scratchCanvas.refresh()
        _picker.setModel(copy.pages.model, indexSelections)
        resetSceneSourceUrl = false
        _picker.open()
        return true
    }

    function _close(callback) {
        _rendering = false
        _awaitingPicture = false
        if (_snapshot)
            _snapshot.pageView = null
        _closeCallback = null
        _picker.setModel([], [])
        _picker.canvas = Mirvale.canvas
        _releaseScratch()
        selections = []
        const wasVisible = visible
        visible = false
        if (wasVisible)
            _cloudCall("resume")
        const closedType = type
        const extension = _picker.choosedExtension
        MVLBusyView.resume(function () {
            if (closedType === MVLFileExportView.QRCode)
                _export.aboutToShowQRCode(_export.extToType(extension))
            else if (closedType === MVLFileExportView.Email)
                _export.aboutToOpenEmailApp(_export.extToType(extension))
            if (typeof callback === "function")
                callback()
        })
    }

    function _releaseScratch() {
        _releaseFrame()
        if (_snapshot) {
            _snapshot.pageView = null
            _snapshot.canvas = null
        }
        if (scratchLoader && scratchLoader.scene)
            scratchLoader.scene.pages.clear()
        if (scratchCanvas)
            scratchCanvas.destroy()
        if (scratchLoader)
            scratchLoader.destroy()
        scratchCanvas = null
        scratchLoader = null
        _copiedFrom = []
    }

    // The page of the editor's scene that `copy` (a page of the copy) was made from, or null.
    function sourcePageOf(copy) {
        const pair = _copiedFrom.find(p => p[0] === copy)
        return pair ? pair[1] : null
    }

    // The reference-zone switch changes what each page shows: the copies are made again and
    // offered with the same choice.
    function _reopenForReferenceZone() {
        _snapshot.fitReferenceZone = _picker.fitReferenceZone
        if (!scratchLoader)
            return
        const chosen = _picker.indexSelection.slice()
        _open(chosen)
    }

    // ---- a confirmed choice ----

    function _handleSelection(pages) {
        const analytics = { 2: "image", 3: "pdf", 4: "qrcode", 5: "email" }
        if (analytics[type] !== undefined && typeof MVLDataCollection.exportFile === "function")
            MVLDataCollection.exportFile(analytics[type], pages.length === (scratchScene ? scratchScene.pageCount : 0),
                                         _picker.showTimestamp)
        selections = pages.slice()
        totalSelected = pages.length
        colorList = []
        if (_picker.showFormatOption) {
            _share()
        } else if (type === MVLFileExportView.Cloud) {
            resetSceneSourceUrl = true
            startUploadToCloud(selections)
        } else {
            _askForFile()
        }
    }

    // A base path for the files of one share that no other share uses, also within the same
    // second: the sharing flow uploads every page image in its folder.
    function uniqueShareBase() {
        const stamp = Qt.formatDateTime(new Date(), "yyyyMMdd_hhmmss")
        const id = MVLContext.makeUniqueName().replace(/[^0-9A-Za-z]/g, "").substring(0, 12)
        return MVLContext.tempFolder + "Share" + stamp + "_" + id
    }

    function _share() {
        MVLBusyView.open(MVLBusyView.Style.Bar)
        fileSharingUrl = uniqueShareBase()
        const extension = _picker.choosedExtension
        targetUrl = fileSharingUrl + extension
        if (extension === ".mirvale" || extension === ".iwb") {
            if (!editor || typeof editor.savePagesToUrl !== "function") {
                console.warn("[FAIL] MVLFileExportView: no editor to save the shared pages")
                _close()
                return
            }
            editor.savePagesToUrl(selections, targetUrl, function () { _export._close() })
            return
        }
        _startRendering(fileSharingUrl + "/")
    }

    // The name an export proposes: the document's own, or a new board's.
    function proposedName() {
        const scene = Mirvale.sceneModel
        const source = scene ? scene.sourceUrl : ""
        return source && source.toString() !== "" ? MVLContext.urlFileName(source, false) : "Mirvale6 WB"
    }

    // Asks where an image or PDF export goes, offering the export's format: PDF files, or PNG
    // pictures (written into a folder named like the chosen file).
    function _askForFile() {
        const pdf = type === MVLFileExportView.Pdf
        _saveDialog.defaultSuffix = pdf ? "pdf" : ""
        _saveDialog.nameFilters = pdf ? [qsTr("PDF files (*.pdf)")] : [qsTr("PNG images (*.png)")]
        _saveDialog.folder = Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        _saveDialog.openProposing(MVLContext.urlFolderResolved(_saveDialog.folder,
                                                               proposedName() + (pdf ? ".pdf" : "")))
    }

    // The file the user chose for an image or PDF export: image files go to the folder named
    // like it; PDF pages are drawn into a fresh folder of their own in the temporary folder, so
    // that no picture of an earlier export can end up in this PDF.
    function exportToFile(file) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        MVLBusyView.open(MVLBusyView.Style.Bar)
        targetUrl = file
        if (type === MVLFileExportView.Pdf)
            _startRendering(MVLContext.tempFolder + "pdfpages_" + MVLContext.makeUniqueName() + "/")
        else
            _startRendering(_withoutSuffix(file) + "/")
    }

    function _withoutSuffix(file) {
        const text = file.toString()
        const slash = text.lastIndexOf("/")
        const dot = text.lastIndexOf(".")
        return dot > slash + 1 ? text.substring(0, dot) : text
    }

    // ---- render ----

    function _startRendering(folder) {
        pageFolder = folder
        colorList = []
        _rendering = true
        // The picker is done with its canvas: its views of every page go before any page is
        // drawn.
        _picker.canvas = Mirvale.canvas
        if (scratchCanvas)
            scratchCanvas.sceneModel = null
        _renderNext()
    }

    // A one-page canvas showing a copy of `page` (a page of the copy), the size of the picker's
    // canvas; the previous one goes first. Returns the copy's view, null when none could be made.
    function _frameViewFor(page) {
        _releaseFrame()
        const module = Mirvale.module
        if (!module || !page)
            return null
        const size = sourceCanvas ? Qt.size(sourceCanvas.width, sourceCanvas.height) : Qt.size(1920, 1080)
        frameLoader = _loaderComponent.createObject(_export, { module: module, viewport: size })
        frameLoader.reset()
        const scene = frameLoader.scene
        const copy = page.clone(scene)
        if (!copy)
            return null
        copy.isWatermarkVisible = page.isWatermarkVisible
        scene.pages.append(copy)
        scene.isWatermarkVisible = scratchScene ? scratchScene.isWatermarkVisible : Mirvale.usingWatermark
        frameCanvas = _canvasComponent.createObject(_export, {
            module: module, sceneModel: scene, width: size.width, height: size.height
        })
        _framePage = page
        return frameCanvas.findPageView(copy)
    }

    function _releaseFrame() {
        _pendingView = null
        if (_snapshot) {
            _snapshot.pageView = null
            _snapshot.canvas = scratchCanvas
        }
        if (frameLoader && frameLoader.scene)
            frameLoader.scene.pages.clear()
        if (frameCanvas)
            frameCanvas.destroy()
        if (frameLoader)
            frameLoader.destroy()
        frameCanvas = null
        frameLoader = null
        _framePage = null
    }

    function _renderNext() {
        if (!_rendering)
            return
        if (selections.length === 0) {
            _finishRendering()
            return
        }
        const page = selections[selections.length - 1]
        MVLBusyView.message = "%1/%2".arg(totalSelected - selections.length + 1).arg(totalSelected)
        const colors = colorList.slice()
        colors.unshift(page.backgroundColor)
        colorList = colors
        const view = _frameViewFor(page)
        if (!view) {
            console.warn("[FAIL] fail to export: no view of the page")
            onError(qsTr("no view of the page"))
            _rendering = false
            return
        }
        _pendingView = view
        _loadWaits = 0
        _pictureWait.restart()
    }

    // The copy's pictures load on their own after its canvas is made: the page is drawn once
    // none of its views is loading (or after ten seconds, drawing what there is), never with a
    // loading spinner in place of a picture.
    property Item _pendingView: null
    property int _loadWaits: 0

    Timer {
        id: _pictureWait

        interval: 50
        repeat: true
        onTriggered: {
            if (!_export._rendering || !_export._pendingView) {
                stop()
                return
            }
            ++_export._loadWaits
            if (_snapshot.isStillLoading(_export._pendingView, 0) && _export._loadWaits < 200)
                return
            stop()
            const view = _export._pendingView
            _export._pendingView = null
            _export._awaitingPicture = true
            _snapshot.canvas = _export.frameCanvas
            _snapshot.pageView = view
            _snapshot.refresh()
        }
    }

    // The size a page is written at: its area on the canvas, scaled down to the export quality's
    // limit with its aspect kept, then multiplied by the PDF's resolution factor.
    function outputSizeFor(source) {
        const uhd = Mirvale.exportQuality === 1  // UHD
        const limitWidth = uhd ? 3840 : 1920
        const limitHeight = uhd ? 2160 : 1080
        const scale = Math.min(1, limitWidth / source.width, limitHeight / source.height)
        const factor = isPdfOutput ? pdfFactor : 1
        return Qt.size(Math.max(1, Math.round(source.width * scale * factor)),
                       Math.max(1, Math.round(source.height * scale * factor)))
    }

    function _grabPage() {
        if (!_rendering || !_awaitingPicture || !_snapshot.pageView)
            return
        _awaitingPicture = false
        const page = _snapshot.pageModel
        const index = scratchScene ? scratchScene.indexOfPage(_framePage) : -1
        const name = "p" + String(index + 1).padStart(6, "0") + ".png"
        const file = pageFolder + name
        const size = outputSizeFor(Qt.size(_snapshot.sourceRect.width, _snapshot.sourceRect.height))
        const stamp = _picker.showTimestamp && !isPdfOutput
        const background = page.backgroundColor
        let source = _frameLoader.item
        if (_snapshot.showsWholeView) {
            source = _snapshot.pageView
            _pageColorComponent.createObject(source, { color: background })
        }
        const started = source.grabToImage(function (result) {
            // The grab's picture lives only during this call.
            const saved = MVLContext.saveAsImage(file, result.image, stamp, background,
                                                 function (message) { _export.onError(message) })
            if (!saved) {
                console.warn("[FAIL] fail to export", file)
                _rendering = false
                return
            }
            selections = selections.slice(0, selections.length - 1)
            _export.pageRendered(index, file)
            // Each grab holds a whole page picture until the script engine collects it: collected
            // now, an export holds one page at a time however many pages it writes.
            gc()
            _renderNext()
        }, size)
        if (!started) {
            console.warn("[FAIL] fail to export", file)
            onError(qsTr("the page could not be drawn"))
            _rendering = false
        }
    }

    function _finishRendering() {
        _rendering = false
        _releaseFrame()
        if (isPdfOutput) {
            const ok = MVLContext.saveAsPdf(targetUrl, pageFolder, _picker.showTimestamp, pdfFactor,
                                            colorList, function (message) { _export.onError(message) })
            if (!ok) {
                _close()
                return
            }
        }
        colorList = []
        _close()
    }

    // ---- become host with the chosen pages ----

    function startUploadToCloud(pages) {
        _cloudCall("openDataSyncView", handleBecomeLocal)
        type = MVLFileExportView.Cloud
        const scene = Mirvale.sceneModel
        const list = []
        if (pages && pages.length > 0) {
            for (let i = 0; i < pages.length; ++i)
                list.push(pages[i])
        } else if (scene) {
            for (let j = 0; j < scene.pageCount; ++j)
                list.push(scene.page(j))
        }
        selections = list
        totalSelected = list.length
        uploadedItemsDict = ({})
        uploadedPagesDict = ({})
        totalItemsInPage = ({})
        if (list.length === 0) {
            _allPagesUploaded()
            return
        }
        for (let n = 0; n < list.length; ++n)
            _uploadPage(n, list[n])
    }

    function _uploadPage(n, page) {
        if (_isAborted)
            return
        const items = page && page.items ? page.items.model : []
        uploadedItemsDict[n] = []
        totalItemsInPage[n] = items.length
        if (items.length === 0) {
            _uploadBackground(n, page)
            return
        }
        for (let i = 0; i < items.length; ++i) {
            const item = items[i]
            if (item.type !== MVLModuleItem.TypeImage) {
                _itemDone(n, page, i)
                continue
            }
            const source = item.sourceUrl && MVLContext.urlValid(item.sourceUrl.toString()) ? item.sourceUrl : item.url
            const index = i
            _cloudCall("uploadFile", source, MVLContext.urlMimeType(item.url), function (ok) {
                if (_export._isAborted)
                    return
                if (!ok) {
                    _export.handleBecomeHostFailed()
                    return
                }
                _export._itemDone(n, page, index)
            })
        }
    }

    function _itemDone(n, page, index) {
        const done = uploadedItemsDict[n] || []
        if (done.indexOf(index) < 0)
            done.push(index)
        uploadedItemsDict[n] = done
        if (done.length === totalItemsInPage[n])
            _uploadBackground(n, page)
    }

    function _uploadBackground(n, page) {
        if (_isAborted)
            return
        const background = page.backgroundImage ? page.backgroundImage.toString() : ""
        if (background !== "" && background.indexOf("_bg_") < 0) {
            _cloudCall("uploadFile", page.backgroundImage, MVLContext.urlMimeType(page.backgroundImage), function (ok) {
                if (_export._isAborted)
                    return
                if (!ok) {
                    _export.handleBecomeHostFailed()
                    return
                }
                _export._pageDone(n)
            })
            return
        }
        _pageDone(n)
    }

    function _pageDone(n) {
        uploadedPagesDict[n] = true
        if (Object.keys(uploadedPagesDict).length === totalSelected)
            _allPagesUploaded()
    }

    function _allPagesUploaded() {
        if (_isAborted)
            return
        if (cloud && cloud.snapshot && typeof cloud.snapshot.startForScene === "function")
            cloud.snapshot.startForScene(true)
        uploadedItemsDict = ({})
        uploadedPagesDict = ({})
        totalItemsInPage = ({})
    }

    // The room's connection is up: the user hosts it now.
    function handleBecomeHost() {
        if (!_isBecomingHost)
            return
        if (typeof cloud.openRoomIdDialog === "function")
            cloud.openRoomIdDialog()
        if (typeof cloud.setMode === "function")
            cloud.setMode(4)  // ModeHost
        else
            cloud.mode = 4
        _cloudCall("publishSharedVisibleRect")
        if (editor && editor.mode !== undefined)
            editor.mode = MVLStyle.penMode
        if (resetSceneSourceUrl && Mirvale.sceneModel)
            Mirvale.sceneModel.sourceUrl = ""
        _cloudCall("closeDataSyncView")
        if (editor && editor.commandStack)
            editor.commandStack.clear()
        _close()
    }

    function handleBecomeHostFailed() {
        if (!_isBecomingHost)
            return
        if (cloud.snapshot && typeof cloud.snapshot.stop === "function")
            cloud.snapshot.stop()
        handleBecomeLocal()
        _cloudCall("closeDataSyncView")
        if (editor && typeof editor.openCloudFailDialog === "function")
            editor.openCloudFailDialog(qsTr("Failed to open Cloud Whiteboard. Please try again."))
    }

    // Back to editing alone: the room closes and the pages the choice deleted come back.
    function handleBecomeLocal() {
        _cloudCall("closeRoom", function () { _export._cloudCall("closeDataSyncView") })
        const stack = editor ? editor.commandStack : null
        for (let i = 0; i < _picker.deletePageCount; ++i) {
            if (stack)
                stack.undo()
        }
        _picker.deletePageCount = 0
        if (visible)
            _close()
    }

    Connections {
        target: _export.cloud && _export.cloud.authFinished !== undefined ? _export.cloud : null
        ignoreUnknownSignals: true

        function onAuthFinished(ok) {
            if (!ok && !_export._isAborted)
                _export.handleBecomeHostFailed()
        }

        function onSnapshotFinished(ok) {
            if (!_export._isBecomingHost || _export._isAborted)
                return
            if (!ok) {
                _export.handleBecomeHostFailed()
                return
            }
            _export._cloudCall("loadServerInfo", function (loaded) {
                if (!loaded)
                    _export.handleBecomeHostFailed()
            })
        }
    }

    visible: false

    MVLFileImportView {
        id: _picker

        isPageModel: true
        isToExport: true
        editor: _export.editor
        sourcePageOf: copy => _export.sourcePageOf(copy)
        onAboutToSelect: (pages) => _export._handleSelection(pages)
        onAboutToCancel: _export._close()
        onFitReferenceZoneChange: _export._reopenForReferenceZone()
        onAboutToShow: _export._cloudCall("suspend")
        onAboutToHide: _export._cloudCall("resume")
    }

    // The page being written, off to the side of the window and never shown. Its snapshot view
    // fits the page as the canvas shows it at rest and says when the page is drawn. A page shown
    // whole is then grabbed from its own view, over the page's colour (_pageColorComponent); only
    // the part a reference zone shows is grabbed from this frame: the page's background colour
    // with the snapshot's texture over it. The frame exists only while the view works, so an
    // idle window holds neither the frame nor its texture.
    Loader {
        id: _frameLoader

        active: _export.visible
        sourceComponent: Rectangle {
            readonly property alias snapshotView: _snapshotView

            x: -width - 64
            width: _snapshotView.width
            height: _snapshotView.height
            color: _snapshotView.pageModel ? _snapshotView.pageModel.backgroundColor : "white"

            MVLSnapshotView {
                id: _snapshotView

                readonly property size outputSize: _export.outputSizeFor(
                    Qt.size(Math.max(1, _snapshotView.exportSource.width), Math.max(1, _snapshotView.exportSource.height)))
                // The page's area on its view, before the snapshot's own fitting.
                readonly property rect exportSource: pageView && pageModel && viewport.width > 0
                                                     ? exportArea() : Qt.rect(0, 0, 1920, 1080)

                // Whether the picture is the whole page view (it is unless a reference zone is
                // fitted: the frame canvas is made at the viewport's size).
                readonly property bool showsWholeView: pageView !== null
                    && Math.abs(sourceRect.x) < 0.01 && Math.abs(sourceRect.y) < 0.01
                    && Math.abs(sourceRect.width - pageView.width) < 0.01
                    && Math.abs(sourceRect.height - pageView.height) < 0.01

                isToExport: true
                canvas: null
                width: Math.max(1, exportSource.width)
                height: Math.max(1, exportSource.height)
                // A whole view's texture would only be copied and thrown away (the software scene
                // graph draws a texture through a flipped copy of it): a page's worth of pixels
                // written twice more, which costs most on the largest pages. The texture then just
                // marks the moment the page is drawn.
                textureSize: showsWholeView ? Qt.size(1, 1) : outputSize
                onScheduledUpdateCompleted: {
                    if (_export._rendering)
                        _export._grabPage()
                }
            }
        }
    }

    MVLFileDialog {
        id: _saveDialog

        title: qsTr("Export Mirvale project:")
        fileMode: Platform.FileDialog.SaveFile
        onAccepted: _export.exportToFile(file)
        onRejected: _export._close()
    }

    MVLCustomDialog {
        id: _errorDialog

        buttonList: [{ title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }]
        onAccepted: {
            close()
            _export._close()
        }
    }

    // The page's colour under a page view grabbed whole, as the frame has it under the snapshot.
    // It goes with the one-page canvas the view belongs to.
    Component {
        id: _pageColorComponent

        Rectangle {
            anchors.fill: parent
            z: -1
        }
    }

    Component {
        id: _loaderComponent

        MVLSceneLoader {}
    }

    Component {
        id: _canvasComponent

        // Only pages are drawn here: no selection, trails or pointer handling.
        MVLCanvasView {
            visible: false
            defaultBackgroundColor: MVLStyle.defaultBgColor
        }
    }
}
