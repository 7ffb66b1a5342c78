import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The toolbar's share flows: the menu's export choices, pages shared as a QR code (uploaded one
// after another to the file-sharing service) or by mail, and, while hosting a room, the uploads
// of imported pages before the room sees them (undone when they fail). The toolbar makes one
// and forwards to it.
Item {
    id: _flows

    // The toolbar hosting these flows: its editor, dialogs and export view.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null
    // The export view that renders the pages to share (exportToImage(), fileSharingUrl...).
    readonly property var exportView: toolBar ? toolBar.exportView : null
    // The import picker whose pages are uploaded while hosting (deletePageCount, modal, x).
    readonly property var importView: toolBar && toolBar.importFlows ? toolBar.importFlows.importView : null
    readonly property alias qrCodeDialog: _qrDialog

    // The export view's formats, in its order.
    readonly property var exportType: ({ Mvl: 0, Iwb: 1, Image: 2, Pdf: 3, QRCode: 4, Email: 5, Cloud: 6 })
    // Uploads of a host import that run at once; the others wait their turn.
    readonly property int maxParallelUploads: 4

    readonly property string qrCodeFailedText: qsTr("Generating QR code failed")
    readonly property string mailFailedText: qsTr("Fail to share by email")
    readonly property string importFailedText: qsTr("Import files fail. Plesase try again.")

    // The QR share under way, or null: { files, links, endpoint, contentType, base, type }.
    property var qrShare: null
    // The host import under way (see startUploadToCloud), or null.
    property var hostImport: null
    // Whether the next host import clears the scene's source URL once shared.
    property bool resetSceneSourceUrl: false
    // Host uploads waiting for a free slot, and the number running.
    property var uploadQueue: []
    property int runningUploads: 0

    function tell(message) {
        toolBar.showLoadWarning(message)
    }

    // ---- export choices ----

    // The menu's export choice: "image", "pdf", "iwb", "mirvale", "qrcode" or "mail".
    function aboutToExport(type) {
        toolBar.closeAllPop()
        toolBar.finishEditing()
        switch (type) {
        case "image":
            return callExportView("exportToImage")
        case "pdf":
            return callExportView("exportToPDF")
        case "iwb":
        case "mirvale":
            toolBar.saveScene("saveAs", type)
            MVLDataCollection.exportFile(type, true, false)
            return
        case "qrcode":
            if (isNetworkAccessible())
                callExportView("exportToQRCode")
            return
        case "mail":
            if (isNetworkAccessible())
                callExportView("exportToEmail")
            return
        }
        console.warn("[SKIP] unknown export type:", type)
    }

    // The toolbar makes its export view on first use; a toolbar without one hands its own.
    function _exportViewNow() {
        if (toolBar && typeof toolBar.makeExportView === "function")
            return toolBar.makeExportView()
        return exportView
    }

    function callExportView(name) {
        const view = _exportViewNow()
        if (!view || typeof view[name] !== "function") {
            console.info("[SKIP] MVLToolBar: no export view for", name)
            return
        }
        view[name]()
    }

    // False, after saying so, when the network is known to be out of reach. A system that
    // cannot tell lets the share try.
    function isNetworkAccessible() {
        if (MVLContext.networkStatus !== MVLContext.StatusNotAccessible)
            return true
        tell(qsTr("No Internet connection! Please check the Internet connection again."))
        return false
    }

    // Links handed out by the sharing service must be https; plain http is taken only from
    // this machine itself.
    function isSecureUrl(url) {
        const text = url ? url.toString() : ""
        const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/(\[[^\]]*\]|[^\/:?#]*)/.exec(text)
        if (!match)
            return false
        const scheme = match[1].toLowerCase()
        const host = match[2].toLowerCase()
        if (scheme === "https")
            return host.length > 0
        return scheme === "http" && (host === "127.0.0.1" || host === "localhost" || host === "[::1]")
    }

    // ---- QR code ----

    function aboutToShowQRCode(type) {
        shareByQRCode(type, exportView ? exportView.fileSharingUrl : "")
    }

    // The pages exported under baseUrl (a PDF beside it, or the PNG files of the folder it
    // names) go up one after another; one file is shown by its own link, several by the link of
    // an HTML page listing them.
    function shareByQRCode(type, baseUrl) {
        const base = baseUrl ? baseUrl.toString() : ""
        const files = base === "" ? [] : sharedFiles(type, base)
        if (files.length === 0) {
            failQRCode(null)
            return
        }
        const single = files.length === 1
        const share = {
            files: files,
            links: [],
            base: base,
            type: type,
            endpoint: single ? shortEndpoint() : batchEndpoint(),
            contentType: type === exportType.Pdf ? "application/pdf" : "image/png"
        }
        qrShare = share
        _qrDialog.qrCodeText = ""
        _qrDialog.isLoading = true
        _qrDialog.open()
        uploadNextShared(share)
    }

    function shortEndpoint() {
        return String(MVLContext.envChoice("apprequest.short.url", "server.location") ?? "")
    }

    function batchEndpoint() {
        return String(MVLContext.envChoice("apprequest.url", "server.location") ?? "")
    }

    // The files of an export: the document beside the base path, or the page images in the
    // folder the base path names, in name order.
    function sharedFiles(type, base) {
        switch (type) {
        case exportType.Pdf:
            return [base + ".pdf"]
        case exportType.Mvl:
            return [base + ".mirvale"]
        case exportType.Iwb:
            return [base + ".iwb"]
        }
        const folder = base.endsWith("/") ? base : base + "/"
        return MVLContext.urlFolderEntryList(folder, ["*.png"])
                         .map(name => MVLContext.urlFolderResolved(folder, name).toString())
    }

    // Whether share is still the one running and its dialog still open; a closed dialog ends
    // the share without a word.
    function isSharing(share) {
        return share === qrShare && _qrDialog.visible
    }

    function uploadNextShared(share) {
        if (!isSharing(share))
            return
        if (share.links.length === share.files.length) {
            showSharedLinks(share)
            return
        }
        const file = share.files[share.links.length]
        uploadShared(share, file, share.endpoint, share.contentType, function(link) {
            share.links.push(link)
            uploadNextShared(share)
        })
    }

    // Asks the sharing service for an upload and a download link, uploads file and hands the
    // download link on; any failure ends the share.
    function uploadShared(share, file, endpoint, contentType, next) {
        const cloud = Mirvale.cloud
        if (!cloud || typeof cloud.requestStorageUrls !== "function") {
            console.warn("[FAIL] MVLToolBar: no file-sharing service")
            failQRCode(share)
            return
        }
        cloud.requestStorageUrls(endpoint, contentType, function(uploadUrl, downloadUrl) {
            if (!isSharing(share))
                return
            if (!isSecureUrl(uploadUrl) || !isSecureUrl(downloadUrl)) {
                console.warn("[FAIL] MVLToolBar: the sharing service gave no usable link")
                failQRCode(share)
                return
            }
            MVLContext.uploadFile(uploadUrl, file, function(ok) {
                if (!isSharing(share))
                    return
                if (!ok) {
                    console.warn("[FAIL] MVLToolBar: upload for sharing failed")
                    failQRCode(share)
                    return
                }
                next(downloadUrl.toString())
            })
        })
    }

    function showSharedLinks(share) {
        if (share.links.length === 1) {
            showQRCode(share, share.links[0])
            removeSharedFiles(share)
            return
        }
        const page = MVLContext.generateImageListHtml(share.links)
        if (!page || page.toString() === "") {
            failQRCode(share)
            return
        }
        uploadShared(share, page, shortEndpoint(), "text/html", function(link) {
            showQRCode(share, link)
            removeSharedFiles(share)
            MVLContext.urlFileDelete(page)
        })
    }

    function showQRCode(share, link) {
        qrShare = null
        _qrDialog.qrCodeText = link
        _qrDialog.isLoading = false
    }

    // The exported files were made for this share only; they go once it is done. Only files
    // of the temporary folder are ever deleted.
    function removeSharedFiles(share) {
        const temp = MVLContext.tempFolder.toString()
        if (!share.base.startsWith(temp) || share.base.length <= temp.length)
            return
        if (share.type === exportType.Pdf)
            MVLContext.urlFileDelete(share.files[0])
        else
            MVLContext.urlFolderDelete(share.base.endsWith("/") ? share.base : share.base + "/")
    }

    function failQRCode(share) {
        if (share && share !== qrShare)
            return
        qrShare = null
        if (_qrDialog.visible)
            _qrDialog.close()
        tell(qrCodeFailedText)
    }

    // ---- mail ----

    function aboutToOpenEmailApp(type) {
        shareByMail(type, exportView ? exportView.fileSharingUrl : "")
    }

    // Opens a new mail with the exported files attached; the program then floats so that the
    // mail window can be used.
    function shareByMail(type, baseUrl) {
        const base = baseUrl ? baseUrl.toString() : ""
        const files = base === "" ? [] : sharedFiles(type, base)
        if (files.length === 0) {
            tell(mailFailedText)
            return
        }
        MVLContext.sendFilesByMail(files, function(ok) {
            if (ok)
                Mirvale.isFloating = true
            else
                tell(mailFailedText)
        })
    }

    // ---- becoming host ----

    function handleBecomeHost() {
        const view = _exportViewNow()
        if (view && typeof view.handleBecomeHost === "function")
            return view.handleBecomeHost()
        console.info("[SKIP] MVLToolBar.handleBecomeHost: not built yet")
        return false
    }

    function handleBecomeHostFailed() {
        const view = _exportViewNow()
        if (view && typeof view.handleBecomeHostFailed === "function")
            return view.handleBecomeHostFailed()
        console.info("[SKIP] MVLToolBar.handleBecomeHostFailed: not built yet")
        return false
    }

    // ---- host import ----

    function isHosting() {
        const cloud = Mirvale.cloud
        return !!cloud && cloud.mode === MVLCloud.ModeHost
    }

    function isConnectionAborted() {
        return !!Mirvale.cloud && !!Mirvale.cloud.isConnectionAborted
    }

    function allScenePages() {
        const scene = editor && editor.canvas ? editor.canvas.sceneModel : null
        const pages = []
        for (let i = 0; scene && i < scene.pageCount; ++i)
            pages.push(scene.page(i))
        return pages
    }

    // The pages created from a converted document take new unique names (page and items) and
    // go up to the room.
    function postImportDocument(docPageModels) {
        const pages = []
        for (let i = 0; docPageModels && i < docPageModels.length; ++i)
            pages.push(docPageModels[i])
        const scene = editor && editor.canvas ? editor.canvas.sceneModel : null
        pages.forEach(function(page) {
            if (scene && scene.findPage(page.objectName) && scene.findPage(page.objectName) !== page)
                page.objectName = MVLContext.makeUniqueName()
            for (let k = 0; k < page.items.count; ++k)
                page.items.get(k).objectName = MVLContext.makeUniqueName()
        })
        startUploadToCloud(pages)
    }

    // Uploads the pictures of the imported pages (all pages when none are given) to the room's
    // storage, a few at a time, then has the room snapshot the pages; the room sees the import
    // when the snapshot is done (onSnapshotFinished).
    function startUploadToCloud(selections) {
        const cloud = Mirvale.cloud
        const pages = selections && selections.length > 0 ? Array.from(selections) : allScenePages()
        const run = {
            selections: pages.slice(),
            selectionsClone: pages.slice(),
            totalSelected: pages.length,
            uploadedItemsDict: {},
            totalItemsInPage: {},
            uploadedPagesDict: {},
            insert: false,
            isSceneImportFailed: false,
            isRolledBack: false
        }
        hostImport = run
        uploadQueue = []
        if (cloud && typeof cloud.openDataSyncView === "function")
            cloud.openDataSyncView(handleHostImportPagesFailed, true)
        for (let n = 0; n < run.totalSelected; ++n) {
            if (!isCurrentImport(run))
                return
            run.uploadedItemsDict[n] = []
            const page = run.selections.shift()
            const count = page && page.items ? page.items.count : 0
            run.totalItemsInPage[n] = count
            if (count === 0) {
                uploadBackground(run, n, page)
                continue
            }
            for (let k = 0; k < count && isCurrentImport(run); ++k)
                uploadItem(run, n, page, k)
        }
    }

    function isCurrentImport(run) {
        return run === hostImport && !run.isRolledBack && !isConnectionAborted()
    }

    function uploadItem(run, n, page, k) {
        const item = page.items.get(k)
        if (!item || item.type !== MVLModuleItem.TypeImage) {
            itemDone(run, n, page, k)
            return
        }
        const source = item.sourceUrl ? item.sourceUrl.toString() : ""
        const file = MVLContext.urlValid(source) ? source : item.url.toString()
        queueUpload(run, file, MVLContext.urlMimeType(item.url), function() { itemDone(run, n, page, k) })
    }

    function itemDone(run, n, page, k) {
        if (!isCurrentImport(run))
            return
        const done = run.uploadedItemsDict[n]
        if (done.indexOf(k) < 0)
            done.push(k)
        if (done.length === run.totalItemsInPage[n])
            uploadBackground(run, n, page)
    }

    function uploadBackground(run, n, page) {
        if (!isCurrentImport(run))
            return
        const background = page && page.backgroundImage ? page.backgroundImage.toString() : ""
        if (background === "") {
            pageDone(run, n)
            return
        }
        queueUpload(run, background, MVLContext.urlMimeType(background), function() { pageDone(run, n) })
    }

    function pageDone(run, n) {
        if (!isCurrentImport(run))
            return
        run.uploadedPagesDict[n] = true
        if (Object.keys(run.uploadedPagesDict).length < run.totalSelected)
            return
        run.insert = true
        if (!run.isSceneImportFailed && Mirvale.cloud && Mirvale.cloud.snapshot)
            Mirvale.cloud.snapshot.startForPages(run.selectionsClone, true)
        run.uploadedItemsDict = {}
        run.totalItemsInPage = {}
        run.uploadedPagesDict = {}
    }

    // Only local files and secure links are handed to the room's storage.
    function isUploadable(file) {
        const text = file ? file.toString() : ""
        return text.startsWith("file:") || isSecureUrl(text)
    }

    // Runs upload jobs at most maxParallelUploads at a time. A failed upload ends the import:
    // the jobs still waiting are dropped.
    function queueUpload(run, file, mimeType, done) {
        uploadQueue.push({ run: run, file: file, mimeType: mimeType, done: done })
        pumpUploads()
    }

    function pumpUploads() {
        while (runningUploads < maxParallelUploads && uploadQueue.length > 0) {
            const job = uploadQueue.shift()
            if (!isCurrentImport(job.run))
                continue
            if (!isUploadable(job.file)) {
                console.warn("[FAIL] MVLToolBar: refused to upload a picture that is no local file or https link")
                hostUploadFailed(job.run)
                continue
            }
            ++runningUploads
            startUpload(job)
        }
    }

    function startUpload(job) {
        let finished = false
        Mirvale.cloud.uploadFile(job.file, job.mimeType, function(ok) {
            if (finished)
                return
            finished = true
            --runningUploads
            if (!isCurrentImport(job.run)) {
                pumpUploads()
                return
            }
            if (ok)
                job.done()
            else
                hostUploadFailed(job.run)
            pumpUploads()
        })
    }

    // A picture of the import could not go up: in a hosted room the import is taken back (the
    // room-opening steps of handleBecomeHostFailed do nothing there, which would leave the
    // import hanging).
    function hostUploadFailed(run) {
        if (!isCurrentImport(run))
            return
        uploadQueue = []
        if (isHosting())
            handleHostImportPagesFailed()
        else
            handleBecomeHostFailed()
    }

    // The import could not be shared: it is taken back and the user told. Runs once per import,
    // whichever failure comes first.
    function handleHostImportPagesFailed() {
        const run = hostImport
        if (run) {
            if (run.isRolledBack)
                return
            run.isSceneImportFailed = true
        }
        uploadQueue = []
        if (!isHosting())
            return
        if (run)
            run.isRolledBack = true
        const cloud = Mirvale.cloud
        if (cloud.snapshot && typeof cloud.snapshot.stop === "function")
            cloud.snapshot.stop()
        handleHostReversePages()
        closeDataSyncView()
        toolBar.openCloudFailDialog(importFailedText)
    }

    // Removes the imported pages again: the import is undone, then every page the picker took
    // out of the scene comes back.
    function handleHostReversePages() {
        const view = importView
        if (view) {
            view.close()
            MVLContext.postLater(_flows, 500, function() {
                if ("modal" in view)
                    view.modal = true
                if (view.parent)
                    view.x = (view.parent.width - view.width) / 2
            })
        }
        closeDataSyncView()
        const stack = editor ? editor.commandStack : null
        if (!stack)
            return
        stack.undo()
        const deleted = view && view.deletePageCount !== undefined ? view.deletePageCount : 0
        for (let i = 0; i < deleted; ++i)
            stack.undo()
        if (view && view.deletePageCount !== undefined)
            view.deletePageCount = 0
    }

    function closeDataSyncView() {
        const cloud = Mirvale.cloud
        if (cloud && typeof cloud.closeDataSyncView === "function")
            cloud.closeDataSyncView()
    }

    // The room snapshotted the imported pages: publish them and make the import final.
    function finishHostImport(ok) {
        const run = hostImport
        if (!run || run.isRolledBack)
            return
        const view = importView
        if (view) {
            if ("modal" in view)
                view.modal = true
            view.close()
        }
        if (!isHosting() || isConnectionAborted())
            return
        if (!ok) {
            handleHostImportPagesFailed()
            return
        }
        const cloud = Mirvale.cloud
        if (typeof cloud.loadServerInfo === "function") {
            cloud.loadServerInfo(function(loaded) {
                if (!loaded)
                    handleHostImportPagesFailed()
            })
        }
        const canvas = editor ? editor.canvas : null
        if (run.insert && run.selectionsClone.length > 0) {
            if (run.isSceneImportFailed) {
                cloud.snapshot.startForScene(true)
            } else {
                const coordinator = canvas ? canvas.coordinator : null
                if (coordinator)
                    coordinator.notifyImportPages(canvas.pageModel, run.selectionsClone[0],
                                                  run.selectionsClone[run.selectionsClone.length - 1])
                // The snapshot of the imported pages is taken: the room's snapshots cover the
                // whole scene again.
                cloud.snapshot.startForScene()
            }
            run.insert = false
            if (resetSceneSourceUrl && canvas && canvas.sceneModel)
                canvas.sceneModel.sourceUrl = ""
            resetSceneSourceUrl = false
            closeDataSyncView()
            if (editor.commandStack)
                editor.commandStack.clear()
        }
        hostImport = null
    }

    // The menu's export choices.
    Connections {
        target: _flows.toolBar ? _flows.toolBar.menuBar : null
        ignoreUnknownSignals: true

        function onAboutToExport(type) {
            _flows.aboutToExport(type)
        }
    }

    Connections {
        target: Mirvale.cloud
        ignoreUnknownSignals: true

        function onSnapshotFinished(ok) {
            _flows.finishHostImport(ok)
        }
    }

    // The share's QR code: loading while the files go up, then the link to them.
    Dialog {
        id: _qrDialog

        property bool isLoading: false
        property string qrCodeText: ""

        objectName: "qrCodeDialog"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        standardButtons: Dialog.Close
        onClosed: {
            _flows.qrShare = null
            isLoading = false
        }

        contentItem: Item {
            implicitWidth: 360
            implicitHeight: 360

            BusyIndicator {
                anchors.centerIn: parent
                running: _qrDialog.isLoading
                visible: running
            }

            MVLQRCode {
                objectName: "qrCode"
                anchors.fill: parent
                visible: !_qrDialog.isLoading && _qrDialog.qrCodeText !== ""
                qrCodeText: _qrDialog.qrCodeText
            }
        }
    }
}
