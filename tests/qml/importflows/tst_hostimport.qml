import QtQuick
import QtTest
import Mirvale

// Pages of a whiteboard file imported into a hosted room through the real toolbar, picker,
// scene import and command stack: their pictures go up a few at a time, the room hears of the
// import once, and a failure takes the import back.
TestCase {
    id: _test

    name: "HostImport"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: _editorComponent
        ImportEditor {}
    }

    Component {
        id: _cloudComponent
        TestCloud {}
    }

    property var editor
    property var cloud
    property var flows

    function init() {
        editor = createTemporaryObject(_editorComponent, _test)
        tryVerify(() => editor.canvas.sceneModel && editor.canvas.sceneModel.pageCount === 1)
        // A page with something on it: imported pages go after it.
        verify(editor.canvas.insertRect(Qt.rect(0, 0, 50, 50), {}))
        editor.commandStack.clear()
        cloud = createTemporaryObject(_cloudComponent, _test, { mode: 4 })
        Mirvale.cloud = cloud
        editor.canvas.coordinator = probe.coordinator()
        probe.clearCoordinator()
        flows = editor.toolBar.importFlows
    }

    function cleanup() {
        editor.canvas.coordinator = null
        Mirvale.cloud = null
    }

    // A .mirvale file whose pages hold the given numbers of pictures (and one rectangle each).
    function documentWith(name, picturesPerPage) {
        const maker = createTemporaryObject(_editorComponent, _test)
        tryVerify(() => maker.canvas.sceneModel && maker.canvas.sceneModel.pageCount === 1)
        picturesPerPage.forEach(function(count, index) {
            if (index > 0)
                maker.canvas.insertPage()
            maker.canvas.pageIndex = index
            for (let i = 0; i < count; ++i)
                verify(maker.canvas.insertImage(probe.writeImage(name + index + "_" + i + ".png", 20, 20, "blue"), {}))
            verify(maker.canvas.insertRect(Qt.rect(10, 10, 100, 80), {}))
        })
        const file = probe.folder("docs").toString() + name + ".mirvale"
        let saved = null
        maker.sceneLoader.save(file, function(ok) { saved = ok })
        tryVerify(() => saved !== null, 10000)
        verify(saved)
        maker.destroy()
        return file
    }

    function importIntoRoom(file) {
        flows.openForIwb(file)
        tryVerify(() => flows.importView.opened, 10000)
        flows.importView.accept()
    }

    function importHooks() {
        return probe.coordinatorCalls().filter(c => c.hook === "notifyImportPages")
    }

    function test_importedPagesAreSharedOnceAndCannotBeUndone() {
        const file = documentWith("shared", [2, 1])
        importIntoRoom(file)
        tryVerify(() => importHooks().length === 1, 10000)
        const scene = editor.canvas.sceneModel
        compare(scene.pageCount, 3)
        const hook = importHooks()[0]
        verify(hook.from === scene.page(1) && hook.to === scene.page(2))
        compare(cloud.uploadedUrls.length, 3)
        verify(cloud.log.indexOf("startForPages:2") >= 0, cloud.log)
        verify(cloud.log.indexOf("loadServerInfo") >= 0, cloud.log)
        verify(cloud.log.indexOf("closeDataSyncView") >= 0, cloud.log)
        verify(!editor.commandStack.canUndo, "the shared import is final")
        wait(100)
        compare(importHooks().length, 1)
        verify(!editor.toolBar.warningDialog.opened)
    }

    // However many pictures there are, four uploads at most run at once.
    function test_atMostFourUploadsAtOnce() {
        cloud.autoAnswer = null
        importIntoRoom(documentWith("many", [3, 3]))
        tryVerify(() => cloud.pendingUploads.length === 4, 10000)
        wait(100)
        compare(cloud.pendingUploads.length, 4)
        cloud.answerUpload(true)
        tryVerify(() => cloud.pendingUploads.length === 4, 5000)
        while (cloud.pendingUploads.length > 0)
            cloud.answerUpload(true)
        tryVerify(() => importHooks().length === 1, 10000)
        compare(cloud.maxPendingUploads, 4)
        compare(cloud.uploadedUrls.length, 6)
    }

    // A failed upload in a hosted room takes the import back (the room-opening failure handler
    // does nothing there) and tells the user; nothing is published.
    function test_failedUploadRollsBack_data() {
        return [
            { tag: "upload refused", insecure: false },
            { tag: "picture from a plain http link", insecure: true },
        ]
    }

    function test_failedUploadRollsBack(data) {
        cloud.autoAnswer = !data.insecure ? false : true
        flows.openForIwb(documentWith("failing", [2, 1]))
        tryVerify(() => flows.importView.opened, 10000)
        if (data.insecure)
            flows.importView.entries[0].items.get(0).sourceUrl = "http://pictures.example.test/a.png"
        flows.importView.accept()
        tryVerify(() => editor.toolBar.warningDialog.opened, 10000)
        compare(editor.toolBar.warningDialog.text, "Import files fail. Plesase try again.")
        compare(editor.canvas.sceneModel.pageCount, 1)
        verify(cloud.log.indexOf("stopSnapshot") >= 0, cloud.log)
        verify(cloud.log.indexOf("startForPages:2") < 0, cloud.log)
        wait(200)
        compare(importHooks().length, 0)
        compare(editor.canvas.sceneModel.pageCount, 1)
        verify(cloud.uploadedUrls.every(u => u.indexOf("pictures.example.test") < 0), cloud.uploadedUrls)
    }

    function test_failedSnapshotRollsBack() {
        cloud.snapshotOk = false
        importIntoRoom(documentWith("snapshot", [1]))
        tryVerify(() => editor.toolBar.warningDialog.opened, 10000)
        compare(editor.toolBar.warningDialog.text, "Import files fail. Plesase try again.")
        compare(editor.canvas.sceneModel.pageCount, 1)
        compare(importHooks().length, 0)
    }
}
