import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// A whiteboard with the faces the menu calls on the editor: a real registry, command stack,
// scene loader and canvas drawing with the pen, and the real main toolbar for the file flows.
// resetScene and openScene are counted so tests can see which command ran.
Item {
    id: _editor

    readonly property alias module: _registry
    readonly property alias canvas: _canvas
    readonly property alias commandStack: _commands
    readonly property alias sceneLoader: _loader
    readonly property alias toolBar: _toolBar
    property int resets: 0
    property int opens: 0

    function finishEditing() {
        _canvas.finishEditing(true)
    }

    function saveScene(saveType, type, callback) {
        _toolBar.saveScene(saveType, type, callback)
    }

    function resetScene(callback) {
        ++resets
        _loader.reset()
        if (callback)
            callback()
    }

    function openScene() {
        ++opens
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
        viewport: Qt.size(1920, 1080)
        canvasSize: Qt.size(_canvas.width, _canvas.height)
        onNewCompleted: (scene) => scene.insertPage(0)
    }

    MVLCanvasView {
        id: _canvas

        anchors.fill: parent
        module: _registry
        mode: MVLCanvasView.ModePolyline
        lineColor: "black"
        lineWidth: 4
        defaultBackgroundColor: "white"
        sceneModel: _loader.scene
    }

    MVLToolBar {
        id: _toolBar

        anchors.fill: parent
        editor: _editor
    }

    Component.onCompleted: _loader.reset()
}
