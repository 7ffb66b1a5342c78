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
    readonly property bool isBarOpened: _menu.visible || _menu.exportPop.opened || _penPop.visible
                                        || _eraserPop.visible || _insertPop.visible
                                        || _toolsPop.visible
    // The select button's place: the item the editor gives the keyboard focus to when an
    // editor closes, so that no text field keeps the keys.
    readonly property alias mainBarSelectBtn: _selectButton
    // The thumbnail strip the page indicator opens.
    property Item thumbnailView: _thumbView
    // The room member list the toolbar's pops close; the editor's.
    readonly property Item memberListView: editor && editor.memberListView ? editor.memberListView : null
    // Images of the running image batches that are still being prepared.
    property int insertImageCount: 0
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
        console.info("[SKIP] MVLToolBar.savePagesToUrl: not built yet")
        if (callback)
            callback(false)
        return false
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
        insertImageCount += list.length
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
                } else {
                    loadImage(batch, compressed, name)
                }
                imageDone(batch)
            })
            return
        }
        MVLContext.urlFileClone(file, function(copy) {
            if (!copy || copy.toString() === "") {
                console.warn("Insert image failed, since file copied failed.")
                showLoadWarning(qsTr("File read error ! Select another file."))
            } else if (MVLContext.urlFileSuffix(file).toLowerCase() === "gif" && imageSizeLimit() > 0
                       && MVLContext.urlFileSize(file) > imageSizeLimit()) {
                batch.oversized.push(name)
                fireImportFailure("filesize", MVLContext.urlFileSize(file))
            } else {
                loadImage(batch, file, name)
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

    // Loads one prepared image and hands it on; an image that cannot be read is reported with
    // its batch.
    function loadImage(batch, url, name) {
        if (!url || url.toString() === "")
            return
        _imageProbe.source = url
        const readable = _imageProbe.status === Image.Ready
        _imageProbe.source = ""
        if (!readable) {
            batch.failed.push(name)
            fireImportFailure("readerror")
            return
        }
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
        --insertImageCount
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

    function openMediaWarning(message) {
        showLoadWarning(message || qsTr("The file is unsupported by the device!\nCannot play the media."))
    }

    function showLoadWarning(message) {
        _warning.text = message
        _warning.open()
    }

    function openCloudFailDialog(message) {
        showLoadWarning(message || qsTr("Unable to use Cloud Whiteboard. Please check the Internet connection again."))
    }

    function handleBecomeHost() {
        console.info("[SKIP] MVLToolBar.handleBecomeHost: not built yet")
        return false
    }

    function handleBecomeHostFailed() {
        console.info("[SKIP] MVLToolBar.handleBecomeHostFailed: not built yet")
        return false
    }

    // Closes the menu, the member list, and the thumbnail strip and page navigator unless they
    // are busy (a drag in them is under way).
    function closeAllPop() {
        closeToolPops()
        _penPop.close()
        _menu.close()
        if (memberListView)
            memberListView.visible = false
        if (thumbnailView && !thumbnailView.isBusy && typeof thumbnailView.close === "function")
            thumbnailView.close()
        const navigator = editor ? editor.navigatorView : null
        if (navigator && !navigator.isBusy && typeof navigator.close === "function")
            navigator.close()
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

    // Quitting asks a recording screen recorder to stop first (it may veto).
    Connections {
        target: Mirvale

        function onAboutToQuit() {
            const widgets = _toolBar.editor ? _toolBar.editor.interactiveViews || _toolBar.editor.widgetView : null
            const recorder = widgets ? widgets.screenRecorder : null
            if (recorder && recorder.isRecording)
                recorder.quit()
        }
    }

    // Reads an image to see whether it can be inserted; decoded small, it is never shown.
    Image {
        id: _imageProbe

        visible: false
        asynchronous: false
        cache: false
        sourceSize: Qt.size(64, 64)
    }

    // ---- pen pop ----
    // The pen pop above the Pen button: its choices go to the editor, which hands colour and
    // width to the canvas for new strokes. The Pen button sets the pop's pen type as the mode
    // and toggles the pop.
    readonly property alias penPop: _penPop

    function togglePenPop() {
        if (editor)
            editor.mode = _penPop.currentPenMode
        if (_penPop.visible && _penPop.isOpen) {
            _penPop.close()
            return
        }
        closeAllPop()
        _penPop.open()
        _penPop.colorPanel.switchToSelectColorTab(MVLStyle.toNormalColor(_penPop.colorPanel.currentSelectColor))
    }

    MVLPenPop {
        id: _penPop

        objectName: "penPop"
        editor: _toolBar.editor
        z: 5
        startX: (_toolBar.width - width) / 2
        endX: startX
        startY: -height / 2
        endY: -height - 24 * _toolBar._unit
        onSelectedPenColorChanged: (color) => {
            if (_toolBar.editor)
                _toolBar.editor.lineColor = color
        }
        onLineWidthChanged: (index) => {
            if (_toolBar.editor)
                _toolBar.editor.lineWidth = MVLStyle.widthArray[index]
        }
        onPenModeChanged: (mode) => {
            if (!_toolBar.editor)
                return
            _toolBar.editor.mode = mode
            _toolBar.editor.lastPenMode = mode
        }
    }
    // ---- end of pen pop ----

    Item {
        id: _selectButton

        objectName: "mainBarSelectBtn"
    }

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

    // The page strip, above the bar at its right end; closed until the page indicator opens it.
    MVLThumbView {
        id: _thumbView
        editor: _toolBar.editor
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: 16 * MVLStyle.uiScaleFactor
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

    // ---- tool pops ----
    // The eraser, insert and toolbox pops, above the bar's middle until the tool buttons that
    // open them are part of the bar.
    readonly property alias eraserPop: _eraserPop
    readonly property alias insertPop: _insertPop
    readonly property alias toolsPop: _toolsPop

    function closeToolPops() {
        _eraserPop.close()
        _insertPop.close()
        _toolsPop.close()
    }

    // Opens one tool pop (closing the others), or closes it when it is open.
    function toggleToolPop(pop) {
        if (pop.isOpen) {
            pop.close()
            return
        }
        closeAllPop()
        pop.open()
    }

    MVLToolEraserPop {
        id: _eraserPop
        objectName: "toolEraserPop"
        editor: _toolBar.editor
        height: 96 * _toolBar._unit
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
        onAboutToClose: close()
    }

    MVLToolInsertPop {
        id: _insertPop
        objectName: "toolInsertPop"
        editor: _toolBar.editor
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
    }

    MVLToolToolsPop {
        id: _toolsPop
        objectName: "toolToolsPop"
        editor: _toolBar.editor
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
        onAboutToClose: close()
    }
    // ---- end of tool pops ----
}
