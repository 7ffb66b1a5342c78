import QtQuick
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The toolbar's file flows: opening, loading and saving whiteboard files, and the save
// question asked before the scene is replaced. The toolbar makes one and forwards to it.
Item {
    id: _flows

    // The toolbar hosting these flows: its editor, menu and warning dialog.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null
    readonly property alias saveDialog: _saveDialog
    readonly property alias openDialog: _openDialog

    // Reported for a failed save, kept for the user to save elsewhere.
    readonly property string damagedFileText: qsTr("Some objects in the file may be lost or damaged, Please save as new file")

    function finishEditing() {
        if (editor && editor.finishEditing)
            editor.finishEditing()
    }

    function showLoadWarning(message) {
        toolBar.showLoadWarning(message)
    }

    function openSaveWarning(callback, notCancelable) {
        toolBar.menuBar.openSaveWarning(callback, notCancelable)
    }

    // Saves the current scene ("save" under its own file, "saveAs" always asking for a name;
    // the type is the file suffix, "mirvale" by default) and runs callback(true) only once the
    // save succeeded. A scene without a file asks for a name first.
    function saveScene(saveType, type, callback) {
        finishEditing()
        saveType = saveType || "save"
        type = type || "mirvale"
        var scene = editor && editor.sceneLoader ? editor.sceneLoader.scene : null
        if (!scene) {
            console.warn("[FAIL] MVLToolBar.saveScene: no scene to save")
            return
        }
        if (saveType === "saveAs" || scene.sourceUrl.toString() === "") {
            _saveDialog.pending = { saveType: saveType, type: type, callback: callback || null }
            _saveDialog.folder = startFolder()
            _saveDialog.currentFile = _saveDialog.proposal(scene)
            _saveDialog.open()
            return
        }
        completeSave(scene.sourceUrl, saveType, type, callback)
    }

    // The name asked for a save was chosen: the waiting save goes there.
    function saveTo(file) {
        const save = _saveDialog.pending
        _saveDialog.pending = null
        if (!save)
            return
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        completeSave(file, save.saveType, save.type, save.callback)
    }

    // Writes the scene to url (given the type's suffix when it lacks it).
    function completeSave(url, saveType, type, callback) {
        var loader = editor.sceneLoader
        var scene = loader.scene
        var target = url.toString()
        if (!target.endsWith("." + type))
            target += "." + type
        loader.save(target, function(ok, savedUrl, warnings, errors) {
            // A successful save hands over no error list.
            warnings = warnings || []
            errors = errors || []
            var hasErrors = errors.length > 0
            var hasWarnings = warnings.length > 0 && type !== "iwb"
            var is3D = warnings.join(" ").indexOf("TypeThreeD") >= 0
            if (ok && !hasErrors && !hasWarnings) {
                if (callback)
                    callback(true)
                return
            }
            if (hasErrors || (hasWarnings && !is3D) || !ok) {
                showLoadWarning(saveType === "save" ? damagedFileText
                                                    : qsTr("Some objects in the file may be lost or damaged."))
            } else if (is3D && type === "mirvale") {
                showLoadWarning(qsTr("Supported 3D images cannot be saved to Mirvale files."))
                if (callback)
                    callback(true)
            }
        })
        if (saveType === "save")
            scene.sourceUrl = target
    }

    // Opens the project dialog; the chosen file replaces the scene.
    function openScene() {
        finishEditing()
        _openDialog.folder = startFolder()
        _openDialog.open()
    }

    // File dialogs start in the folder chosen last, else in the documents folder.
    function startFolder() {
        return Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
    }

    // Loads url as the current scene, then runs callback; a load with problems says so.
    function loadScene(url, callback) {
        finishEditing()
        editor.sceneLoader.load(url, function(ok, loadedUrl, warnings, errors) {
            warnings = warnings || []
            errors = errors || []
            if (errors.length > 0)
                showLoadWarning(errors[0])
            else if (!ok)
                showLoadWarning(qsTr("File read error ! Select another file."))
            else if (warnings.length > 0)
                showLoadWarning(qsTr("Unsupported item(s) are found and unable to display in the whiteboard."))
            if (callback)
                callback(ok)
        })
    }

    function savePagesToUrl(pageModels, fileUrl, callback) {
        console.info("[SKIP] MVLToolBar.savePagesToUrl: not built yet")
        if (callback)
            callback(false)
        return false
    }

    MVLFileDialog {
        id: _saveDialog

        // The save waiting for a name: { saveType, type, callback }.
        property var pending: null

        function proposal(scene) {
            const name = scene.sourceUrl.toString() === "" ? "Mirvale6 WB"
                                                           : MVLContext.urlFileName(scene.sourceUrl, false)
            return MVLContext.urlFolderResolved(folder, name)
        }

        title: qsTr("Save")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("Mirvale files (*.mirvale)"), qsTr("IWB files (*.iwb)")]
        onAccepted: _flows.toolBar.saveTo(file)
        onRejected: pending = null
    }

    MVLFileDialog {
        id: _openDialog

        title: qsTr("Open")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Whiteboard files (*.mirvale *.iwb)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            if (_flows.editor.resetScene)
                _flows.editor.resetScene()
            _flows.toolBar.loadScene(file)
        }
    }
}
