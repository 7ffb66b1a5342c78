import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// Opening a room with chosen pages: the pages not chosen leave the editor's scene, and come back
// in their places when the person cancels the data sync or an upload fails; a room that opens
// keeps the choice and leaves nothing to undo.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _editorComponent

        ExportEditor {}
    }

    Component {
        id: _viewComponent

        MVLFileExportView {}
    }

    Component {
        id: _cloudComponent

        TestCloud {}
    }

    TestCase {
        name: "BecomeHost"
        when: windowShown

        property var editor: null
        property var view: null
        property var cloud: null
        property var pages: []

        function init() {
            editor = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => editor.sceneLoader.scene && editor.sceneLoader.scene.pageCount === 1)
            Mirvale.module = editor.module
            Mirvale.canvas = editor.canvas
            Mirvale.editor = editor
            cloud = createTemporaryObject(_cloudComponent, _root)
            Mirvale.cloud = cloud
            view = createTemporaryObject(_viewComponent, _root)
            const scene = editor.sceneLoader.scene
            while (scene.pageCount < 4)
                scene.insertPage(scene.pageCount)
            pages = [scene.page(0), scene.page(1), scene.page(2), scene.page(3)]
            editor.commandStack.clear()
        }

        function cleanup() {
            Mirvale.cloud = null
            Mirvale.editor = null
            Mirvale.canvas = null
            Mirvale.module = null
        }

        function scenePages() {
            const scene = editor.sceneLoader.scene
            const list = []
            for (let i = 0; i < scene.pageCount; ++i)
                list.push(scene.page(i))
            return list
        }

        // Uploads pages 1 and 3 of the four.
        function chooseTwoOfFour() {
            view.uploadToCloud()
            tryVerify(() => view.pagePicker.opened)
            compare(view.pagePicker.title, "Select pages")
            verify(view.pagePicker.isToCloud)
            view.pagePicker.indexSelection = [1, 3]
            view.pagePicker.accept()
            compare(scenePages(), [pages[1], pages[3]])
            compare(view.pagePicker.deletePageCount, 2)
            verify(cloud.dataSyncOpen)
        }

        function test_cancelledDataSyncRestoresThePages() {
            chooseTwoOfFour()
            cloud.cancelDataSync()
            compare(scenePages(), pages)
            compare(view.pagePicker.deletePageCount, 0)
            verify(cloud.calls.indexOf("closeRoom") >= 0)
            verify(!cloud.dataSyncOpen)
            tryVerify(() => !view.visible)
        }

        // An image upload that fails while the room opens: the room closes, the pages come back
        // and the person is told.
        function test_failedUploadRestoresThePages() {
            const image = editor.canvas.insertImage(MVLContext.tempFolder + "picture.png",
                                                    { x: 10, y: 10, width: 40, height: 40 })
            verify(image)
            pages = scenePages()
            editor.commandStack.clear()
            cloud.uploadsSucceed = false
            view.uploadToCloud()
            tryVerify(() => view.pagePicker.opened)
            view.pagePicker.indexSelection = [0, 2]
            view.pagePicker.accept()
            tryVerify(() => editor.cloudFailures.length === 1)
            compare(editor.cloudFailures, ["Failed to open Cloud Whiteboard. Please try again."])
            compare(scenePages(), pages)
            compare(cloud.snapshot.stops, 1)
            compare(cloud.snapshot.scenes, 0)
            verify(!cloud.dataSyncOpen)
        }

        // A page that cannot be copied is missing from the choice: the pages that were not
        // chosen still leave by identity, never a neighbour in their place, and come back in
        // their places when the room does not open.
        function test_uncopiablePageLeavesTheRightPages() {
            exportProbe.cutFromModule(pages[1])
            ignoreWarning(/page 1 could not be copied/)
            view.uploadToCloud()
            tryVerify(() => view.pagePicker.opened)
            compare(view.pagePicker.entries.length, 3)
            view.pagePicker.indexSelection = [2]  // the copy of page 3
            view.pagePicker.accept()
            compare(scenePages(), [pages[1], pages[3]])
            compare(view.pagePicker.deletePageCount, 2)
            cloud.cancelDataSync()
            compare(scenePages(), pages)
        }

        function test_roomOpensWithTheChosenPages() {
            chooseTwoOfFour()
            tryVerify(() => cloud.snapshot.scenes === 1)
            cloud.snapshotFinished(true)
            verify(cloud.calls.indexOf("loadServerInfo") >= 0)
            view.handleBecomeHost()
            compare(cloud.mode, 4)  // ModeHost
            verify(!cloud.dataSyncOpen)
            verify(!editor.commandStack.canUndo)
            compare(editor.mode, MVLStyle.penMode)
            compare(scenePages(), [pages[1], pages[3]])
            tryVerify(() => !view.visible)
        }
    }
}
