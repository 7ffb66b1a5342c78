import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import Mirvale.InteractiveTools
import Mirvale.MemberListViews
import Mirvale.Models
import Mirvale.Multimedia
import Mirvale.SideToolbars
import Mirvale.Stationeries
import Mirvale.Toolbars
import Mirvale.Views

// The whiteboard editor: it owns the scene loader, the command stack and the canvas, creates the
// item editors, tools, toolbars, room overlays and widgets around them, and is the one place
// through which the rest of the QML edits the document. Every edit function ends the editing in
// progress, runs in one titled transaction of the scene (or a coordinator-aware try operation of
// the canvas) and commits, so that undo, redo and the room see each edit as one step.
Item {
    id: _editor

    // ---- state ----
    property int mode: MVLStyle.penMode
    property int lastPenMode: MVLStyle.penMode

    // The item-type registry that makes the scenes; the workspace hands in its own.
    property var module: Mirvale.module
    // The room view (the workspace's); tests may hand in another object with its face.
    property var cloud: Mirvale.cloud

    readonly property alias canvas: _canvas
    readonly property alias selection: _canvas.selection
    readonly property alias sceneLoader: _sceneLoader
    readonly property alias commandStack: _commands
    readonly property alias toolbar: _toolBar
    readonly property alias toolBar: _toolBar
    readonly property alias presentationToolbar: _presentationToolBar
    readonly property alias canUndo: _commands.canUndo
    readonly property alias canRedo: _commands.canRedo
    readonly property alias pageIndex: _canvas.pageIndex
    readonly property alias pageCount: _canvas.pageCount
    property alias fillColor: _canvas.fillColor
    property alias lineColor: _canvas.lineColor
    property alias lineWidth: _canvas.lineWidth
    property alias lineCap: _canvas.lineCap
    property alias lineJoin: _canvas.lineJoin
    property alias lineStartTip: _canvas.lineStartTip
    property alias lineEndTip: _canvas.lineEndTip
    property alias lineDashPattern: _canvas.lineDashPattern
    readonly property alias textEditor: _textEditor
    readonly property alias memoEditor: _memoEditor
    readonly property alias imageEditor: _imageEditor
    readonly property alias toolsView: _toolsView
    // The name the application singleton reads the recognizers' defaults through.
    readonly property alias tools: _toolsView
    readonly property alias interactiveViews: _widgetView
    readonly property alias widgetView: _widgetView
    readonly property Item cameraView: _widgetView.cameraView
    readonly property alias spotlight: _spotlight
    readonly property alias mediaVolumeController: _mediaVolume
    readonly property alias mediaRateController: _mediaRate
    property alias usingMyScript: _myScript.active
    readonly property alias myScriptTool: _myScript
    readonly property var sidebar: _controlMenu.tool
    readonly property alias controlMenu: _controlMenu
    readonly property alias urlInputPop: _urlInputPop
    readonly property alias navigatorView: _navigatorView
    readonly property alias memberListView: _memberListView
    readonly property alias hostRoomIdView: _hostRoomIdView
    readonly property alias googleLoginView: _googleLoginView
    readonly property alias splittedWhiteboard: _splittedWhiteboard
    readonly property alias browser: _browser
    readonly property alias transfer: _transfer
    property var availableCameras: []
    // The speech engine the text bar reads aloud with, with its `text`; null until it is made,
    // after the window's next frame or by ttsNow().
    readonly property QtObject tts: _speech.engine
    // The rectangle that marks where the scene's viewport lies on the canvas.
    readonly property alias defaultViewRect: _defaultViewRect
    // The masks of the room members' marks on the current page.
    readonly property alias userMarks: _userMarks

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isPortrait: height > width
    readonly property bool isPresentationMode: Mirvale.isPresentationMode
    readonly property string fileReadError: qsTr("File read error ! Select another file.")
    readonly property string uploadFailText: qsTr("Upload fail. Please try again.")

    // ---- room state, read through `cloud` ----
    readonly property int cloudMode: cloud ? cloud.mode : MVLCloud.ModeLocal
    readonly property bool isInRoom: cloudMode !== MVLCloud.ModeLocal
    readonly property bool isHosting: cloudMode === MVLCloud.ModeHost
    readonly property bool isRoomClient: cloudMode === MVLCloud.ModeClient
    readonly property bool isUserControlled: !isInRoom
                                             || (!cloud.isReadOnly && !cloud.isSuspended)
    readonly property bool isFollowingHost: isRoomClient && cloud.isReadOnly
                                            && cloud.isUsingScreenFollow

    // The navigation rule, one binding: the canvas pans and zooms unless the image editor or
    // the split whiteboard is open, a read-only client follows the host's screen, or the
    // spotlight covers the board. Closing any of them gives the rule back.
    readonly property bool isNavigationAllowed: !_imageEditor.isOpened
                                                && !_splittedWhiteboard.active
                                                && !isFollowingHost
                                                && !_spotlight.active

    // The speech engine, made now if it is not made yet: for callers that speak or set its text.
    function ttsNow() {
        return _speech.now()
    }

    // ---- editing in progress ----

    // Ends whatever is being edited; `saveChanges` false drops an edit in progress.
    function finishEditing(saveChanges = true, includingCanvas = true) {
        if (includingCanvas)
            _canvas.finishEditing(saveChanges)
        _imageEditor.close()
        if (saveChanges) {
            _textEditor.confirm()
            _memoEditor.confirm()
            _toolsView.confirm()
        } else {
            _textEditor.close()
            _memoEditor.close()
        }
        _mediaVolume.close()
        _mediaRate.close()
    }

    // Runs `action` with the command stack suspended: nothing it changes can be undone.
    function noTransaction(action) {
        _commands.suspend()
        try {
            action()
        } finally {
            _commands.resume()
        }
    }

    function undo() {
        finishEditing()
        _commands.undo()
    }

    function redo() {
        finishEditing()
        _commands.redo()
    }

    // ---- file flows of the main toolbar ----

    function openScene() {
        _toolBar.openScene()
    }

    function loadScene(url, callback) {
        _toolBar.loadScene(url, callback)
    }

    function saveScene(saveType, type, callback) {
        _toolBar.saveScene(saveType, type, callback)
    }

    function savePagesToUrl(pageModels, fileUrl, callback) {
        _toolBar.savePagesToUrl(pageModels, fileUrl, callback)
    }

    function insertImages(files, templateList, dropPosition) {
        finishEditing()
        _toolBar.insertImages(files, templateList, dropPosition)
    }

    function openSaveWarning(callback, notCancelable = false) {
        _toolBar.openSaveWarning(callback, notCancelable)
    }

    function openMediaWarning(message) {
        _toolBar.openMediaWarning(message || qsTr("The file is unsupported by the device!\nCannot play the media."))
    }

    function openCloudFailDialog(message) {
        _toolBar.openCloudFailDialog(message)
    }

    function handleBecomeHost() {
        _toolBar.handleBecomeHost()
    }

    function handleBecomeHostFailed() {
        _toolBar.handleBecomeHostFailed()
    }

    function uploadFile(url, mimeType, callback) {
        if (!cloud) {
            console.warn("[FAIL] MVLEditor.uploadFile: no cloud view")
            if (typeof callback === "function")
                callback(false)
            return
        }
        cloud.uploadFile(url, mimeType, callback)
    }

    // Whether the page navigator or a toolbar's thumbnail strip is open (or opening): a playing
    // video pauses for them.
    readonly property bool isPageNavigatorShown: _navigatorView.isOpen
                                                 || _isOpen(_toolBar.thumbnailView)
                                                 || _isOpen(_presentationToolBar.thumbnailView)

    function _isOpen(pop) {
        return !!pop && pop.isOpen === true
    }

    // Closes the page navigator and the thumbnail strips, as starting a video does.
    function hidePageNavigators() {
        for (const pop of [_navigatorView, _toolBar.thumbnailView, _presentationToolBar.thumbnailView]) {
            if (_isOpen(pop))
                pop.close()
        }
    }

    // A new, empty whiteboard; what was being edited is dropped.
    function resetScene(callback) {
        finishEditing(false)
        _navigatorView.close()
        mode = MVLStyle.penMode
        _sceneLoader.reset()
        if (isHosting && _canvas.coordinator)
            _canvas.coordinator.notifyResetRoom(_canvas.pageModel)
        if (typeof callback === "function")
            callback()
    }

    // ---- pages ----

    // Opens a titled transaction on the scene, or says why not (null).
    function _begin(title) {
        const scene = _canvas.sceneModel
        if (!scene) {
            console.warn("[FAIL] MVLEditor: no scene for", title)
            return null
        }
        return scene.createTransaction(title)
    }

    // A done step that shows `page` when the edit is committed and redone (the canvas's own
    // steps show the page that was current, so this one runs after them).
    function _showOnDone(transaction, page) {
        transaction.trackDone(_canvas, function () {
            const index = _canvas.indexOfPage(page)
            if (index >= 0)
                _canvas.pageIndex = index
        })
    }

    function insertPage(at) {
        finishEditing()
        const count = _canvas.pageCount
        if (at === undefined || at === null || at < 0 || at > count)
            at = count
        const current = _canvas.pageModel
        const props = current && at === _canvas.pageIndex + 1
            ? { backgroundColor: current.backgroundColor, backgroundStyle: current.backgroundStyle,
                backgroundImage: current.backgroundImage }
            : { backgroundColor: _canvas.defaultBackgroundColor,
                backgroundStyle: MVLPageModel.StyleNone, backgroundImage: "" }
        const transaction = _begin("Insert page")
        if (!transaction)
            return null
        const page = _canvas.insertPage(at, props)
        if (!page) {
            transaction.abandon()
            return null
        }
        _showOnDone(transaction, page)
        transaction.commit()
        return page
    }

    function selectPage(at) {
        if (at === _canvas.pageIndex || at < 0 || at >= _canvas.pageCount)
            return
        finishEditing()
        const transaction = _begin("Change page")
        if (!transaction)
            return
        _canvas.pageIndex = at
        transaction.commit()
    }

    function movePage(from, to) {
        if (from === to)
            return
        finishEditing()
        const transaction = _begin("Move page")
        if (!transaction)
            return
        const page = _canvas.pageModelAt(from)
        if (!_canvas.movePage(from, to)) {
            transaction.abandon()
            return
        }
        _showOnDone(transaction, page)
        transaction.commit()
    }

    function duplicatePage(from, to) {
        finishEditing()
        const source = _canvas.pageModelAt(from)
        if (!source)
            return
        _canvas.tryUpdatePage(source, "Duplicate page", function (transaction) {
            if (!transaction)
                return false
            const target = (to === undefined || to === null || to < 0) ? _canvas.pageCount : to
            if (!_canvas.duplicatePage(from, target))
                return false
            const copy = _canvas.pageModelAt(target)
            if (copy)
                _showOnDone(transaction, copy)
            return true
        })
    }

    function deletePage(idx) {
        finishEditing()
        const page = _canvas.pageModelAt(idx)
        if (!page)
            return
        _canvas.tryUpdatePage(page, "Delete page", function (transaction) {
            if (!transaction)
                return false
            return _canvas.deletePage(_canvas.indexOfPage(page))
        })
    }

    // ---- inserting items ----

    // `props` with the defaults filled in where the caller gave none.
    function _withDefaults(props, defaults) {
        const result = Object.assign({}, defaults)
        Object.assign(result, props || {})
        return result
    }

    // The point that centres a box of `size` in the current page's visible rectangle.
    function _centred(size) {
        const page = _canvas.pageModel
        const rect = page ? page.visibleRect : Qt.rect(0, 0, 1920, 1080)
        return { x: rect.x + (rect.width - size.width) / 2, y: rect.y + (rect.height - size.height) / 2 }
    }

    function _centredProps(size) {
        const at = _centred(size)
        return { width: size.width, height: size.height, x: at.x, y: at.y }
    }

    // Inserts one item through `insert` inside a transaction titled `title`; returns the model
    // and the committed command, or nulls when nothing was inserted.
    function _insertIn(title, insert) {
        const transaction = _begin(title)
        if (!transaction)
            return { model: null, command: null }
        const model = insert()
        if (!model) {
            transaction.abandon()
            return { model: null, command: null }
        }
        return { model: model, command: transaction.commit() }
    }

    function _setLoading(model, on) {
        const view = model ? _canvas.findItemView(model) : null
        if (view && view.isDownloading !== undefined)
            view.isDownloading = on
    }

    function insertText(text, props, deleteSelection = false) {
        finishEditing()
        text = text ?? ""
        const hints = _withDefaults(props, { "font.pixelSize": 36 })
        Object.assign(hints, {
            "font.family": MVLContext.defaultFont,
            hint_size_ratio: 0.1645,
            hint_select: true,
            isContentValid: text.length > 0
        })
        const done = _insertIn("Insert text", function () {
            if (deleteSelection && _canvas.hasSelection)
                _canvas.deleteSelectedItems()
            return _canvas.insertText(text, hints)
        })
        if (done.model && text.length === 0)
            _textEditor.openFor(done.model, done.command)
        return done.model
    }

    function insertMemo(text, props) {
        finishEditing()
        text = text ?? ""
        const size = Qt.size(MVLStyle.memoSize, MVLStyle.memoSize)
        const hints = _withDefaults(props, { "font.pixelSize": 36 })
        Object.assign(hints, {
            "font.family": MVLContext.defaultFont,
            hint_select: true,
            isContentValid: text.length > 0
        }, _centredProps(size))
        if (isHosting)
            hints.name = "Host"
        else if (isRoomClient && cloud)
            hints.name = cloud.clientName(cloud.memberId)
        const done = _insertIn("Insert memo", function () { return _canvas.insertMemo(text, hints) })
        if (done.model && text.length === 0)
            _memoEditor.openFor(done.model, done.command)
        return done.model
    }

    function insertVideo(url, title, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { hint_size_implicit: true, hint_select: true, title: title ?? "" })
        const done = _insertIn("Insert video", function () { return _canvas.insertVideo(url, hints) })
        _setLoading(done.model, true)
        return done.model
    }

    function insertAudio(url, title, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { hint_select: true, title: title ?? "" }, _centredProps(MVLStyle.audioSize))
        const done = _insertIn("Insert audio", function () { return _canvas.insertAudio(url, hints) })
        _setLoading(done.model, true)
        return done.model
    }

    // Inserts the picture at `url`, copies it scaled to the item into the application's folders
    // and points the item at the copy; in a room the copy is uploaded as well. A copy that fails
    // takes the insertion back (an item whose picture is not ours must not stay behind).
    function insertImage(url, props) {
        finishEditing()
        const inRoom = isInRoom
        if (inRoom)
            _canvas.tryDeselectAll()
        const hints = _withDefaults(props, {})
        Object.assign(hints, {
            hint_size_ratio_max: 0.8,
            hint_size_ratio_min: 0.03,
            hint_select: !inRoom,
            isContentValid: false
        })
        const done = _insertIn("Insert image", function () { return _canvas.insertImage(url, hints) })
        const model = done.model
        if (!model)
            return null
        _setLoading(model, true)
        const commandA = done.command
        MVLContext.imageFileClone(url, Qt.size(model.width, model.height), function (copy) {
            if (!_editor._inScene(model))
                return
            if (String(copy ?? "") === "") {
                console.warn("Insert image failed, since file copied failed.")
                _editor.openMediaWarning(_editor.fileReadError)
                _editor._takeBack(commandA, model)
                return
            }
            const transaction = _begin("after clone image")
            if (!transaction)
                return
            if (commandA)
                transaction.link(commandA)
            model.url = copy
            const view = _canvas.findItemView(model)
            if (view && view.url !== undefined)
                view.url = copy
            if (!_editor.isInRoom) {
                model.isContentValid = true
                _setLoading(model, false)
                transaction.commit()
                return
            }
            const commandB = transaction.commit()
            _uploadAndConfirm(model, copy, commandB, "after upload image", inRoom)
        })
        return model
    }

    // Whether `model` is still an item of the shown scene (not taken out, not deleted).
    function _inScene(model) {
        return !!model && !!_canvas.sceneModel && model.scene === _canvas.sceneModel && !!model.page
    }

    // Removes an insertion whose picture could not be copied: its command goes with its
    // effect; should the history have been cleared meanwhile (a save), the item still goes, so
    // that no item with a picture that is not ours stays behind.
    function _takeBack(command, model) {
        if (command)
            _commands.discard(command)
        if (_inScene(model))
            noTransaction(function () { _canvas.deleteItem(model) })
    }

    // Steps 5 and 6 of the image flows: upload the picture, then mark the item valid as one
    // try-upsert linked to `commandB`; a failure takes `commandB` back.
    function _uploadAndConfirm(model, fileUrl, commandB, title, selectAfter) {
        uploadFile(fileUrl, MVLContext.urlMimeType(fileUrl), function (ok) {
            const view = model ? _canvas.findItemView(model) : null
            if (!ok || !_editor.isInRoom || !view) {
                if (commandB)
                    _commands.discard(commandB)
                if (!ok)
                    _editor.openCloudFailDialog(_editor.uploadFailText)
                return
            }
            _canvas.tryUpsertItem(model, title, function (transaction) {
                _setLoading(model, false)
                if (!transaction) {
                    if (commandB)
                        _commands.discard(commandB)
                    return false
                }
                if (commandB)
                    transaction.link(commandB)
                model.isContentValid = true
                if (selectAfter && !_canvas.hasSelection)
                    _canvas.trySelectItems([model])
                return true
            })
        })
    }

    function insertThreeDModel(threeDFile, assets, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { hint_select: true }, _centredProps(MVLStyle.threeDModelSize))
        const done = _insertIn("Insert 3D Model", function () {
            return _canvas.insertThreeDModel(threeDFile, hints)
        })
        if (done.model) {
            done.model.assets = assets
            const view = _canvas.findItemView(done.model)
            if (view && view.linkCommand !== undefined)
                view.linkCommand = done.command
        }
        return done.model
    }

    function insertRevealer(props) {
        finishEditing()
        return _canvas.insertRevealer(_withDefaults(props, { hint_select: true }))
    }

    function insertTemplateImage(url, props) {
        finishEditing()
        const inRoom = isInRoom
        const hints = _withDefaults(props, {})
        Object.assign(hints, {
            hint_size_ratio_max: 1.0,
            hint_size_ratio_min: 0.03,
            hint_select: false,
            isContentValid: !inRoom,
            isLocked: true
        })
        const done = _insertIn("Insert template image", function () {
            return _canvas.insertImage(url, hints)
        })
        if (done.model && inRoom)
            _uploadAndConfirm(done.model, url, done.command, "after upload image", false)
        return done.model
    }

    function insertLine(props) {
        finishEditing()
        const page = _canvas.pageModel
        const rect = page ? page.visibleRect : Qt.rect(0, 0, 1920, 1080)
        const y = rect.y + rect.height / 2
        return _canvas.insertLine(Qt.point(rect.x + rect.width / 3, y),
                                  Qt.point(rect.x + rect.width * 2 / 3, y),
                                  _withDefaults(props, { hint_select: true }))
    }

    readonly property var presetShapeTags: ["rightTriangle", "parallelogram", "trapezoid",
        "roundRectangle", "star", "moon", "heart", "lightning", "plus", "minus", "cross", "check",
        "direction", "arrow", "doubleArrow"]

    // A shape by its tag: an oval, a rectangle or regular polygon, a preset outline, or a
    // drawing from the shape library; a tag that is no text is polygon data inserted as given.
    function insertShape(tag, edges, props) {
        finishEditing()
        const hints = _withDefaults(props, { hint_select: true })
        if (typeof tag !== "string")
            return _canvas.insertPolygon(tag, hints)
        if (tag === "oval")
            return _canvas.insertOval(Qt.rect(0, 0, 0, 0), hints)
        if (tag === "polygon")
            return edges === 4 ? _canvas.insertRect(Qt.rect(0, 0, 0, 0), hints)
                               : _canvas.insertPolygon(edges, hints)
        if (presetShapeTags.indexOf(tag) >= 0)
            return _canvas.insertPolygon(tag, hints)
        const drawing = "qrc:/image/button/Geo_3D/" + tag + "_big_normal.svg"
        if (/^[A-Za-z0-9_-]+$/.test(tag) && MVLContext.urlFileExists(drawing)) {
            hints.fileName = tag + ".svg"
            return _canvas.insertVectorImage(drawing, hints)
        }
        console.warn("un-supported tag: " + tag)
        return null
    }

    function importDocument(...args) {
        MVLSceneImport.canvas = _canvas
        return MVLSceneImport.importDocument(...args)
    }

    function importPages(pageModels, autoFit, callback) {
        MVLSceneImport.canvas = _canvas
        return MVLSceneImport.importPages(pageModels, autoFit, callback)
    }

    function insertBookmark(url, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { linkUrl: url, hint_select: true, isContentValid: true, title: "" },
                      _centredProps(MVLStyle.bookmarkLargeSize))
        const done = _insertIn("Insert bookmark", function () { return _canvas.insertBookmark(hints) })
        mode = MVLStyle.selectMode
        return done.model
    }

    function insertTable(rows, columns, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { hint_select: true, fillColor: "transparent", lineColor: "black",
                               lineWidth: MVLStyle.widthArray[0] })
        const done = _insertIn("Insert table", function () {
            return _canvas.insertTable(rows, columns, MVLStyle.tableCellDefaultHeight,
                                       MVLStyle.tableCellMinWidth, hints)
        })
        return done.model
    }

    function insertYoutube(url, videoId, props) {
        finishEditing()
        const hints = _withDefaults(props, {})
        Object.assign(hints, { linkUrl: url, videoId: videoId, hint_select: true, isContentValid: true },
                      _centredProps(MVLStyle.youtubeSize))
        const done = _insertIn("Insert youtube video", function () { return _canvas.insertYoutube(hints) })
        mode = MVLStyle.selectMode
        return done.model
    }

    // ---- backgrounds ----

    function updateBackgroundColor(color) {
        finishEditing()
        MVLDataCollection.fire(MVLDataCollection.C_BACKGROUND, MVLDataCollection.BACKGROUND,
                               String(color))
        return _canvas.updateBackgroundColor(color)
    }

    function updateBackgroundStyle(style) {
        finishEditing()
        return _canvas.updateBackgroundStyle(style)
    }

    // Sets the page's background picture, copies it scaled to the viewport into the
    // application's folders; in a room the copy replaces it and is uploaded (a default picture
    // is only announced). A copy that fails takes the change back.
    function updateBackgroundImage(url, isDefaultBgImage) {
        finishEditing()
        const page = _canvas.pageModel
        const scene = _canvas.sceneModel
        if (!page || !scene)
            return
        const transaction = _begin("Change background image")
        if (!transaction)
            return
        if (!_canvas.updateBackgroundImage(url)) {
            transaction.abandon()
            return
        }
        const commandA = transaction.commit()
        MVLContext.imageFileClone(url, scene.viewport, function (copy) {
            if (String(copy ?? "") === "") {
                console.warn("Change background image failed, since file copied failed.")
                _editor.openMediaWarning(_editor.fileReadError)
                if (commandA)
                    _commands.discard(commandA)
                return
            }
            if (!_editor.isInRoom || !page)
                return
            const again = _begin("after clone background image")
            if (!again)
                return
            if (commandA)
                again.link(commandA)
            const shown = _canvas.pageModel
            if (shown === page)
                _canvas.updateBackgroundImage(copy)
            else
                page.backgroundImage = copy
            const commandB = again.commit()
            if (isDefaultBgImage === true) {
                _editor.cloud.notifyUpdatePage(page, false)
                return
            }
            _editor.uploadFile(page.backgroundImage, MVLContext.urlMimeType(page.backgroundImage),
                               function (ok) {
                if (!ok) {
                    if (commandB)
                        _commands.discard(commandB)
                    _editor.openCloudFailDialog(_editor.uploadFailText)
                    return
                }
                if (_editor.cloud && page)
                    _editor.cloud.notifyUpdatePage(page, false)
            })
        })
    }

    // ---- the selection ----

    function _selectedModels() {
        return _canvas.selection ? _canvas.selection.models : []
    }

    function deleteAllItems() {
        finishEditing(false)
        const page = _canvas.pageModel
        if (!page)
            return
        _canvas.tryUpdatePage(page, "Delete all", function (transaction) {
            if (!transaction)
                return false
            return _canvas.deleteAllItems()
        })
    }

    function deleteSelectedItems() {
        finishEditing(false)
        _canvas.tryUpdateSelection("Delete selection", function (transaction) {
            if (!transaction)
                return false
            MVLDataCollection.select(_selectedModels(), MVLDataCollection.SELECT_DELETE)
            return _canvas.deleteSelectedItems()
        })
    }

    function duplicateSelectedItems() {
        finishEditing()
        const models = _selectedModels()
        if (_canvas.duplicateSelectedItems())
            MVLDataCollection.select(models, MVLDataCollection.SELECT_DUPLICATE)
    }

    // A selection edit through the coordinator: `edit` returns whether it changed anything;
    // `analytics` (optional) is sent when it did.
    function _trySelection(title, edit, analytics, saveChanges = true) {
        finishEditing(saveChanges)
        _canvas.tryUpdateSelection(title, function (transaction) {
            if (!transaction)
                return false
            const models = _selectedModels()
            if (!edit())
                return false
            if (analytics)
                MVLDataCollection.select(models, analytics.action, analytics.name)
            return true
        })
    }

    function flipSelectedItemsForward() {
        _trySelection("Flip selection forward", function () { return _canvas.flipSelectedItemsForward() },
                      { action: MVLDataCollection.SELECT_ORDER, name: "bringtofront" })
    }

    function flipSelectedItemsBackward() {
        _trySelection("Flip selection backward", function () { return _canvas.flipSelectedItemsBackward() },
                      { action: MVLDataCollection.SELECT_ORDER, name: "sendtoback" })
    }

    function moveSelectedItems(offsetX, offsetY) {
        _trySelection("Move selection", function () { return _canvas.moveSelectedItems(offsetX, offsetY) })
    }

    function alignSelectedItems(rule) {
        _trySelection("Align selection", function () { return _canvas.alignSelectedItems(rule) },
                      null, false)
    }

    function groupSelectedItems() {
        _trySelection("Group selection", function () { return _canvas.groupSelectedItems() },
                      { action: MVLDataCollection.OBJECT_FUNCTION, name: "group" })
    }

    function ungroupSelectedItems() {
        _trySelection("Ungroup selection", function () { return _canvas.ungroupSelectedItems() },
                      { action: MVLDataCollection.OBJECT_FUNCTION, name: "ungroup" })
    }

    function makeSelectedItemsInfiniteClone(isInfiniteClone) {
        _trySelection(isInfiniteClone ? "Infinite clone selection" : "Uninfinite clone selection",
                      function () { return _canvas.makeSelectedItemsInfiniteClone(isInfiniteClone) })
    }

    function lockSelectedItems() {
        _trySelection("Lock selection", function () { return _canvas.lockSelectedItems() },
                      { action: MVLDataCollection.SELECT_LOCK, name: "lock" })
    }

    function unlockSelectedItems() {
        _trySelection("Unlock selection", function () { return _canvas.unlockSelectedItems() },
                      { action: MVLDataCollection.SELECT_LOCK, name: "unlock" })
    }

    function recognizeSelectedItems() {
        if (!_myScript.active)
            return
        finishEditing()
        _canvas.recognizeSelectedItems(_myScript)
    }

    // The recogniser's formula for the strokes of `canvas` (this editor's canvas by default);
    // empty while recognition is off.
    function recognizeFormula(canvas) {
        if (!_myScript.active)
            return ""
        const target = canvas ?? _canvas
        if (target === _canvas)
            finishEditing()
        return target.recognizeFormula(_myScript)
    }

    function isSelectedItemsInOneGroup() {
        return _canvas.isSelectedItemsInOneGroup()
    }

    // ---- clipboard, drops and snapshots (the transfer helper does the work) ----

    function copySelectedItemsToClipboard() {
        finishEditing()
        _transfer.copySelection()
    }

    function pasteFromClipboard() {
        finishEditing()
        _transfer.paste()
    }

    function dropOnCanvas(drop) {
        _transfer.dropOnCanvas(drop)
    }

    function takeItemSnapshot(item, keystone = false) {
        return _transfer.takeItemSnapshot(item, keystone)
    }

    // ---- tools, pops and focus ----

    function closeAllTools() {
        _toolsView.closeAllTools()
        _widgetView.closeAllTools()
    }

    function closeAllPop() {
        _toolBar.closeAllPop()
        if (isPresentationMode)
            _presentationToolBar.closeAllPop()
    }

    function activeFocusSelectBtn() {
        if (_toolBar.mainBarSelectBtn)
            _toolBar.mainBarSelectBtn.forceActiveFocus()
    }

    function resetFocusAndOpenKeyboard(textWidget) {
        if (Mirvale.target === "ops") {
            activeFocusSelectBtn()
            activeFocusSelectBtn()
        }
        if (textWidget)
            textWidget.forceActiveFocus()
        if (Mirvale.target === "ops")
            Qt.inputMethod.show()
    }

    // Opens the editor that fits an item the user opened on the canvas.
    function openItem(model) {
        if (!model || !isUserControlled || model.isLocked || model.isInfiniteClone || !model.isContentValid)
            return
        switch (model.type) {
        case MVLModuleItem.TypeText:
            _textEditor.openFor(model)
            break
        case MVLModuleItem.TypeMemo:
            _memoEditor.openFor(model)
            break
        case MVLModuleItem.TypeImage:
            _controlMenu.hide()
            _imageEditor.openFor(model)
            break
        }
    }

    // The user lost control of the board (a read-only or suspended room member): what was
    // being edited is dropped and nothing stays selected.
    function loseControl() {
        if (cloudMode === MVLCloud.ModeBecomeHost)
            return
        finishEditing(false)
        closeAllPop()
        mode = MVLStyle.selectMode
        _canvas.tryDeselectAll()
    }

    onIsUserControlledChanged: {
        if (!isUserControlled)
            loseControl()
    }

    // An OCR result becomes a text item beside the recognised rectangle.
    function insertOcrResult(ocrResult, selectedRect) {
        if (String(ocrResult ?? "") === "") {
            openMediaWarning(qsTr("Unable to recognize the text."))
            return null
        }
        return insertText(ocrResult, {
            x: selectedRect.x + selectedRect.width + 10 * unit,
            y: selectedRect.y,
            width: selectedRect.width,
            "font.pixelSize": 24
        })
    }

    // The canvas mode that the editor mode draws with.
    function canvasModeFor(editorMode) {
        switch (editorMode) {
        case MVLStyle.penMode:
        case MVLStyle.dualPenMode:
        case MVLStyle.highlightMode:
            return MVLCanvasView.ModePolyline
        case MVLStyle.brushMode:
            return MVLCanvasView.ModeCalligraphy
        case MVLStyle.eraseMode:
            return MVLCanvasView.ModeDeathray
        case MVLStyle.fingerEraserMode:
            return MVLCanvasView.ModeEraser
        case MVLStyle.laserPointerMode:
            return MVLCanvasView.ModeLaserPointer
        default:
            return MVLCanvasView.ModeSelect
        }
    }

    readonly property var _penModes: [MVLStyle.penMode, MVLStyle.brushMode, MVLStyle.dualPenMode,
                                      MVLStyle.highlightMode, MVLStyle.laserPointerMode]

    onModeChanged: {
        if (_penModes.indexOf(mode) >= 0 && mode !== MVLStyle.laserPointerMode)
            lastPenMode = mode
    }

    Component.onCompleted: {
        availableCameras = MVLMultimedia.availableCameras
        _watchMarks()
    }

    // The media devices open after the editor is up: the cameras they list then are the
    // starting point for telling a plugged camera apart, taken before they are published.
    Connections {
        target: MVLMultimedia

        function onCamerasFound(cameras) {
            _editor.availableCameras = cameras
        }
    }

    // The room's marks follow its userMarksChanged signal, whichever room view is current.
    property var _markSource: null
    onCloudChanged: _watchMarks()
    function _watchMarks() {
        if (_markSource && _markSource.userMarksChanged)
            _markSource.userMarksChanged.disconnect(_userMarks.refresh)
        _markSource = cloud ?? null
        if (_markSource && _markSource.userMarksChanged)
            _markSource.userMarksChanged.connect(_userMarks.refresh)
        _userMarks.refresh()
    }

    // ---- 1. clipboard picture, drops and snapshots ----
    MVLEditorTransfer {
        id: _transfer
        anchors.fill: parent
        editor: _editor
        canvas: _canvas
        keystoneCorrector: _keystoneCorrector
    }

    // ---- 2. scene loader ----
    MVLSceneLoader {
        id: _sceneLoader

        module: _editor.module
        commandStack: _commands
        viewport: Qt.size(1920, 1080)
        canvasSize: Mirvale.canvasSize

        // A new scene starts with one page, and a document without pages gets one, so that
        // there is always something to draw on.
        onNewCompleted: (scene) => scene.insertPage(0)
        onLoadCompleted: (scene) => {
            if (scene.pageCount === 0)
                scene.insertPage(0)
        }
    }

    // ---- 3. command stack ----
    MVLCommandStack {
        id: _commands
    }

    // ---- 4. recogniser ----
    MVLMyScriptTool {
        id: _myScript
        property bool active: MVLContext.envDeviceChoice("using.myscript", false) === true
    }

    // ---- 5. keyboard shortcuts ----
    MVLShortcut {
        id: _shortcut
        editor: _editor
        // A document on show while its later pages are still read takes no commands: they
        // would act on part of it.
        enabled: !_spotlight.active
                 && !(_splittedWhiteboard.active && _widgetView.triSplit.isLargeView)
                 && !_sceneLoader.loading
    }

    // ---- 6. canvas ----
    MVLCanvas {
        id: _canvas

        anchors.fill: parent
        focus: true
        module: _editor.module
        mode: _editor.canvasModeFor(_editor.mode)
        sceneModel: _sceneLoader.scene
        tools: _toolsView.drawingToolViews
        lineCap: _editor.mode === MVLStyle.highlightMode ? MVLShapeModel.LineCapSquare : MVLShapeModel.LineCapRound
        lineJoin: MVLShapeModel.LineJoinRound
        isDrawingPointEnabled: !(_editor.isPresentationMode ? _presentationToolBar.isBarOpened : _toolBar.isBarOpened)
        isNavigationEnabled: _editor.isNavigationAllowed

        onSceneModelChanged: {
            // Scenes that show a watermark follow the user's choice.
            if (sceneModel && sceneModel.isWatermarkVisible !== undefined)
                sceneModel.isWatermarkVisible = Qt.binding(() => Mirvale.usingWatermark)
        }
        onAboutToOpenItem: (model) => _editor.openItem(model)
        onUserInteraction: {
            _editor.closeAllPop()
            if (_browser.item)
                _canvas.forceActiveFocus()
        }
        onModeChanged: _editor.finishEditing()

        DropArea {
            id: _dropArea
            anchors.fill: parent
            onDropped: (drop) => _editor.dropOnCanvas(drop)
        }

        // The room members' marks on the current page.
        Item {
            id: _userMarks

            property var marks: []

            anchors.fill: parent
            visible: _editor.cloud !== null && _editor.cloud !== undefined
                     && _editor.cloud.isUsingUserMark === true

            function refresh() {
                const cloud = _editor.cloud
                marks = cloud && cloud.isUsingUserMark && _canvas.pageModel
                        ? cloud.userMarksForPage(_canvas.pageModel) : []
            }

            Connections {
                target: _canvas
                function onPageIndexChanged() { _userMarks.refresh() }
            }
            // Turning the marks on asks the room for them; off clears them.
            readonly property bool isOn: !!_editor.cloud && _editor.cloud.isUsingUserMark === true
            onIsOnChanged: {
                if (isOn)
                    _editor.cloud.refreshUserMarks()
                refresh()
            }

            Repeater {
                model: _userMarks.marks

                // A shaded rectangle over the member's items; when it covers anything, an arrow
                // in the member's colour and a label with the member's name (as plain text:
                // names come from other people's machines).
                delegate: Rectangle {
                    id: _mask

                    required property var modelData
                    readonly property var member: _editor.cloud && modelData
                                                  ? _editor.cloud.member(modelData.memberId) : null
                    readonly property color markColor: member ? member.markColor : "#808080"
                    readonly property string memberName: member ? member.clientName : qsTr("Unknown")
                    readonly property rect bound: modelData ? modelData.bound : Qt.rect(0, 0, 0, 0)
                    // Follows the page's zoom and pan.
                    readonly property rect area: {
                        const page = _canvas.pageModel
                        const dependsOn = page ? [page.scale, page.translation] : []
                        return _canvas.mapToViewport(bound.x, bound.y, bound.width, bound.height)
                    }
                    readonly property bool coversAnything: bound.width > 0 && bound.height > 0

                    objectName: "userMark"
                    x: area.x
                    y: area.y
                    width: area.width
                    height: area.height
                    color: "#66000000"

                    Image {
                        id: _arrow
                        anchors.centerIn: parent
                        width: 17 * _editor.unit
                        height: 17 * _editor.unit
                        sourceSize: Qt.size(width, height)
                        source: "qrc:/image/arrow_triangle.svg"
                        visible: _mask.coversAnything
                        layer.enabled: true
                        layer.effect: ColorOverlay {
                            color: _mask.markColor
                        }
                    }

                    Rectangle {
                        objectName: "userMarkLabel"
                        x: _arrow.x + _arrow.width
                        y: _arrow.y + _arrow.height
                        width: _name.width + 12 * _editor.unit
                        height: _name.height + 6 * _editor.unit
                        radius: height / 2
                        color: _mask.markColor
                        visible: _mask.coversAnything

                        Text {
                            id: _name
                            objectName: "userMarkName"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, 145 * _editor.unit)
                            text: _mask.memberName
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 18 * _editor.unit
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    // ---- 7. default-view rectangle ----
    Rectangle {
        id: _defaultViewRect

        readonly property var page: _canvas.pageModel
        readonly property size viewport: _canvas.sceneModel ? _canvas.sceneModel.viewport
                                                             : Qt.size(1920, 1080)
        readonly property real pageScale: page ? page.scale : 1
        readonly property rect shown: page ? page.visibleRect : Qt.rect(0, 0, 0, 0)
        readonly property real vs: viewport.width > 0 && viewport.height > 0
            ? Math.min(_canvas.width / viewport.width, _canvas.height / viewport.height) : 1
        readonly property real s: vs * pageScale
        readonly property bool differs: page !== null && viewport.width > 0 && viewport.height > 0
            && (Math.abs(shown.x) > 1e-6 || Math.abs(shown.y) > 1e-6
                || Math.abs(shown.width - viewport.width) > 1e-6
                || Math.abs(shown.height - viewport.height) > 1e-6
                || Math.abs(_canvas.width * viewport.height - _canvas.height * viewport.width) > 1e-6)

        x: (_canvas.width - viewport.width * vs) / 2 - shown.x * s - border.width / 2
        y: (_canvas.height - viewport.height * vs) / 2 - shown.y * s - border.width / 2
        width: viewport.width * s + border.width
        height: viewport.height * s + border.width
        color: "transparent"
        border.width: 4 * pageScale
        border.color: page && MVLContext.isLightColor(page.backgroundColor) ? "#9a979797" : "#9aefefef"
        visible: differs && !_editor.isRoomClient && Mirvale.drawAuxiliaryLine
    }

    // ---- 8. keystone corrector ----
    MVLKeystoneCorrector {
        id: _keystoneCorrector
        anchors.fill: parent
        active: false
    }

    // ---- 9. media pops ----
    MVLMediaVolumeController {
        id: _mediaVolume
    }
    MVLMediaRateController {
        id: _mediaRate
    }

    // ---- 10. side toolbar ----
    MVLControlMenu {
        id: _controlMenu
    }

    // ---- 11. item editors ----
    MVLImageEditor {
        id: _imageEditor
        anchors.fill: parent
        canvas: _canvas
        visible: false
    }
    MVLTextEditor {
        id: _textEditor
        canvas: _canvas
        visible: false
        onClosed: {
            if (_editor.mode === MVLStyle.textMode)
                _editor.mode = MVLStyle.selectMode
        }
    }
    MVLMemoEditor {
        id: _memoEditor
        canvas: _canvas
        visible: false
        onClosed: {
            if (_editor.mode === MVLStyle.memoMode)
                _editor.mode = MVLStyle.selectMode
            _editor.activeFocusSelectBtn()
        }
    }

    // ---- 12. stationery tools ----
    MVLToolsView {
        id: _toolsView
        anchors.fill: parent
        canvas: _canvas
        penWidth: _canvas.lineWidth
        penColor: _canvas.lineColor
        onToolVisibleChanged: {
            if (toolVisible && _editor._penModes.indexOf(_editor.mode) < 0)
                _editor.mode = _editor.lastPenMode
        }
        Connections {
            target: _toolsView.ocrTool ?? null
            ignoreUnknownSignals: true
            function onOcrResultChanged(ocrResult, selectedRect) {
                _editor.insertOcrResult(ocrResult, selectedRect)
            }
        }
    }

    // ---- 13. room overlays ----
    MVLHostRoomIDView {
        id: _hostRoomIdView
        visible: _editor.isHosting
    }
    MVLScreenFollowMask {
        id: _screenFollowMask
        anchors.fill: parent
        visible: _editor.cloud !== null && _editor.cloud !== undefined
                 && _editor.cloud.isUsingScreenFollow === true
                 && (_editor.isHosting || (_editor.isRoomClient && _editor.cloud.isReadOnly))
    }

    // ---- 14. member list ----
    MVLMemberListView {
        id: _memberListView

        function placeHome() {
            x = 16 * _editor.unit
            y = _editor.isPortrait ? 120 * _editor.unit : _editor.height - 120 * _editor.unit - height
        }

        visible: false
        Component.onCompleted: placeHome()
        onVisibleChanged: {
            if (visible)
                placeHome()
        }
    }

    // ---- 15. toolbars ----
    MVLToolBar {
        id: _toolBar

        editor: _editor
        visible: !_editor.isPresentationMode
        // 32 units narrower than the editor, centred; in portrait its bars sit at the top and
        // the bottom of the editor's height.
        x: 16 * _editor.unit
        width: _editor.width - 32 * _editor.unit
        height: _editor.isPortrait ? _editor.height - 32 * _editor.unit : 80 * _editor.unit
        y: _editor.isPortrait ? (_editor.height - height) / 2
                              : _editor.height - height - 16 * _editor.unit
    }
    MVLPresentationToolBar {
        id: _presentationToolBar

        editor: _editor
        sceneLoader: _sceneLoader
        screenGeometry: MVLStyle.screenGeometry
        visible: _editor.isPresentationMode
        x: 16 * _editor.unit
        width: _editor.width - 32 * _editor.unit
        height: _editor.isPortrait ? _editor.height - 32 * _editor.unit : 64 * _editor.unit
        y: _editor.height - height - 24 * _editor.unit
    }

    // ---- 16. page navigator ----
    MVLNavigatorView {
        id: _navigatorView

        readonly property real inset: _canvas.height * 0.03
        readonly property Item anchorItem: _editor.isPresentationMode
                                           ? _presentationToolBar.navigateBtn : null

        x: _editor.width - width - 16 * _editor.unit
        y: Math.max(0, _toolBar.y - height - 16 * _editor.unit)
        preferredCanvasRect: Qt.rect(inset, inset, _canvas.width - 2 * inset,
                                     Math.max(0, _toolBar.y - inset) - inset)
    }

    // ---- 17. web view ----
    // The browser window: its geometry lives here, its pill in the widgets view. It shows while
    // the pill is in large view.
    Loader {
        id: _browser

        readonly property size defaultSize: Qt.size(1344 * _editor.unit, 756 * _editor.unit)
        readonly property size minimumSize: Qt.size(960 * _editor.unit, 540 * _editor.unit)
        readonly property size maximumSize: Qt.size(_editor.width, _editor.height)
        readonly property bool isMaximized: width >= maximumSize.width && height >= maximumSize.height
        readonly property bool reachesLargest: width >= maximumSize.width || height >= maximumSize.height
        readonly property Item pill: _widgetView.browser

        active: false
        visible: !!pill && pill.isLargeView
        width: defaultSize.width
        height: defaultSize.height
        sourceComponent: MVLWebView {
            url: MVLContext.env("browser.start-page", "about:blank")
            editor: _editor
        }
        onLoaded: {
            initialize()
            item.open()
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER, "open")
        }
        // A smaller screen takes the window down with it.
        onMaximumSizeChanged: {
            width = Math.min(width, maximumSize.width)
            height = Math.min(height, maximumSize.height)
            x = Math.max(0, Math.min(x, maximumSize.width - width))
            y = Math.max(0, Math.min(y, maximumSize.height - height))
        }

        // Large view at the first size, in the middle of the screen.
        function initialize() {
            if (pill)
                pill.switchToLargeView()
            width = Math.min(defaultSize.width, maximumSize.width)
            height = Math.min(defaultSize.height, maximumSize.height)
            x = (_editor.width - width) / 2
            y = (_editor.height - height) / 2
        }

        // Large view over the whole screen.
        function maxmize() {
            if (pill)
                pill.switchToLargeView()
            x = 0
            y = 0
            width = maximumSize.width
            height = maximumSize.height
        }

        function minimize() {
            if (pill)
                pill.switchToSmallView()
        }

        // Changes the size by (dx, dy), held between the smallest and the largest size.
        function resize(dx, dy) {
            width = Math.min(maximumSize.width, Math.max(minimumSize.width, width + dx))
            height = Math.min(maximumSize.height, Math.max(minimumSize.height, height + dy))
        }

        function moveBy(dx, dy) {
            x += dx
            y += dy
        }

        // The window's "Close": the browser goes (the pill closes it).
        function closeWindow() {
            if (pill)
                pill.close()
            else
                active = false
        }
    }

    // ---- 18. split whiteboard ----
    Loader {
        id: _splittedWhiteboard

        // Two or three teams, as the team post card chose.
        property int splittedNumber: 2

        active: false
        anchors.fill: parent
        sourceComponent: MVLSplittedWhiteboard {
            splittedNumber: _splittedWhiteboard.splittedNumber
            editor: _editor
            onFinished: _splitDeactivate.restart()
            onMinimized: _widgetView.triSplit.switchToSmallView()
        }

        Timer {
            id: _splitDeactivate
            interval: 300
            onTriggered: _splittedWhiteboard.active = false
        }
    }

    // ---- 19. spotlight ----
    // Twice the board's size plus the window's margin on each side, centred on the board, so that
    // the window may reach past the board's edges; the board itself is the window's range.
    Loader {
        id: _spotlight

        readonly property bool isAvailable: true

        property real lastOpacity: 0.8
        property bool lastFixedRatio: true
        property real lastWidth: 400 * _editor.unit
        property real lastHeight: 400 * _editor.unit
        property bool lastIsRevealer: false
        property int lastShape: 0  // the spotlight's circle
        readonly property real margin: 10 * _editor.unit

        active: false
        width: _editor.width * 2 + 2 * margin
        height: _editor.height * 2 + 2 * margin
        x: (_editor.width - width) / 2
        y: (_editor.height - height) / 2
        sourceComponent: MVLSpotlightView {
            editor: _editor
            onAboutToClose: (opacity, fixedRatio, widthValue, heightValue, isRevealer, shapeType) => {
                _spotlight.lastOpacity = opacity
                _spotlight.lastFixedRatio = fixedRatio
                _spotlight.lastWidth = widthValue
                _spotlight.lastHeight = heightValue
                _spotlight.lastIsRevealer = isRevealer
                _spotlight.lastShape = shapeType
                // Closing ends the spotlight; the loader lets go of it once this signal is over.
                Qt.callLater(() => { _spotlight.active = false })
            }
        }
        onLoaded: {
            item.resetValue(Qt.rect(-x, -y, _editor.width, _editor.height), lastOpacity,
                            lastFixedRatio, lastWidth, lastHeight, lastIsRevealer, lastShape)
        }
    }

    // ---- 20. widgets, sign-in, URL pop, speech ----
    MVLWidgetsView {
        id: _widgetView
        anchors.fill: parent
    }
    MVLGoogleLoginView {
        id: _googleLoginView
    }
    MVLUrlInputPop {
        id: _urlInputPop
    }
    MVLSpeechHolder {
        id: _speech
    }
}
