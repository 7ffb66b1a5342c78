import QtQuick
import Mirvale

// What moves between the whiteboard and the rest of the desktop: copies of the selection (the
// items for the canvas, a picture of them for other programs), pastes, drops of image files,
// image addresses and text, and pictures of views inserted beside them. The editor holds one,
// filling it; everything that changes the document goes back through the editor's own insert
// functions, so it is undoable and reaches a room like any other edit.
Item {
    id: _transfer

    // The editor whose insert functions take what comes in and whose mode a paste or drop sets.
    property Item editor: null
    // The canvas (an MVLCanvasView) whose selection is copied and whose page receives.
    property Item canvas: null
    // Straightens keystone snapshots (an MVLKeystoneCorrector); without one they are taken plain.
    property Item keystoneCorrector: null

    // Images whose addresses were dropped, waiting to be fetched in turn: {url, position}.
    readonly property int pendingDropCount: _pendingDrops.length
    // Whether an image address is being fetched.
    readonly property bool isLoadingDrop: _loadingDrop !== null
    // Longest side, in pixels, of the pictures made here: beyond it they are scaled down, which
    // keeps every grab within what the graphics card can render and bounds the memory it takes.
    readonly property int maxPictureSide: 4096
    // How long one image address may take before it is given up and the next one is fetched.
    property int dropTimeout: 30000

    // The suffixes of the image files a drop takes (also the names of their saved copies).
    readonly property var imageSuffixes: ["png", "jpg", "jpeg", "bmp", "gif"]

    property var _pendingDrops: []
    property var _loadingDrop: null

    anchors.fill: parent

    // ---- copy ----

    // Copies the selected items: the canvas keeps the items for a paste on the whiteboard and
    // the system clipboard gets a picture of them for other programs. False without a selection.
    function copySelection() {
        if (!canvas)
            return false
        const selection = canvas.selection
        if (canvas.hasSelection && selection && selection.models.length > 0)
            _clipSelection(selection.models)
        return canvas.copySelectedItemsToClipboard()
    }

    // ---- paste ----

    // Pastes, in this order of precedence: the items copied on the canvas, the clipboard's
    // pictures or image files, its text. Anything pasted leaves the editor in the select mode.
    // False when there was nothing to paste.
    function paste() {
        if (!canvas || !editor)
            return false
        if (canvas.hasClipboardItems) {
            canvas.pasteItemsFromClipboard()
            _toSelectMode()
            return true
        }
        const images = MVLContext.clipboardImages()
        if (images.length > 0) {
            editor.insertImages(images, null)
            _toSelectMode()
            return true
        }
        const text = MVLContext.clipboardText()
        if (text.length > 0) {
            editor.insertText(text, {})
            _toSelectMode()
            return true
        }
        return false
    }

    // ---- drops ----

    // A drop on the canvas: a DragEvent, or an object {x, y, hasUrls, urls, hasText, text} in
    // canvas coordinates. Local image files are inserted at once at the drop point; image
    // addresses (http and https only) are fetched one after another and each inserted once it
    // has arrived; text becomes a text item there. Returns whether anything was taken.
    function dropOnCanvas(drop) {
        if (!canvas || !editor || !drop)
            return false
        const position = _pagePoint(drop.x, drop.y)
        let taken = false
        if (drop.hasUrls) {
            taken = _takeUrls(drop.urls, position)
        } else if (drop.hasText && drop.text && String(drop.text).length > 0) {
            editor.insertText(String(drop.text), { "hint_position": position })
            taken = true
        }
        if (!taken)
            return false
        if (typeof drop.accept === "function")
            drop.accept(Qt.CopyAction)
        _toSelectMode()
        editor.closeAllPop()
        return true
    }

    // ---- snapshots ----

    // Inserts a picture of a view (a camera, a video) beside it on the current page: right of
    // its top-right corner, or left of the view when that corner is in the right third; below
    // when the view reaches far above the top. Only the view's `contentRect` is kept when it has
    // a smaller one. With `keystone` the picture is straightened first.
    function takeItemSnapshot(item, keystone) {
        if (!item || !canvas || !editor)
            return false
        const layer = canvas.pageContentLayer()
        if (!layer || item.width <= 0 || item.height <= 0)
            return false
        const plan = _snapshotPlan(item, layer)
        if (keystone === true) {
            if (keystoneCorrector)
                return _straightenSnapshot(item, plan)
            console.info("[SKIP] no keystone corrector: the snapshot is taken as it is")
        }
        const taken = item.grabToImage(function(result) { _saveSnapshot(result, plan) },
                                       _pictureSize(item.width, item.height))
        if (!taken)
            console.warn("[FAIL] cannot take a snapshot of", item)
        return taken
    }

    // ---- internals: the picture of a copy ----

    function _clipSelection(models) {
        const layer = canvas.pageContentLayer()
        if (!layer)
            return
        const rect = canvas.itemsBoundingRect(models)
        if (!(rect.width > 0 && rect.height > 0))
            return
        const size = _pictureSize(rect.width, rect.height)
        _clip.sourceItem = layer
        _clip.sourceRect = rect
        _clip.width = size.width
        _clip.height = size.height
        _clip.textureSize = size
        _clip.scheduleUpdate()
        const grabbing = _clip.grabToImage(function(result) {
            MVLContext.setClipboardImage(result.image)
            // The clipboard tells of its own change meanwhile: keep the copied items through it.
            MVLContext.postUniqueLater(_transfer, "ResetImageClip", 10, _resetClip)
        }, size)
        if (!grabbing) {
            console.warn("[FAIL] cannot take a picture of the copied items")
            _resetClip()
        }
    }

    function _resetClip() {
        _clip.sourceItem = null
        _clip.sourceRect = Qt.rect(0, 0, 0, 0)
    }

    // The size of a picture of w x h units: whole pixels, the longest side at most maxPictureSide.
    function _pictureSize(w, h) {
        const scale = Math.min(1, maxPictureSide / Math.max(w, h))
        return Qt.size(Math.max(1, Math.ceil(w * scale)), Math.max(1, Math.ceil(h * scale)))
    }

    // ---- internals: drops ----

    function _takeUrls(urls, position) {
        const local = []
        let remote = 0
        for (let i = 0; i < urls.length; ++i) {
            const text = String(urls[i])
            const suffix = _imageSuffix(text)
            if (suffix === "") {
                console.info("[SKIP] not an image:", text)
                continue
            }
            const scheme = text.substring(0, text.indexOf(":")).toLowerCase()
            if (scheme === "file") {
                if (MVLContext.urlFileExists(text))
                    local.push(text)
                else
                    console.info("[SKIP] no such image file:", text)
            } else if (scheme === "http" || scheme === "https") {
                _pendingDrops.push({ "url": text, "suffix": suffix, "position": position })
                ++remote
            } else {
                console.info("[SKIP] images are fetched only over http and https:", text)
            }
        }
        if (local.length > 0)
            editor.insertImages(local, null, position)
        if (remote > 0) {
            _pendingDropsChanged()
            // After the local ones, so that those are inserted first.
            _fetchNextDrop()
        }
        return local.length > 0 || remote > 0
    }

    // The lower-case suffix of the address's path when it names an image, else "".
    function _imageSuffix(text) {
        if (!MVLContext.urlValid(text))
            return ""
        const suffix = MVLContext.urlFileSuffix(text).toLowerCase()
        return imageSuffixes.indexOf(suffix) >= 0 ? suffix : ""
    }

    function _fetchNextDrop() {
        if (_loadingDrop !== null || _pendingDrops.length === 0)
            return
        _loadingDrop = _pendingDrops.shift()
        _pendingDropsChanged()
        _dropTimer.restart()
        _dropImage.source = _loadingDrop.url
    }

    // Ends the current fetch and starts the next one on the next turn of the event loop.
    function _endDropFetch() {
        _dropTimer.stop()
        _loadingDrop = null
        _dropImage.source = ""
        Qt.callLater(_fetchNextDrop)
    }

    function _dropLoaded() {
        const drop = _loadingDrop
        const size = _pictureSize(_dropImage.implicitWidth, _dropImage.implicitHeight)
        _dropImage.width = size.width
        _dropImage.height = size.height
        const grabbing = _dropImage.grabToImage(function(result) {
            if (_loadingDrop !== drop)
                return
            const file = _freeFileUrl("drop", _savedSuffix(drop.suffix))
            if (result.saveToFile(file))
                editor.insertImage(file, { "hint_position": drop.position })
            else
                console.warn("[FAIL] cannot save the dropped image", drop.url, "to", file)
            _endDropFetch()
        }, size)
        if (!grabbing) {
            console.warn("[FAIL] cannot take the dropped image", drop.url)
            _endDropFetch()
        }
    }

    // GIF has no writer: its first frame, the one shown, is kept as PNG.
    function _savedSuffix(suffix) {
        return suffix === "gif" ? "png" : suffix
    }

    // A file URL in the temporary folder that no file has: stem, a unique name, suffix.
    function _freeFileUrl(stem, suffix) {
        return MVLContext.urlFolderResolved(MVLContext.tempFolder,
                                            stem + "_" + MVLContext.makeUniqueName() + "." + suffix)
    }

    // Canvas coordinates to the current page's.
    function _pagePoint(x, y) {
        const layer = canvas.pageContentLayer()
        return layer ? layer.mapFromItem(canvas, x, y) : Qt.point(x, y)
    }

    function _toSelectMode() {
        editor.mode = MVLStyle.selectMode
    }

    // ---- internals: snapshots ----

    // Where and how large the picture of the item goes on the page, and the part of it kept.
    function _snapshotPlan(item, layer) {
        const frame = _transfer.mapFromItem(item, 0, 0, item.width, item.height)
        let corner = Qt.point(frame.x + frame.width, frame.y)
        if (corner.x >= _transfer.width * 2 / 3)
            corner.x -= 2 * frame.width
        if (corner.y <= -frame.height * 2 / 3)
            corner.y += frame.height
        const at = layer.mapFromItem(_transfer, corner.x, corner.y)

        let crop = Qt.rect(0, 0, 1, 1)
        let content = Qt.size(item.width, item.height)
        const inner = item.contentRect
        if (inner !== undefined && inner !== null && inner.width > 0 && inner.height > 0
                && (inner.width < item.width || inner.height < item.height)) {
            const w = _unit(inner.width / item.width)
            const h = _unit(inner.height / item.height)
            crop = Qt.rect(_unit((1 - w) / 2), _unit((1 - h) / 2), w, h)
            content = Qt.size(item.width * w, item.height * h)
        }
        // The content's size on the page: its size on the screen over the page's scale.
        const onPage = layer.mapFromItem(item, 0, 0, content.width, content.height)
        return { "x": at.x, "y": at.y, "width": onPage.width, "height": onPage.height, "crop": crop }
    }

    function _unit(value) {
        return Math.max(0, Math.min(1, value))
    }

    // A file for a snapshot's picture, or "" when it cannot be written. A grab result lives only
    // during its callback: its picture is saved there.
    function _snapshotFile(result) {
        const stamp = Qt.formatDateTime(new Date(), "yyyyMMdd_hhmmss")
        const file = _freeFileUrl("snapshot_" + stamp, "png")
        if (!result.saveToFile(file)) {
            console.warn("[FAIL] cannot save the snapshot to", file)
            return ""
        }
        return file
    }

    function _saveSnapshot(result, plan) {
        const file = _snapshotFile(result)
        if (file !== "")
            _insertSnapshot(file, plan)
    }

    function _insertSnapshot(file, plan) {
        const props = { "x": plan.x, "y": plan.y, "width": plan.width, "height": plan.height }
        const crop = plan.crop
        if (crop.x === 0 && crop.y === 0 && crop.width === 1 && crop.height === 1) {
            editor.insertImage(file, props)
            return
        }
        MVLContext.cropImage(file, crop.x, crop.y, crop.width, crop.height, function(cropped) {
            if (!editor)
                return
            if (cropped === "")
                console.warn("[FAIL] cannot crop the snapshot; it is inserted whole")
            editor.insertImage(cropped === "" ? file : cropped, props)
        })
    }

    function _straightenSnapshot(item, plan) {
        const corrector = keystoneCorrector
        // One correction at a time: a snapshot asked for meanwhile is taken as it is.
        if (corrector.active) {
            console.info("[SKIP] the keystone corrector is busy: the snapshot is taken as it is")
            return item.grabToImage(function(result) { _saveSnapshot(result, plan) },
                                    _pictureSize(item.width, item.height))
        }
        return item.grabToImage(function(grab) {
            const frame = corrector.parent ? corrector.parent.mapFromItem(item, 0, 0, item.width, item.height)
                                           : Qt.rect(0, 0, item.width, item.height)
            // Laid over the item, whatever the owner anchored it to.
            corrector.anchors.fill = undefined
            corrector.x = frame.x
            corrector.y = frame.y
            corrector.width = frame.width
            corrector.height = frame.height
            const taken = _snapshotFile(grab)
            if (taken === "")
                return
            corrector.imageUrl = taken
            corrector.callback = function(straightened) {
                // A picture that could not be straightened is inserted as it was taken.
                if (straightened)
                    _saveSnapshot(straightened, plan)
                else
                    _insertSnapshot(taken, plan)
            }
            corrector.active = true
        }, _pictureSize(item.width, item.height))
    }

    // ---- children ----

    // The picture of copied items, rendered off-screen just beyond the editor's right and
    // bottom edges from the page's content.
    ShaderEffectSource {
        id: _clip

        objectName: "imageClip"
        x: _transfer.width + 5
        y: _transfer.height + 5
        live: false
        hideSource: false
        recursive: false
        visible: sourceItem !== null
    }

    // Clipboard changes drop the items copied on the canvas, except the change a copy makes.
    Connections {
        target: MVLContext
        function onClipboardChanged() {
            if (_clip.sourceItem === null && _transfer.canvas)
                _transfer.canvas.clearClipboardItems()
        }
    }

    // Fetches dropped image addresses, off-screen like the clip.
    Image {
        id: _dropImage

        objectName: "dropImage"
        x: _transfer.width + 5
        y: _transfer.height + 5
        asynchronous: true
        cache: false
        smooth: true
        visible: source != ""

        onStatusChanged: {
            if (_transfer._loadingDrop === null)
                return
            if (status === Image.Ready) {
                _transfer._dropLoaded()
            } else if (status === Image.Error) {
                console.warn("[FAIL] cannot load the dropped image", source, "- skipped")
                _transfer._endDropFetch()
            }
        }
    }

    Timer {
        id: _dropTimer

        interval: _transfer.dropTimeout
        onTriggered: {
            console.warn("[FAIL] the dropped image", _dropImage.source, "took too long - skipped")
            _transfer._endDropFetch()
        }
    }
}
