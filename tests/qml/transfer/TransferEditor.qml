import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// A stand-in for the editor with the functions the transfer calls back: each call goes into one
// log, in order, with the number of requests the server had seen by then. Registry, scene,
// canvas, selection and the transfer itself are real; the canvas takes drops as the editor's
// canvas does, through dropOnCanvas.
Item {
    id: _editor

    property int mode: MVLStyle.penMode
    property var calls: []
    property int closedPops: 0
    readonly property alias canvas: _canvas
    readonly property alias selection: _selection
    readonly property alias sceneLoader: _loader
    readonly property var transfer: _transferLoader.item

    function insertImages(files, templateList, dropPosition) {
        const list = []
        for (let i = 0; i < files.length; ++i)
            list.push(String(files[i]))
        _record({ "fn": "insertImages", "files": list, "templateList": templateList,
                  "position": dropPosition })
    }

    function insertImage(url, props) {
        _record({ "fn": "insertImage", "url": String(url), "props": props })
    }

    function insertText(text, props) {
        _record({ "fn": "insertText", "text": text, "props": props })
    }

    function closeAllPop() {
        ++closedPops
    }

    function openMediaWarning(message) {
        _record({ "fn": "openMediaWarning", "message": message })
    }

    function dropOnCanvas(drop) {
        return transfer.dropOnCanvas(drop)
    }

    function callsOf(fn) {
        return calls.filter(function(call) { return call.fn === fn })
    }

    function _record(call) {
        call.requests = probe.allRequestCount()
        calls = calls.concat([call])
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
        selection: _selection

        MVLSelection {
            id: _selection
        }

        DropArea {
            objectName: "dropArea"
            anchors.fill: parent
            onDropped: (drop) => _editor.dropOnCanvas(drop)
        }
    }

    // The transfer is internal to the editor's module: it is made from its file.
    Loader {
        id: _transferLoader

        anchors.fill: parent
        source: "qrc:/qml/Mirvale/MVLEditorTransfer.qml"
        onLoaded: {
            item.editor = _editor
            item.canvas = _canvas
        }
    }

    Component.onCompleted: _loader.reset()
}
