import QtQuick
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Models

// The toolbar's file flows: opening a document as the current scene, saving the scene as a
// ".mirvale" or ".iwb" file, saving chosen pages to a file, and the questions and warnings on
// the way. The toolbar makes one and forwards its functions to it.
//
// Long reads and writes show the busy view with the loader's progress. A save hands control
// back to its caller (the callback) only when the file was written, or written without its 3D
// models in the own format, so that a command waiting for the save never replaces a board whose
// save failed or was cancelled.
Item {
    id: _flows

    objectName: "toolBarFileFlows"

    // The toolbar hosting these flows: its editor and scene loader.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null
    readonly property var sceneLoader: toolBar && toolBar.sceneLoader ? toolBar.sceneLoader
                                                                      : (editor ? editor.sceneLoader : null)
    readonly property var canvas: editor ? editor.canvas : null

    // The file dialogs and the IWB question are made when first needed (pickersNow(),
    // formatQuestionNow()); null until then.
    readonly property QtObject saveDialog: _pickers ? _pickers.saveDialog : null
    readonly property QtObject openDialog: _pickers ? _pickers.openDialog : null
    readonly property QtObject formatQuestion: _formatQuestion
    property Item _pickers: null
    property QtObject _formatQuestion: null
    // The save waiting for a file name: { saveType, type, callback }; null when none waits.
    property var pendingSave: null
    // Stands for the latest read started by loadScene(), so that an earlier one shows nothing.
    property var _reading: null
    // The toolbar's shared dialogs say what these flows have to say: a read's problems (also a
    // copy that may be damaged), the 3D models an own-format file cannot keep, a failed save.
    readonly property var dialogs: toolBar ? toolBar.dialogs : null
    readonly property QtObject loadFileWarning: dialogs ? dialogs.loadWarningDialog : null
    readonly property QtObject threeDWarning: dialogs ? dialogs.threeDWarningDialog : null
    readonly property QtObject saveFileWarning: dialogs ? dialogs.saveFileWarningDialog : null

    readonly property string damagedFileText: qsTr("Some objects in the file may be lost or damaged, Please save as new file")
    readonly property string damagedCopyText: qsTr("Some objects in the file may be lost or damaged.")
    readonly property string noSpaceText: qsTr("There is not enough space to save the file. The saved file is unchanged.")
    readonly property string readErrorText: qsTr("File read error ! Select another file.")
    readonly property string unsupportedItemsText: qsTr("Unsupported item(s) are found and unable to display in the whiteboard.")
    readonly property string outOfDateText: qsTr("The current version is out of date for the latest Mirvale file format. Please upgrade to the latest version to improve compatibility.")
    readonly property string newFileName: "Mirvale6 WB"

    // The name filters of the dialogs that open a project: only formats the scene loader reads,
    // so a format joins the dialogs once its reader is part of the program; PowerPoint only
    // where the device imports office files.
    function projectNameFilters(withOffice) {
        const loader = sceneLoader
        const reads = suffix => !!loader && loader.canRead("file." + suffix)
        const foreign = [
            { suffix: "notebook", text: qsTr("SMART Notebook files") + " (*.notebook)" },
            { suffix: "flipchart", text: qsTr("Flipchart files") + " (*.flipchart)" }
        ].filter(format => reads(format.suffix))
        const patterns = ["*.iwb", "*.mirvale"].concat(foreign.map(format => "*." + format.suffix))
        const filters = [qsTr("All supported files") + " (" + patterns.join(" ") + ")",
                         qsTr("Mirvale files") + " (*.iwb *.mirvale content.xml main.xml)"]
                        .concat(foreign.map(format => format.text))
        if (withOffice && reads("ppt") && reads("pptx"))
            filters.push(qsTr("Power point files") + " (*.ppt *.pptx)")
        return filters
    }

    // The save and open dialogs, made now when they do not exist yet.
    function pickersNow() {
        if (!_pickers)
            _pickers = _make("MVLToolBarFilePickers.qml")
        return _pickers
    }

    // The question on saving over an IWB file, made now when it does not exist yet.
    function formatQuestionNow() {
        if (!_formatQuestion)
            _formatQuestion = _make("MVLToolBarFormatQuestion.qml")
        return _formatQuestion
    }

    function _make(file) {
        const component = Qt.createComponent(Qt.resolvedUrl(file))
        const made = component.status === Component.Ready ? component.createObject(_flows, { flows: _flows }) : null
        if (!made)
            console.warn("[FAIL] MVLToolBarFileFlows:", component.errorString())
        return made
    }

    function finishEditing() {
        if (editor && editor.finishEditing)
            editor.finishEditing()
    }

    function openSaveWarning(callback, notCancelable) {
        toolBar.menuBar.openSaveWarning(callback, notCancelable)
    }

    // ---- opening ----

    // Ends editing and asks for the document to open; the chosen one replaces the scene.
    function openScene() {
        finishEditing()
        const dialog = pickersNow().openDialog
        dialog.folder = startFolder()
        dialog.nameFilters = projectNameFilters(MVLContext.envDeviceChoice("importing.office", false) === true)
        dialog.open()
    }

    // The open dialog's answer: a new board, then the chosen document read into it.
    function openChosen(file) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        if (editor && editor.resetScene)
            editor.resetScene()
        loadScene(file)
        MVLDataCollection.fire(MVLDataCollection.A_OPENFILE, MVLDataCollection.OPENFILE,
                               MVLContext.urlFileSuffix(file))
    }

    // File dialogs start in the folder chosen last, else in the documents folder.
    function startFolder() {
        return Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
    }

    // Reads file as the current scene. The canvas keeps showing the old scene while the file is
    // read, shows nothing while a warning about the read is up, and the new scene once the user
    // has seen it; callback(ok) runs then, and the select mode is chosen. A document whose first
    // page is read before the rest shows that page at once: the busy view then only keeps input
    // away and shows the progress until every page is in.
    function loadScene(file, callback) {
        finishEditing()
        const loader = sceneLoader
        if (!loader) {
            console.warn("[FAIL] MVLToolBar.loadScene: no scene loader")
            return
        }
        openBusy(function() { return loader.loadProgress })
        pinCanvas(loader.scene)
        const reading = {}
        _flows._reading = reading
        let opened = false
        const onOpened = function() {
            if (_flows._reading !== reading) {
                loader.loadOpened.disconnect(onOpened)
                return
            }
            opened = true
            rebindCanvas()
            MVLBusyView.reveal()
        }
        loader.loadOpened.connect(onOpened)
        MVLContext.startAccessingSecurityScopedResource(file)
        loader.load(file, function(ok, url, warnings, errors) {
            loader.loadOpened.disconnect(onOpened)
            MVLContext.stopAccessingSecurityScopedResource(file)
            warnings = warnings || []
            errors = errors || []
            // A document on show already stays when nothing needs telling.
            if (!opened || !ok || warnings.length > 0 || errors.length > 0)
                pinCanvas(null)
            MVLBusyView.resume(function() { _flows.reportLoad(ok, warnings, errors, callback) })
        })
    }

    // Tells the user how a read went, then shows the loader's scene and runs callback.
    function reportLoad(ok, warnings, errors, callback) {
        const done = function() {
            rebindCanvas()
            if (typeof callback === "function")
                callback(ok)
            if (editor)
                editor.mode = MVLStyle.selectMode
        }
        if (errors.length > 0) {
            const outOfDate = String(errors[0]).indexOf("update Mirvale") >= 0
            showLoadFileWarning(outOfDate ? outOfDateText : String(errors[0]), function() {
                if (outOfDate && MVLContext.envDeviceChoice("appupdate.server", true) && Mirvale.appUpdate)
                    Mirvale.appUpdate.checkUpdate(true)
                done()
            })
        } else if (!ok || warnings.length > 0) {
            showLoadFileWarning(ok ? unsupportedItemsText : readErrorText, done)
        } else {
            done()
        }
    }

    // The canvas stops following the loader and shows scene (none when null).
    function pinCanvas(scene) {
        if (canvas)
            canvas.sceneModel = scene
    }

    // The canvas follows the loader's scene again.
    function rebindCanvas() {
        const loader = sceneLoader
        if (canvas && loader)
            canvas.sceneModel = Qt.binding(function() { return loader.scene })
    }

    // ---- saving ----

    // Saves the current scene: "save" writes to the scene's own file and makes the written file
    // its source, "saveAs" always asks for a file and leaves the source alone; type is "mirvale"
    // or "iwb", the file's suffix. callback() runs once the save succeeded (or only lost the 3D
    // models of an own-format file).
    function saveScene(saveType, type, callback) {
        finishEditing()
        saveType = saveType || "save"
        type = String(type || "mirvale").toLowerCase()
        const scene = sceneLoader ? sceneLoader.scene : null
        if (!scene) {
            console.warn("[FAIL] MVLToolBar.saveScene: no scene to save")
            return
        }
        const pending = { saveType: saveType, type: type, callback: callback || null }
        const source = scene.sourceUrl
        if (saveType === "saveAs" || source.toString() === "") {
            // An IWB file leaves some kinds of items out: a board holding any is asked first.
            if (type === "iwb" && sceneLoader.iwbLeftOutKinds(scene).length > 0) {
                pending.askName = true
                formatQuestionNow().ask(pending)
            } else {
                askFileName(pending, scene)
            }
        } else if (MVLContext.urlFileSuffix(source).toLowerCase() === "iwb") {
            formatQuestionNow().ask(pending)
        } else {
            completeSave(source, saveType, type, callback)
        }
    }

    // The save dialog's filter for a document of `type` ("mirvale" or "iwb").
    function saveFilterFor(type) {
        return type === "iwb" ? qsTr("IWB files") + " (*.iwb)" : qsTr("Mirvale files") + " (*.mirvale)"
    }

    // Opens the save dialog for pending, offering its format and proposing the scene's file name
    // (or a new board's).
    function askFileName(pending, scene) {
        const dialog = pickersNow().saveDialog
        pendingSave = pending
        dialog.nameFilters = [saveFilterFor(pending.type)]
        dialog.defaultSuffix = pending.type
        dialog.folder = startFolder()
        const name = scene.sourceUrl.toString() === "" ? newFileName
                                                       : MVLContext.urlFileName(scene.sourceUrl, false)
        dialog.openProposing(MVLContext.urlFolderResolved(dialog.folder, name))
    }

    // The name asked for a save was chosen: the waiting save goes there.
    function saveTo(file) {
        const pending = pendingSave
        pendingSave = null
        if (!pending)
            return
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        completeSave(file, pending.saveType, pending.type, pending.callback)
    }

    // A save was called off (its dialog or the format question): a room waiting for the board
    // to be saved before it is hosted is not opened.
    function saveCancelled() {
        const cloud = Mirvale.cloud
        if (cloud && cloud.mode === 3 && typeof cloud.closeRoom === "function")
            cloud.closeRoom()
    }

    // url with ".type" appended unless it already ends so (in any case).
    function withSuffix(url, type) {
        const text = url.toString()
        return text.toLowerCase().endsWith("." + type) ? text : text + "." + type
    }

    // Writes the scene to url. A "save" makes the file the scene's source at once, and takes
    // the previous source back when the write fails, so the scene never claims a file that does
    // not hold it.
    function completeSave(url, saveType, type, callback) {
        const pending = { saveType: saveType || "save", type: String(type || "mirvale").toLowerCase(),
                          callback: callback || null }
        const loader = sceneLoader
        const scene = loader.scene
        const target = withSuffix(url, pending.type)
        const previous = scene.sourceUrl
        if (pending.saveType === "save")
            scene.sourceUrl = target
        openBusy(function() { return loader.saveProgress })
        loader.save(target, function(ok, savedUrl, warnings, errors) {
            warnings = warnings || []
            errors = errors || []
            const failed = !ok || errors.length > 0
            if (failed && pending.saveType === "save" && scene && scene.sourceUrl.toString() === target)
                scene.sourceUrl = previous
            MVLBusyView.resume(function() { _flows.reportSave(failed, warnings, errors, target, pending) })
        })
    }

    // Tells the user how a save went and continues the caller's chain when it may.
    function reportSave(failed, warnings, errors, target, pending) {
        const hasWarnings = warnings.length > 0 && pending.type !== "iwb"
        const is3D = warnings.join("\n").indexOf("TypeThreeD") >= 0
        if (!failed && !hasWarnings) {
            if (pending.callback)
                pending.callback()
            return
        }
        // A full disk damaged nothing: the writer left the old file as it was.
        const noSpace = errors.some(function(error) { return String(error).indexOf("not enough space to save") === 0 })
        if (noSpace) {
            showLoadFileWarning(noSpaceText, null)
        } else if (failed || !is3D) {
            if (pending.saveType === "save")
                dialogs.openSaveFileWarning(damagedFileText, function() { _flows.saveAsNewFile(target) })
            else
                showLoadFileWarning(damagedCopyText, null)
        } else if (pending.type === "mirvale") {
            // Only a notice: the rest of the board was written, so the caller goes on at once.
            dialogs.openThreeDWarning(null)
            if (pending.callback)
                pending.callback()
        }
    }

    // "Save as new file" after a damaged save: asks for a new own-format file, proposing the
    // attempted file's name with "_corrupt"; the scene keeps its source.
    function saveAsNewFile(failedUrl) {
        const scene = sceneLoader ? sceneLoader.scene : null
        if (!scene)
            return
        const kept = scene.sourceUrl
        const base = failedUrl && failedUrl.toString() !== "" ? failedUrl : kept
        const name = base.toString() === "" ? newFileName : MVLContext.urlFileName(base, false)
        scene.sourceUrl = MVLContext.urlResolved(base.toString() === "" ? MVLContext.tempFolder : base,
                                                 name + "_corrupt.mirvale")
        saveScene("saveAs", "mirvale")
        scene.sourceUrl = kept
    }

    // ---- pages ----

    // Writes copies of pageModels as one document at fileUrl through a loader of its own;
    // callback(ok) always runs once the file is written or the write failed.
    function savePagesToUrl(pageModels, fileUrl, callback) {
        finishEditing()
        const module = Mirvale.module ? Mirvale.module : (editor ? editor.module : null)
        const size = canvas && canvas.width > 0 && canvas.height > 0
                   ? Qt.size(canvas.width, canvas.height)
                   : (sceneLoader && sceneLoader.scene ? sceneLoader.scene.viewport : Qt.size(1920, 1080))
        const scratch = _scratchLoader.createObject(_flows, { module: module, viewport: size })
        const scene = scratch ? scratch.scene : null
        if (!scene) {
            console.warn("[FAIL] MVLToolBar.savePagesToUrl: no scene to copy the pages into")
            if (scratch)
                scratch.destroy()
            if (typeof callback === "function")
                callback(false)
            return
        }
        for (let i = 0; pageModels && i < pageModels.length; ++i)
            scene.pages.append(pageModels[i].clone(scene))
        scratch.save(fileUrl, function(ok, url, warnings, errors) {
            const damaged = !ok || (errors && errors.length > 0) || (warnings && warnings.length > 0)
            if (damaged)
                showLoadFileWarning(damagedCopyText, null)
            scene.pages.clear()
            scratch.destroy()
            if (typeof callback === "function")
                callback(ok && !damaged)
        })
    }

    // ---- busy view and warnings ----

    // The busy view with a bar following progress(), a share from 0 to 1.
    function openBusy(progress) {
        MVLBusyView.open(MVLBusyView.Style.Normal)
        MVLBusyView.progress = Qt.binding(progress)
    }

    // The load-file warning; its OK runs callback once.
    function showLoadFileWarning(message, callback) {
        dialogs.openLoadWarning(message, callback)
    }

    Component {
        id: _scratchLoader

        MVLSceneLoader {}
    }
}
