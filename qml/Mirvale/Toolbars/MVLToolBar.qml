import QtQuick
import QtQuick.Controls
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The main toolbar. For now it holds the file flows the editor forwards to (open, load, save)
// and the menu with the save question; the drawing tools' buttons come later.
Item {
    id: _toolBar

    // The editor: its canvas, scene loader, command stack and finishEditing().
    property var editor: null
    readonly property alias menuBar: _menu
    readonly property alias saveDialog: _saveDialog
    // The save waiting for a file name: { saveType, type, callback }; null when none waits.
    readonly property var pendingSave: _saveDialog.pending
    readonly property alias warningDialog: _warning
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
        _menu.close()
    }

    // The menu button: opening the menu closes every other pop first.
    function toggleMenu() {
        if (_menu.visible) {
            _menu.close()
            return
        }
        closeAllPop()
        MVLDataCollection.fire(MVLDataCollection.A_MENU, MVLDataCollection.MENU)
        _menu.open()
    }

    readonly property real _unit: MVLStyle.uiScaleFactor

    MVLButton {
        id: _menuButton

        objectName: "menuButton"
        x: 24 * _toolBar._unit
        y: _toolBar.height - height - 24 * _toolBar._unit
        width: 60 * _toolBar._unit
        height: width
        radius: width / 2
        color: pressed ? MVLStyle.buttonDefaultColor : "white"
        border.color: "#14000000"
        tipText: qsTr("Menu")
        onClicked: _toolBar.toggleMenu()

        Text {
            anchors.centerIn: parent
            text: "\u2630"
            font.pixelSize: 28 * _toolBar._unit
            color: MVLStyle.lineWidthColor
        }

        // An update is offered.
        Rectangle {
            width: 12 * _toolBar._unit
            height: width
            radius: width / 2
            anchors.right: parent.right
            anchors.top: parent.top
            color: "#e74646"
            border.color: "white"
            border.width: 2 * _toolBar._unit
            visible: !_menu.visible && !!Mirvale.appUpdate && Mirvale.appUpdate.needUpdate()
        }
    }

    MVLMenuToolBar {
        id: _menu

        editor: _toolBar.editor
        x: _menuButton.x
        y: _menuButton.y - height - 12 * _toolBar._unit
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
        onAccepted: _toolBar.saveTo(file)
        onRejected: pending = null
    }

    MVLFileDialog {
        id: _openDialog

        title: qsTr("Open")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Whiteboard files (*.mirvale *.iwb)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            if (_toolBar.editor.resetScene)
                _toolBar.editor.resetScene()
            _toolBar.loadScene(file)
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
