import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Toolbars

// A whiteboard with the faces the import and share flows call on the editor: a real registry,
// command stack, scene loader, canvas and the real main toolbar. Inserts of single items are
// recorded (their own flows lie elsewhere); page imports go through the real scene import.
Item {
    id: _editor

    property int mode: MVLStyle.penMode
    property var inserted: []
    readonly property alias module: _registry
    readonly property alias canvas: _canvas
    readonly property alias commandStack: _commands
    readonly property alias sceneLoader: _loader
    readonly property alias toolBar: _toolBar
    property Item navigatorView: null
    property Item memberListView: null

    function finishEditing() {
        _canvas.finishEditing(true)
    }

    function saveScene(saveType, type, callback) {
        _toolBar.saveScene(saveType, type, callback)
    }

    function insertImage(url, props) {
        inserted = inserted.concat([{ fn: "insertImage", url: String(url), props: props }])
    }

    function insertVideo(url, title, props) {
        inserted = inserted.concat([{ fn: "insertVideo", url: String(url), title: title, props: props }])
    }

    function insertAudio(url, title) {
        inserted = inserted.concat([{ fn: "insertAudio", url: String(url), title: title }])
    }

    function insertThreeDModel(file, assets) {
        inserted = inserted.concat([{ fn: "insertThreeDModel", url: String(file),
                                      assets: Array.from(assets).map(String) }])
    }

    function importDocument(...args) {
        MVLSceneImport.canvas = _canvas
        return MVLSceneImport.importDocument(...args)
    }

    function importPages(pageModels, autoFit, callback) {
        MVLSceneImport.canvas = _canvas
        return MVLSceneImport.importPages(pageModels, autoFit, callback)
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
        mode: MVLCanvasView.ModeSelect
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
