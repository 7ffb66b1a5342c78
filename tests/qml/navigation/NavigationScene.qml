import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// A whiteboard made of the real parts: registry, command stack, scene loader and canvas, with a
// small stand-in for the editor hub that records the page calls of the strip and carries them out
// on the canvas as the hub does (one titled step each, the target page made current).
Item {
    id: _scene

    readonly property alias canvas: _canvas
    readonly property alias loader: _loader
    readonly property alias commandStack: _commands
    readonly property alias editor: _editor
    readonly property QtObject sceneModel: _loader.scene

    // Replaces the scene by one with `count` pages, each with its own background colour when
    // `colours` gives one; page 0 is current.
    function makePages(count, colours) {
        _loader.reset()
        const scene = _loader.scene
        while (scene.pageCount < count)
            _canvas.insertPage(scene.pageCount)
        for (let i = 0; i < count; ++i) {
            if (colours && colours[i])
                scene.page(i).backgroundColor = colours[i]
        }
        _canvas.pageIndex = 0
        _commands.clear()
        _editor.calls = []
    }

    // Runs `draw(canvas)` with page `at` current, then goes back to page 0.
    function onPage(at, draw) {
        _canvas.pageIndex = at
        draw(_canvas)
        _canvas.pageIndex = 0
    }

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
        lineColor: "black"
        lineWidth: 8
        defaultBackgroundColor: "white"
        sceneModel: _loader.scene
    }

    Item {
        id: _editor

        property var calls: []
        readonly property int pageIndex: _canvas.pageIndex

        function record(name, args) {
            calls = calls.concat([name + "(" + Array.prototype.slice.call(args).join(",") + ")"])
        }
        function selectPage(at) {
            record("selectPage", arguments)
            _canvas.pageIndex = at
        }
        function movePage(from, to) {
            record("movePage", arguments)
            if (from !== to && _canvas.movePage(from, to))
                _canvas.pageIndex = to
        }
        function duplicatePage(from, to) {
            record("duplicatePage", arguments)
            if (_canvas.duplicatePage(from, to))
                _canvas.pageIndex = to
        }
        function insertPage(at) {
            record("insertPage", arguments)
            if (_canvas.insertPage(at))
                _canvas.pageIndex = at
        }
        function deletePage(at) {
            record("deletePage", arguments)
            _canvas.deletePage(at)
        }
    }

    Component.onCompleted: _loader.reset()
}
