import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Stationeries
import Mirvale.Views

// A whiteboard of the real parts (registry, command stack, scene loader, the program's canvas)
// with the stationery host over it, as the editor lays them out. A small editor object gives the
// host the editor functions it calls, each recorded and carried out on the real canvas.
Item {
    id: _scene

    readonly property alias canvas: _canvas
    readonly property alias tools: _tools
    readonly property alias editor: _editor
    readonly property alias analytics: _analytics
    readonly property QtObject page: _canvas.pageModel
    readonly property int itemCount: page ? page.items.count : -1

    width: 1920
    height: 1080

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

    MVLCanvas {
        id: _canvas

        anchors.fill: parent
        module: _registry
        mode: _editor.mode === MVLStyle.selectMode ? MVLCanvasView.ModeSelect : MVLCanvasView.ModePolyline
        lineWidth: 6
        sceneModel: _loader.scene
        tools: _tools.drawingToolViews
    }

    MVLToolsView {
        id: _tools

        anchors.fill: parent
        canvas: _canvas
        editor: _editor
        analytics: _analytics
        penWidth: _canvas.lineWidth
        penColor: _canvas.lineColor
    }

    // The analytics events the host fires, as [category, action, label].
    QtObject {
        id: _analytics

        property var events: []

        function fire(category, action, label) {
            events = events.concat([label === undefined ? [category, action] : [category, action, label]])
        }
    }

    QtObject {
        id: _editor

        property int mode: MVLStyle.penMode
        property int lastPenMode: MVLStyle.penMode
        property Item toolbar: null
        property var calls: []

        function record(name) {
            calls = calls.concat([name])
        }
        function finishEditing(saveChanges = true, includingCanvas = true) {
            record("finishEditing")
            if (includingCanvas)
                _canvas.finishEditing(saveChanges)
        }
        function closeAllPop() {
            record("closeAllPop")
        }
        function insertShape(points, edges, props) {
            record("insertShape")
            return _canvas.insertPolygon(points, props)
        }
        function insertText(text, props, deleteSelection) {
            record("insertText")
            if (deleteSelection)
                _canvas.deleteSelectedItems()
            return _canvas.insertText(text, props)
        }
        function insertImages(urls) {
            record("insertImages")
        }
        function openMediaWarning(message) {
            record("openMediaWarning")
        }
    }

    Component.onCompleted: _loader.reset()
}
