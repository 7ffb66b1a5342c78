import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The main toolbar's image batch on real files: every readable image goes to the editor's
// insertImage (at the drop point, from a copy of its own, when dropped) or to a background
// chooser; a picture too large for the import size is inserted compressed; unreadable files are
// reported once per batch and inserted nowhere.
TestCase {
    id: _test

    name: "InsertImages"
    when: windowShown
    width: 800
    height: 600

    // Records what the toolbar hands to the editor.
    Component {
        id: _editorStandIn

        Item {
            property var inserted: []
            property Item navigatorView: null
            property Item memberListView: null

            function finishEditing() {
            }

            function insertImage(url, props) {
                inserted.push({ url: url.toString(), props: props })
            }
        }
    }

    Component {
        id: _templateListStandIn

        QtObject {
            property var added: []

            function addCustomBgImage(url) {
                added.push(url.toString())
            }
        }
    }

    Component {
        id: _toolBarComponent

        MVLToolBar {
            anchors.fill: parent
        }
    }

    Component {
        id: _probe

        Image {
            asynchronous: false
            cache: false
        }
    }

    property Item editor
    property Item toolBar

    function init() {
        editor = createTemporaryObject(_editorStandIn, _test)
        toolBar = createTemporaryObject(_toolBarComponent, _test, { editor: editor })
        messageLog.install()
        messageLog.take()
    }

    function file(name) {
        return imageFolder + name
    }

    function runBatch(files, templateList, dropPosition) {
        toolBar.insertImages(files, templateList, dropPosition)
        tryCompare(toolBar, "insertImageCount", 0, 5000)
    }

    function unexpectedWarnings() {
        return messageLog.take().filter(m => m.type === "warning" || m.type === "critical")
                                .map(m => m.text)
                                .filter(text => !/No native FileDialog/.test(text))
                                // The media devices, opened a turn after first use, find no sound server.
                                .filter(text => text !== "PulseAudioService: pa_context_connect() failed")
    }

    function pixelSize(url) {
        const image = createTemporaryObject(_probe, _test, { source: url })
        return Qt.size(image.implicitWidth, image.implicitHeight)
    }

    function test_eachImageInsertedThroughTheEditor() {
        runBatch([file("small.png"), file("second.jpg")])
        compare(editor.inserted.map(i => i.url).sort(), [file("second.jpg"), file("small.png")].sort())
        editor.inserted.forEach(i => compare(i.props.hint_position, undefined))
        verify(!toolBar.warningDialog.opened)
        compare(unexpectedWarnings(), [])
    }

    // Dropped images are inserted at the drop point from copies in the temporary folder with
    // names of their own, so two drops of one file never share a file.
    function test_droppedImagesGoToTheDropPointFromOwnCopies() {
        const point = Qt.point(120, 340)
        runBatch([file("small.png"), file("small.png")], null, point)
        compare(editor.inserted.length, 2)
        const urls = editor.inserted.map(i => i.url)
        urls.forEach(function(url) {
            verify(url.startsWith(MVLContext.tempFolder.toString() + "drop_"), url)
            verify(url.endsWith(".png"), url)
            verify(MVLContext.urlFileExists(url), url)
            compare(pixelSize(url), Qt.size(16, 16))
        })
        verify(urls[0] !== urls[1], "each drop has a file of its own")
        editor.inserted.forEach(i => compare(i.props.hint_position, point))
        compare(unexpectedWarnings(), [])
    }

    // With a background chooser the images become custom backgrounds, not items.
    function test_templateListTakesTheImages() {
        const templates = createTemporaryObject(_templateListStandIn, _test)
        runBatch([file("small.png"), file("second.jpg")], templates)
        compare(templates.added.sort(), [file("second.jpg"), file("small.png")].sort())
        compare(editor.inserted, [])
    }

    // A picture wider than the import size is inserted compressed to fit it.
    function test_largeImageInsertedCompressed() {
        runBatch([file("wide.png")])
        compare(editor.inserted.length, 1)
        const url = editor.inserted[0].url
        verify(url !== file("wide.png"), "the compressed copy is inserted")
        const size = pixelSize(url)
        verify(size.width > 0 && size.width <= 1920 && size.height <= 1080, String(size))
        verify(!toolBar.warningDialog.opened)
    }

    // An unreadable file is inserted nowhere; alone it gets the read error, in a batch the
    // batch's report names it while the readable files still go in.
    function test_unreadableFilesAreReported_data() {
        return [
            { tag: "alone", files: ["broken.png"], inserted: [],
              message: "File read error ! Select another file." },
            { tag: "in a batch", files: ["broken.png", "small.png"], inserted: ["small.png"],
              message: "File with read error or maximum size exceeded(%1MB) may cause import failure"
                       + "\n\nFiles failed to read:\nbroken.png" },
        ]
    }

    function test_unreadableFilesAreReported(data) {
        runBatch(data.files.map(file))
        compare(editor.inserted.map(i => i.url), data.inserted.map(file))
        tryVerify(() => toolBar.warningDialog.opened)
        const limit = Math.round(Number(MVLContext.envDeviceChoice("warning.image-size", 0)) / 1048576)
        compare(toolBar.warningDialog.text, data.message.replace("%1", limit))
    }

    function test_emptyBatchDoesNothing() {
        toolBar.insertImages([])
        toolBar.insertImages(null)
        compare(toolBar.insertImageCount, 0)
        compare(editor.inserted, [])
        verify(!toolBar.warningDialog.opened)
    }
}
