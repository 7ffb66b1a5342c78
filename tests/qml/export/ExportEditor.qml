import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// A whiteboard with the faces the export views call on the editor: a real registry, command
// stack, scene loader and canvas, and page deletion as one undo step per page. What it was asked
// to save or show is kept for the tests.
Item {
    id: _editor

    readonly property alias module: _registry
    readonly property alias canvas: _canvas
    readonly property alias commandStack: _commands
    readonly property alias sceneLoader: _loader
    property int mode: MVLStyle.selectMode
    // Messages of the cloud failure dialog, in order.
    property var cloudFailures: []

    function deletePage(index) {
        const page = _canvas.pageModelAt(index)
        if (!page)
            return
        _canvas.tryUpdatePage(page, "Delete page", function (transaction) {
            if (!transaction)
                return false
            return _canvas.deletePage(_canvas.indexOfPage(page))
        })
    }

    function openCloudFailDialog(message) {
        cloudFailures = cloudFailures.concat([message])
    }

    anchors.fill: parent

    MirvaleModule {
        id: _registry
    }

    MVLCommandStack {
        id: _commands
    }

    MVLSceneLoader {
        id: _loader

        module: _registry
        commandStack: _commands
        viewport: Qt.size(_canvas.width, _canvas.height)
        canvasSize: Qt.size(_canvas.width, _canvas.height)
        onNewCompleted: (scene) => scene.insertPage(0)
    }

    MVLCanvasView {
        id: _canvas

        anchors.fill: parent
        module: _registry
        mode: MVLCanvasView.ModeSelect
        defaultBackgroundColor: "white"
        sceneModel: _loader.scene
    }

    Component.onCompleted: _loader.reset()
}
