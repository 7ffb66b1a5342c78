import QtQuick
import QtMultimedia
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Models
import Mirvale.Multimedia
import Mirvale.Views

// The toolbar's import flows: images (compressed, copied, probed, then inserted), video, audio
// and 3D models, Office and PDF documents through the converter, pages of other whiteboard
// files, the template, illustration and 3D libraries, and what the page picker's choice does
// (while hosting a room the share flows then upload it). The toolbar makes one and forwards to
// it; the batch counter stays the toolbar's insertImageCount.
Item {
    id: _flows

    // The toolbar hosting these flows: its editor, counters and warning dialog.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null

    // The load-file warning; its OK runs callback (when given) once.
    function showLoadWarning(message, callback) {
        toolBar.showLoadWarning(message, callback)
    }

    // Inserts a batch of image files: each is compressed to the import quality's size when too
    // large, else proven readable by a copy, then loaded, and inserted through the editor (at
    // dropPosition, a page point, when given) or handed to templateList.addCustomBgImage(url)
    // when a background chooser is given. Files that are too large or unreadable are reported
    // together once the whole batch is done.
    function insertImages(files, templateList, dropPosition) {
        const list = []
        for (let i = 0; files && i < files.length; ++i)
            list.push(files[i])
        if (list.length === 0)
            return
        const batch = {
            count: list.length,
            total: list.length,
            templateList: templateList || null,
            dropPosition: dropPosition === undefined || dropPosition === null ? null : dropPosition,
            oversized: [],
            failed: [],
            busy: false
        }
        toolBar.insertImageCount += list.length
        list.forEach(file => prepareImage(batch, file))
    }

    // The largest image inserted as it is, by the import quality.
    function importImageSize() {
        return Mirvale.importQuality === 1 ? Qt.size(3840, 2160) : Qt.size(1920, 1080)
    }

    // The size above which images are compressed and GIF files refused; 0 for no limit.
    function imageSizeLimit() {
        return Number(MVLContext.envDeviceChoice("warning.image-size", 0)) || 0
    }

    function prepareImage(batch, file) {
        const name = MVLContext.urlFileName(file)
        if (MVLContext.isCompressImageRequired(file)) {
            if (!batch.busy) {
                batch.busy = true
                MVLBusyView.open(MVLBusyView.Style.Bar)
            }
            MVLContext.compressImage(file, importImageSize(), function(compressed) {
                if (!compressed || compressed.toString() === "") {
                    batch.oversized.push(name)
                    fireImportFailure("filesize", MVLContext.urlFileSize(file))
                    imageDone(batch)
                    return
                }
                loadImage(batch, compressed, name)
            })
            return
        }
        MVLContext.urlFileClone(file, function(copy) {
            const copied = !!copy && copy.toString() !== ""
            // The copy only proves the file readable (the image loads from its own file): it
            // goes at once, so that batches leave no copies behind.
            if (copied && copy.toString() !== file.toString())
                MVLContext.urlFileDelete(copy)
            if (!copied) {
                console.warn("Insert image failed, since file copied failed.")
                showLoadWarning(qsTr("File read error ! Select another file."))
            } else if (MVLContext.urlFileSuffix(file).toLowerCase() === "gif" && imageSizeLimit() > 0
                       && MVLContext.urlFileSize(file) > imageSizeLimit()) {
                batch.oversized.push(name)
                fireImportFailure("filesize", MVLContext.urlFileSize(file))
            } else {
                loadImage(batch, file, name)
                return
            }
            imageDone(batch)
        })
    }

    function fireImportFailure(reason, bytes) {
        if (bytes === undefined)
            MVLDataCollection.fire(MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE_FAIL, reason)
        else
            MVLDataCollection.fire(MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE_FAIL, reason,
                                   bytes / 1048576)
    }

    // Reads one prepared image (off the main thread) and hands it on, then counts it done; an
    // image that cannot be read is reported with its batch.
    function loadImage(batch, url, name) {
        if (!url || url.toString() === "") {
            imageDone(batch)
            return
        }
        MVLContext.checkImageReadable(url, function(readable) {
            if (readable) {
                insertReadImage(batch, url)
            } else {
                batch.failed.push(name)
                fireImportFailure("readerror")
            }
            imageDone(batch)
        })
    }

    // Inserts a readable image through the editor, or hands it to the batch's background chooser.
    function insertReadImage(batch, url) {
        if (batch.templateList) {
            batch.templateList.addCustomBgImage(url)
            return
        }
        if (!editor || typeof editor.insertImage !== "function") {
            console.warn("[FAIL] MVLToolBar.insertImages: no editor to insert into")
            return
        }
        if (batch.dropPosition === null) {
            editor.insertImage(url, {})
            return
        }
        const dropped = dropCopy(url)
        if (dropped.toString() !== "")
            editor.insertImage(dropped, { "hint_position": batch.dropPosition })
    }

    // Dropped files are inserted from a copy of their own in the temporary folder, so that the
    // document never refers to a file the user may move or delete. Names are unique and carry
    // only a known image suffix. An empty URL when the copy failed.
    function dropCopy(url) {
        const prefix = MVLContext.tempFolder.toString() + "drop_"
        if (url.toString().startsWith(prefix))
            return url
        const suffix = MVLContext.urlFileSuffix(url).toLowerCase()
        if (["png", "jpg", "jpeg", "bmp", "gif", "svg"].indexOf(suffix) < 0) {
            console.warn("[FAIL] MVLToolBar.insertImages: no image suffix:", MVLContext.urlFileName(url))
            return ""
        }
        const target = MVLContext.urlFolderResolved(MVLContext.tempFolder,
                                                    "drop_" + MVLContext.makeUniqueName() + "." + suffix)
        if (!MVLContext.urlFileCopy(url, target)) {
            console.warn("[FAIL] MVLToolBar.insertImages: cannot copy the dropped file:", MVLContext.urlFileName(url))
            return ""
        }
        return target
    }

    function imageDone(batch) {
        --batch.count
        --toolBar.insertImageCount
        if (batch.count > 0)
            return
        if (batch.busy)
            MVLBusyView.close()
        reportImageBatch(batch)
    }

    // One warning for the files of a batch that could not be inserted.
    function reportImageBatch(batch) {
        if (batch.oversized.length === 0 && batch.failed.length === 0)
            return
        const limit = Math.round(imageSizeLimit() / 1048576)
        if (batch.total === 1) {
            showLoadWarning(batch.oversized.length > 0
                            ? qsTr("The maximum file size allowed is %1MB! Please select another file.").arg(limit)
                            : qsTr("File read error ! Select another file."))
            return
        }
        let details = []
        if (batch.oversized.length > 0)
            details = details.concat([qsTr("Files larger than %1MB:").arg(limit)], batch.oversized)
        if (batch.oversized.length > 0 && batch.failed.length > 0)
            details.push("")
        if (batch.failed.length > 0)
            details = details.concat([qsTr("Files failed to read:")], batch.failed)
        showLoadWarning(qsTr("File with read error or maximum size exceeded(%1MB) may cause import failure").arg(limit)
                        + "\n\n" + details.join("\n"))
    }

    // ---- media, documents, pages and libraries ----

    readonly property string readErrorText: qsTr("File read error ! Select another file.")
    readonly property string maxFileSizeText: qsTr("The maximum file size allowed is %1MB! Please select another file.")
    readonly property string batchProblemText: qsTr("File with read error or maximum size exceeded(%1MB) may cause import failure")
    readonly property string unsupportedItemsText: qsTr("Unsupported item(s) are found and unable to display in the whiteboard.")
    readonly property string adminOnlyText: qsTr("Failed to initiate the imported task. Please launch the application as administrator.")
    readonly property string storageText: qsTr("File import failed. Check your device's storage space and try again.")

    // The converter's failure codes the flows tell apart.
    readonly property int errorNotSupported: 1
    readonly property int errorOpenOutput: 4
    readonly property int errorPermission: 5

    // The page picker of imports: converted documents, pages of other files and the libraries.
    readonly property alias importView: _importView
    // The file dialogs and the conversion's cancel pop are made when first needed (pickersNow(),
    // cancelPopNow()); null until then.
    readonly property Item pickers: _pickers
    readonly property QtObject cancelPop: _cancelPop
    property Item _pickers: null
    property QtObject _cancelPop: null
    // The folder beside the program holding "default-templates" and "default-3DModels".
    property url libraryFolder: MVLContext.applicationResourceFolder
    // Makes the Office and PDF converter; by default the one the environment selects.
    property Component converterComponent: null
    // The conversion under way: { tool, cancelled }, or null.
    property var conversion: null
    // The library the picker shows ("Template", "Illustration", "ThreeDModel"), or "" for pages
    // and documents.
    property string preloadType: ""
    // The scene loader and hidden canvas of the file whose pages the picker shows.
    property var pageSource: null
    property var pageCanvas: null

    // The file dialogs, made now when they do not exist yet.
    function pickersNow() {
        if (!_pickers)
            _pickers = _make("MVLToolBarImportPickers.qml")
        return _pickers
    }

    // The pop that stops a conversion, made now when it does not exist yet.
    function cancelPopNow() {
        if (!_cancelPop)
            _cancelPop = _make("MVLConversionCancelPop.qml")
        return _cancelPop
    }

    function _make(file) {
        const component = Qt.createComponent(Qt.resolvedUrl(file))
        const made = component.status === Component.Ready ? component.createObject(_flows, { flows: _flows }) : null
        if (!made)
            console.warn("[FAIL] MVLToolBarImportFlows:", component.errorString())
        return made
    }

    // The item registry: the editor's, else the application's.
    function registry() {
        return editor && editor.module ? editor.module : Mirvale.module
    }

    function megabytes(bytes) {
        return Math.round(bytes / 1048576)
    }

    function sizeLimit(key) {
        return Number(MVLContext.envDeviceChoice(key, 0)) || 0
    }

    function setMode(mode) {
        if (editor)
            editor.mode = mode
    }

    function fireImported(kind) {
        MVLDataCollection.fire(MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE, kind)
    }

    // ---- video and audio ----

    function insertVideo(file) {
        insertMedia("video", file)
    }

    function insertAudio(file) {
        insertMedia("audio", file)
    }

    // A media file within the size limit is copied into the working folder, probed by a hidden
    // player and inserted from the copy once the player could load it.
    function insertMedia(kind, file) {
        const limit = sizeLimit("warning.media-size")
        const size = MVLContext.urlFileSize(file)
        if (limit > 0 && size > limit) {
            showLoadWarning(maxFileSizeText.arg(megabytes(limit)))
            fireImportFailure("filesize", size)
            return
        }
        MVLContext.urlFileClone(file, function(copy) {
            if (!copy || copy.toString() === "") {
                console.warn(kind === "video" ? "Insert video failed, since file copied failed."
                                              : "Insert audio failed, since file copied failed.")
                showLoadWarning(readErrorText)
                return
            }
            probeMedia(kind, file, copy)
        })
    }

    function probeMedia(kind, file, copy) {
        const probe = _mediaProbe.createObject(_flows, { source: copy })
        const title = MVLContext.urlFileName(file, false)
        probe.settled.connect(function(loaded) {
            probe.destroy()
            if (!loaded) {
                showLoadWarning(readErrorText)
                fireImportFailure("readerror")
                if (copy.toString() !== file.toString())
                    MVLContext.urlFileDelete(copy)
                return
            }
            if (kind === "video")
                editor.insertVideo(copy, title, { fillMode: MVLMultimedia.PreserveAspectFit })
            else
                editor.insertAudio(copy, title)
            fireImported(kind)
        })
    }

    // ---- 3D models ----

    function insertThreeDModel(threeDFile, files) {
        editor.insertThreeDModel(threeDFile, files)
    }

    // The chosen files of the 3D dialog: one model (.obj or .fbx) with the files it needs.
    function acceptThreeDFiles(files) {
        setMode(MVLStyle.selectMode)
        const list = Array.from(files || [])
        const models = list.filter(f => ["obj", "fbx"].indexOf(MVLContext.urlFileSuffix(f).toLowerCase()) >= 0)
        if (models.length > 1) {
            console.warn("[FAIL] one or more 3D files selected")
            showLoadWarning(qsTr("Cannot import more than one 3D file"))
            return
        }
        if (models.length === 0) {
            showLoadWarning(readErrorText)
            return
        }
        insertThreeDModel(models[0], list)
    }

    // ---- Office and PDF ----

    function importOfficeFile(file) {
        fireImported("office")
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        const limit = sizeLimit("warning.document-size")
        const size = MVLContext.urlFileSize(file)
        if (limit > 0 && size > limit) {
            showLoadWarning(batchProblemText.arg(megabytes(limit)))
            fireImportFailure("filesize", size)
            return
        }
        const tool = makeConverter()
        if (!tool) {
            handleImportFailed(errorNotSupported)
            return
        }
        MVLBusyView.open(MVLBusyView.Style.Bar)
        const job = { tool: tool, cancelled: false }
        conversion = job
        tool.source = file
        tool.targetFolder = MVLContext.urlFolderResolved(MVLContext.tempFolder,
                                                         "doc/" + Qt.md5(file.toString() + Date.now()) + "/")
        if (tool.convertProgress)
            tool.convertProgress.connect(function(index, total) {
                if (conversion === job)
                    MVLBusyView.message = "%1/%2".arg(index + 1).arg(total)
            })
        tool.convertCompleted.connect(function(images) { conversionCompleted(job, images) })
        tool.convertFailed.connect(function(error) { conversionFailed(job, error) })
        cancelPopNow().open()
        const quality = importImageSize()
        tool.startConvert(quality.width, quality.height)
    }

    // The converter the environment chooses, or null when none can be made.
    function makeConverter() {
        if (converterComponent)
            return converterComponent.createObject(_flows)
        const type = MVLContext.envDeviceChoice("using.smartoffice", false) === true
                     || MVLContext.envDeviceChoice("using.smartoffice", false) === "true"
                     ? "MVLSmartOfficeTool" : "MVLOfficeTool"
        try {
            return Qt.createQmlObject("import Mirvale\n" + type + " {}", _flows, "officeTool")
        } catch (error) {
            console.info("[SKIP] no document converter:", type)
            return null
        }
    }

    function cancelConversion() {
        const job = conversion
        if (!job)
            return
        job.cancelled = true
        if (typeof job.tool.stopConvert === "function")
            job.tool.stopConvert()
        endConversion(job)
        MVLBusyView.close()
    }

    function endConversion(job) {
        if (conversion === job)
            conversion = null
        if (_cancelPop)
            _cancelPop.close()
        job.tool.destroy()
    }

    function conversionCompleted(job, images) {
        if (conversion !== job)
            return
        const folder = job.tool.targetFolder
        endConversion(job)
        const pages = Array.from(images || [])
        // A document without a single page has nothing to choose from.
        if (pages.length === 0) {
            handleImportFailed(0)
            return
        }
        preloadType = ""
        openForImages(pages, MVLContext.urlFileName(folder.toString().replace(/\/$/, "")))
    }

    function conversionFailed(job, error) {
        if (conversion !== job)
            return
        // The pages would not fit on the disk: freeing space helps, choosing another file not.
        const outOfSpace = error === errorOpenOutput && job.tool.outOfSpace === true
        endConversion(job)
        if (outOfSpace) {
            MVLBusyView.resume(function() { showLoadWarning(storageText) })
            fireImportFailure("readerror")
            return
        }
        handleImportFailed(error)
    }

    // The picker for the page images of a converted document, once the busy view is gone.
    function openForImages(images, folderName) {
        _importView.isPageModel = false
        _importView.canvas = editor ? editor.canvas : null
        _importView.folderName = folderName
        _importView.setModel(images)
        MVLBusyView.resume(function() { _importView.open() })
    }

    function handleImportFailed(error) {
        const admin = error === errorPermission
        MVLBusyView.resume(function() { showLoadWarning(admin ? adminOnlyText : readErrorText) })
        fireImportFailure(admin ? "adminonly" : "readerror")
    }

    // ---- pages of other whiteboard files ----

    function acceptProjectFile(file) {
        fireImported("iwb")
        MVLBusyView.open(MVLBusyView.Style.Bar)
        preloadType = ""
        openForIwb(file)
    }

    // Loads file in a scene loader of its own and lets the user pick pages of it; the picker
    // opens once the busy view is gone (after the warning, when the file had unsupported items).
    function openForIwb(file) {
        toolBar.hasImportError = false
        discardPageSource()
        const loader = _pageLoader.createObject(_flows)
        pageSource = loader
        MVLContext.startAccessingSecurityScopedResource(file)
        loader.load(file, function(ok, url, warnings, errors) {
            MVLContext.stopAccessingSecurityScopedResource(file)
            if (pageSource !== loader)
                return
            const problems = (warnings && warnings.length > 0) || (errors && errors.length > 0)
            if (!ok || !loader.scene || problems) {
                fireImportFailure(ok ? "unabletodisplay" : "readerror")
                if (!ok || !loader.scene) {
                    discardPageSource()
                    MVLBusyView.resume(function() { showLoadWarning(readErrorText) })
                    return
                }
                MVLBusyView.resume(function() {
                    showLoadWarning(unsupportedItemsText, function() { showPagesOf(loader) })
                })
                return
            }
            MVLBusyView.resume(function() { showPagesOf(loader) })
        })
    }

    function showPagesOf(loader) {
        if (pageSource !== loader || !loader.scene)
            return
        const canvas = _hiddenCanvas.createObject(_flows, {
            width: editor && editor.canvas ? editor.canvas.width : 1920,
            height: editor && editor.canvas ? editor.canvas.height : 1080,
            sceneModel: loader.scene
        })
        pageCanvas = canvas
        const pages = []
        for (let i = 0; i < loader.scene.pageCount; ++i)
            pages.push(loader.scene.page(i))
        _importView.isPageModel = true
        _importView.canvas = canvas
        _importView.folderName = ""
        _importView.setModel(pages)
        // In a room an item view that failed to load meanwhile has been reported already.
        if (Mirvale.isLocalEditing || !toolBar.hasImportError)
            _importView.open()
    }

    function discardPageSource() {
        if (pageCanvas) {
            pageCanvas.destroy()
            pageCanvas = null
        }
        if (pageSource) {
            pageSource.destroy()
            pageSource = null
        }
    }

    // ---- while hosting a room ----

    // Whether pages may be imported into the hosted room now; says why not when refused.
    function isFileImportAllowed() {
        const cloud = Mirvale.cloud
        if (!cloud || cloud.mode !== MVLCloud.ModeHost)
            return true
        let message = ""
        if (hasEditableMember(cloud))
            message = qsTr("Please turn off the editing permission of all staff before proceeding.")
        else if (scenePageCount() >= MVLStyle.maxSharedPages)
            message = qsTr("The number of pages in the cloud whiteboard has reached the limit, and the file cannot be imported.")
        if (message === "")
            return true
        toolBar.openCloudFailDialog(message)
        toolBar.closeAllPop()
        return false
    }

    function hasEditableMember(cloud) {
        const list = cloud.memberList ? cloud.memberList.model || cloud.memberList : []
        const count = list.length !== undefined ? list.length : list.count || 0
        for (let i = 0; i < count; ++i) {
            const member = list.length !== undefined ? list[i] : list.get(i)
            if (member && member.isEditable && !member.isHost)
                return true
        }
        return false
    }

    function scenePageCount() {
        const scene = editor && editor.canvas ? editor.canvas.sceneModel : null
        return scene ? scene.pageCount : 0
    }

    // ---- libraries ----

    // The templates in their order: template1_..., template2_... of the templates folder.
    function templateFiles() {
        const folder = MVLContext.urlFolderResolved(libraryFolder, "default-templates/")
        const names = MVLContext.urlFolderEntryList(folder, ["*.mirvale"])
        const files = []
        for (let n = 1; n <= names.length; ++n) {
            const name = names.find(entry => entry.startsWith("template" + n + "_"))
            if (name)
                files.push(MVLContext.urlFolderResolved(folder, name))
        }
        return files
    }

    readonly property var illustrationCategories: [
        ["math", 48], ["biology", 42], ["art", 47], ["chemistry", 38], ["physics", 37],
        ["music", 50], ["social_science", 48], ["geography", 47]
    ]
    readonly property var threeDCategories: [
        ["math", ["clock"]], ["biology", ["deer", "human_skeleton"]], ["art", ["easel", "painting_frame"]],
        ["chemistry", ["battery", "microscope"]], ["physics", ["light_bulb"]],
        ["music", ["microphone", "african_drum"]], ["social_science", ["airplane"]],
        ["geography", ["waterfall", "iceberg"]]
    ]

    function illustrationUrls() {
        const urls = []
        illustrationCategories.forEach(function(category) {
            for (let n = 1; n <= category[1]; ++n)
                urls.push("qrc:/image/illustration/%1_%2.svg".arg(category[0]).arg(n))
        })
        return urls
    }

    function threeDModelFiles() {
        const folder = MVLContext.urlFolderResolved(libraryFolder, "default-3DModels/")
        const files = []
        threeDCategories.forEach(function(category) {
            category[1].forEach(function(object, index) {
                files.push(MVLContext.urlFolderResolved(folder, "%1_%2_%3.fbx".arg(category[0]).arg(index + 1).arg(object)))
            })
        })
        return files
    }

    function openTemplateFiles() {
        openLibrary("Template", templateFiles().map(f => MVLContext.urlFileName(f, false)))
    }

    function openIllustrationLibrary() {
        openLibrary("Illustration", illustrationUrls())
    }

    function openThreeDLibrary() {
        openLibrary("ThreeDModel", threeDModelFiles())
    }

    function openLibrary(type, entries) {
        toolBar.closeAllPop()
        preloadType = type
        _importView.isPageModel = false
        _importView.canvas = editor ? editor.canvas : null
        _importView.setModel(entries, [])
        _importView.open()
    }

    // ---- a choice made in the picker ----

    function aboutToSelect(selections, autoFit, folderName) {
        const chosen = Array.from(selections || [])
        const view = _importView
        view.clearModel()
        view.canvas = editor ? editor.canvas : null
        // The loader stays until the next import: the scene import copies the pages' pictures
        // out of its folder after the pages moved.
        if (pageCanvas) {
            pageCanvas.destroy()
            pageCanvas = null
        }
        if (preloadType !== "") {
            const type = preloadType
            preloadType = ""
            view.close()
            if (chosen.length === 1)
                insertFromLibrary(type, chosen[0])
            return
        }
        const isPages = view.isPageModel
        const done = function() {
            MVLBusyView.close()
        }
        if (isHosting()) {
            if (isPages)
                prepareForRoom(chosen)
            toolBar.shareFlows.resetSceneSourceUrl = true
            view.modal = false
            view.x = 99999
            if (isPages) {
                // The uploads start once the import's transaction is over, so that a rollback
                // undoes the import itself.
                editor.importPages(chosen, autoFit, function() {
                    done()
                    Qt.callLater(function() { toolBar.shareFlows.startUploadToCloud(chosen) })
                })
            } else {
                editor.importDocument(chosen, folderName, view.lockDocument === true, true,
                                      view.fitReferenceZone === true, function(pages) {
                    done()
                    Qt.callLater(function() { toolBar.shareFlows.postImportDocument(pages) })
                })
            }
        } else if (isPages) {
            editor.importPages(chosen, autoFit, done)
        } else {
            editor.importDocument(chosen, folderName, view.lockDocument === true, false,
                                  view.fitReferenceZone === true, done)
        }
        setMode(MVLStyle.selectMode)
    }

    function isHosting() {
        return !!Mirvale.cloud && Mirvale.cloud.mode === MVLCloud.ModeHost
    }

    // Pages going into a hosted room get names the room has not seen and lose their media.
    function prepareForRoom(pages) {
        const scene = editor && editor.canvas ? editor.canvas.sceneModel : null
        pages.forEach(function(page) {
            if (scene && scene.findPage(page.objectName))
                page.objectName = MVLContext.makeUniqueName()
            for (let k = page.items.count - 1; k >= 0; --k) {
                const item = page.items.get(k)
                if (item.type === MVLModuleItem.TypeVideo || item.type === MVLModuleItem.TypeAudio)
                    page.items.removeAt(k)
                else
                    item.objectName = MVLContext.makeUniqueName()
            }
        })
    }

    function insertFromLibrary(type, entry) {
        if (type === "Template") {
            const file = templateFiles().find(f => MVLContext.urlFileName(f, false) === String(entry))
            const blank = _importView.blankTemplate !== false
            MVLContext.postLater(_flows, 500, function() { insertTemplate(file, blank) })
            return
        }
        if (type === "Illustration")
            editor.insertImage(entry, {})
        else if (type === "ThreeDModel")
            insertThreeDModel(entry, [entry])
        setMode(MVLStyle.selectMode)
    }

    // Copies the first page of a template onto the current page; with blank, its texts go and
    // its sticky notes are emptied.
    function insertTemplate(file, blank) {
        toolBar.hasImportError = false
        if (!file) {
            showLoadWarning(readErrorText)
            return
        }
        const loader = _pageLoader.createObject(_flows)
        loader.load(file, function(ok, url, warnings, errors) {
            const scene = loader.scene
            const usable = ok && scene && scene.pageCount > 0 && !(warnings && warnings.length > 0)
                           && !(errors && errors.length > 0)
            if (!usable) {
                loader.destroy()
                showLoadWarning(readErrorText)
                return
            }
            const page = scene.page(0)
            if (blank) {
                for (let k = page.items.count - 1; k >= 0; --k) {
                    const item = page.items.get(k)
                    if (item.type === MVLModuleItem.TypeText)
                        page.items.removeAt(k)
                    else if (item.type === MVLModuleItem.TypeMemo)
                        item.text = ""
                }
            }
            editor.canvas.duplicatePageItems(page)
            loader.destroy()
        })
    }

    // ---- the import pop's choices ----

    function aboutToImportImage() {
        toolBar.closeAllPop()
        openFileDialog(pickersNow().imageDialog, Platform.StandardPaths.PicturesLocation)
    }

    function aboutToImportVideo() {
        toolBar.closeAllPop()
        openFileDialog(pickersNow().videoDialog, Platform.StandardPaths.MoviesLocation)
    }

    function aboutToImportAudio() {
        toolBar.closeAllPop()
        openFileDialog(pickersNow().audioDialog, Platform.StandardPaths.MusicLocation)
    }

    function aboutToImportThreeD() {
        toolBar.closeAllPop()
        openFileDialog(pickersNow().threeDDialog, Platform.StandardPaths.MoviesLocation)
    }

    function aboutToImportDoc() {
        if (!isFileImportAllowed())
            return
        toolBar.closeAllPop()
        openFileDialog(pickersNow().officeDialog, Platform.StandardPaths.DocumentsLocation)
    }

    function aboutToImportIwb() {
        if (!isFileImportAllowed())
            return
        MVLContext.checkDiskAvailableSpace(function(enough) {
            if (!enough) {
                console.warn("[FAIL] not enough free disk space to import pages")
                showLoadWarning(qsTr("File import failed. Check your device's storage space and try again."))
                return
            }
            toolBar.closeAllPop()
            const dialog = pickersNow().projectDialog
            dialog.nameFilters = toolBar.fileFlows.projectNameFilters(isImportingOffice)
            openFileDialog(dialog, Platform.StandardPaths.DocumentsLocation)
        })
    }

    function aboutToImportCamera() {
        toolBar.closeAllPop()
        setMode(MVLStyle.selectMode)
        const widgets = editor ? editor.interactiveViews : null
        if (widgets && typeof widgets.openCamera === "function")
            widgets.openCamera()
    }

    // File dialogs start in the folder chosen last, else in the given standard folder.
    function openFileDialog(dialog, location) {
        dialog.folder = Mirvale.lastFolder.toString() !== "" ? Mirvale.lastFolder
                                                             : Platform.StandardPaths.writableLocation(location)
        dialog.open()
    }

    function rememberFolder(file) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
    }

    readonly property bool isImportingOffice: MVLContext.envDeviceChoice("importing.office", false) === true
                                              || MVLContext.envDeviceChoice("importing.office", false) === "true"

    // ---- dialogs, pickers and probes ----

    // The insert pop's libraries.
    Connections {
        target: _flows.toolBar ? _flows.toolBar.insertPop : null
        ignoreUnknownSignals: true

        function onAboutToOpenTemplateFiles() {
            _flows.openTemplateFiles()
        }

        function onAboutToOpenIllustrationLibrary() {
            _flows.openIllustrationLibrary()
        }

        function onAboutToOpenThreeDModel() {
            _flows.openThreeDLibrary()
        }
    }

    MVLFileImportView {
        id: _importView

        objectName: "importView"
        onAboutToSelect: (selections, autoFit, folderName) => _flows.aboutToSelect(selections, autoFit, folderName)
        onAboutToCancel: {
            _flows.preloadType = ""
            _flows.discardPageSource()
        }
    }

    Component {
        id: _pageLoader

        MVLSceneLoader {
            module: _flows.registry()
            viewport: Qt.size(1920, 1080)
            canvasSize: _flows.editor && _flows.editor.canvas
                        ? Qt.size(_flows.editor.canvas.width, _flows.editor.canvas.height) : Qt.size(1920, 1080)
        }
    }

    Component {
        id: _hiddenCanvas

        MVLCanvasView {
            visible: false
            module: _flows.registry()
        }
    }

    // Opens a media file without showing or playing it, and says once whether it could be
    // loaded; a file that never settles counts as unreadable.
    Component {
        id: _mediaProbe

        Item {
            id: _probe

            property url source
            property bool isSettled: false

            signal settled(bool loaded)

            function finish(loaded) {
                if (isSettled)
                    return
                isSettled = true
                _player.stop()
                settled(loaded)
            }

            visible: false

            MediaPlayer {
                id: _player

                source: _probe.source
                onMediaStatusChanged: {
                    if (mediaStatus === MediaPlayer.LoadedMedia)
                        _probe.finish(true)
                    else if (mediaStatus === MediaPlayer.InvalidMedia)
                        _probe.finish(false)
                }
                onErrorOccurred: _probe.finish(false)
            }

            Timer {
                interval: 15000
                running: true
                onTriggered: _probe.finish(false)
            }
        }
    }
}
