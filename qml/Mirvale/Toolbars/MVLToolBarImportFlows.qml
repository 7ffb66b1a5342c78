import QtQuick
import Mirvale
import Mirvale.Controls

// The toolbar's import flows: images (compressed, copied, probed, then inserted) and the other
// inserts. The toolbar makes one and forwards to it; the batch counter stays the toolbar's
// insertImageCount.
Item {
    id: _flows

    // The toolbar hosting these flows: its editor, counters and warning dialog.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null

    function showLoadWarning(message) {
        toolBar.showLoadWarning(message)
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

    // Reads an image to see whether it can be inserted; decoded small, it is never shown.
    Image {
        id: _imageProbe

        visible: false
        asynchronous: false
        cache: false
        sourceSize: Qt.size(64, 64)
    }
}
