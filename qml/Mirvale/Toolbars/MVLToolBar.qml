import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Mirvale

// The main toolbar. For now it holds the file flows the editor forwards to (open, load, save)
// and the menu with the save question; the drawing tools' buttons come later.
Item {
    id: _toolBar

    // The editor: its canvas, scene loader, command stack and finishEditing().
    property var editor: null
    readonly property alias menuBar: _menu
    readonly property bool isBarOpened: _menu.visible || _menu.exportPop.opened
    property Item mainBarSelectBtn: null
    property Item thumbnailView: null
    // Set by item views that could not load their content.
    property bool hasImportError: false

    // Reported for a failed save, kept for the user to save elsewhere.
    readonly property string damagedFileText: qsTr("Some objects in the file may be lost or damaged, Please save as new file")

    function finishEditing() {
        if (editor && editor.finishEditing)
            editor.finishEditing()
    }

    function openSaveWarning(callback, notCancelable) {
        _menu.openSaveWarning(callback, notCancelable)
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
            _saveDialog.selectedFile = _saveDialog.proposal(scene)
            _saveDialog.open()
            return
        }
        completeSave(scene.sourceUrl, saveType, type, callback)
    }

    // Writes the scene to url (given the type's suffix when it lacks it).
    function completeSave(url, saveType, type, callback) {
        var loader = editor.sceneLoader
        var scene = loader.scene
        var target = url.toString()
        if (!target.endsWith("." + type))
            target += "." + type
        loader.save(target, function(ok, savedUrl, warnings, errors) {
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
        _openDialog.open()
    }

    // Loads url as the current scene, then runs callback; a load with problems says so.
    function loadScene(url, callback) {
        finishEditing()
        editor.sceneLoader.load(url, function(ok, loadedUrl, warnings, errors) {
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
        console.warn("[SKIP] MVLToolBar.savePagesToUrl: not built yet")
        if (callback)
            callback(false)
        return false
    }

    function insertImages(files, templateList, dropPosition) {
        console.warn("[SKIP] MVLToolBar.insertImages: not built yet")
        return false
    }

    function openMediaWarning(message) {
        showLoadWarning(message)
    }

    function showLoadWarning(message) {
        _warning.text = message
        _warning.open()
    }

    function openCloudFailDialog(message) {
        showLoadWarning(message || qsTr("Unable to use Cloud Whiteboard. Please check the Internet connection again."))
    }

    function handleBecomeHost() {
        console.warn("[SKIP] MVLToolBar.handleBecomeHost: not built yet")
        return false
    }

    function handleBecomeHostFailed() {
        console.warn("[SKIP] MVLToolBar.handleBecomeHostFailed: not built yet")
        return false
    }

    function closeAllPop() {
        _menu.closeSubPops()
        _menu.visible = false
    }

    MVLMenuToolBar {
        id: _menu

        editor: _toolBar.editor
    }

    FileDialog {
        id: _saveDialog

        // The save waiting for a name: { saveType, type, callback }.
        property var pending: null

        function proposal(scene) {
            var name = scene.sourceUrl.toString() === "" ? "Mirvale6 WB"
                                                         : MVLContext.urlFileName(scene.sourceUrl, false)
            return MVLContext.urlFolderResolved(currentFolder, name)
        }

        title: qsTr("Save")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Mirvale files (*.mirvale)"), qsTr("IWB files (*.iwb)")]
        onAccepted: {
            var save = pending
            pending = null
            if (save)
                _toolBar.completeSave(selectedFile, save.saveType, save.type, save.callback)
        }
        onRejected: pending = null
    }

    FileDialog {
        id: _openDialog

        title: qsTr("Open")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Whiteboard files (*.mirvale *.iwb)")]
        onAccepted: {
            if (_toolBar.editor.resetScene)
                _toolBar.editor.resetScene()
            _toolBar.loadScene(selectedFile)
        }
    }

    Dialog {
        id: _warning

        property alias text: _warningText.text

        modal: true
        anchors.centerIn: Overlay.overlay
        standardButtons: Dialog.Ok

        Label {
            id: _warningText
        }
    }
}
