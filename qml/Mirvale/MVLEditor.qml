import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.InteractiveTools
import Mirvale.Models
import Mirvale.Toolbars
import Mirvale.Views

// The editor while its full hub is not built: one whiteboard with the pen selected, its command
// stack and scene loader. Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo. The file flows that need
// the main toolbar (open, save, the save question) go through `toolBar`.
Item {
    id: _editor

    // The item-type registry; the workspace hands in its own.
    property var module: null
    // The main toolbar, owner of the save question and the file dialogs.
    property Item toolBar: _toolBar

    readonly property alias canvas: _canvas
    readonly property alias selection: _selection
    readonly property alias sceneLoader: _sceneLoader
    readonly property alias commandStack: _commands
    readonly property alias widgetView: _widgetView
    // Why the last document could not be opened; empty when it could.
    property string openProblem

    // Ends whatever is being edited; `saveChanges` false drops an edit in progress.
    function finishEditing(saveChanges, includingCanvas) {
        if (includingCanvas === undefined || includingCanvas)
            _canvas.finishEditing(saveChanges === undefined ? true : saveChanges)
    }

    function undo() {
        finishEditing()
        _commands.undo()
    }

    function redo() {
        finishEditing()
        _commands.redo()
    }

    // Asks whether to save before the scene is replaced, then runs callback (the main toolbar's
    // question). Without a toolbar nothing can be saved: with nothing to undo the callback runs,
    // otherwise it is dropped so that no edit is lost without the user's word.
    function openSaveWarning(callback, notCancelable) {
        if (toolBar && typeof toolBar.openSaveWarning === "function") {
            toolBar.openSaveWarning(callback, notCancelable === true)
            return
        }
        finishEditing()
        if (!_commands.canUndo) {
            if (typeof callback === "function")
                callback()
            return
        }
        console.warn("[FAIL] MVLEditor.openSaveWarning: no toolbar to ask with; nothing done")
    }

    // Loads a document into the whiteboard through the main toolbar's file flow; without a
    // toolbar a document that cannot be read leaves the current scene and says why.
    // callback(ok) runs when the load has ended.
    function loadScene(url, callback) {
        if (toolBar && typeof toolBar.loadScene === "function") {
            toolBar.loadScene(url, callback)
            return
        }
        finishEditing(false)
        _sceneLoader.load(url, function(ok, source, warnings, errors) {
            if (ok) {
                openProblem = ""
            } else {
                openProblem = qsTr("%1 could not be opened.").arg(_editor.displayName(source))
                              + "\n\n" + errors.join("\n")
                _problem.open()
            }
            if (typeof callback === "function")
                callback(ok)
        })
    }

    function openScene() {
        if (toolBar && typeof toolBar.openScene === "function")
            toolBar.openScene()
        else
            console.info("[SKIP] MVLEditor.openScene: no toolbar to open with")
    }

    function saveScene(saveType, type, callback) {
        if (toolBar && typeof toolBar.saveScene === "function") {
            toolBar.saveScene(saveType, type, callback)
            return
        }
        console.info("[SKIP] MVLEditor.saveScene: no toolbar to save with")
        if (typeof callback === "function")
            callback(false)
    }

    // A new, empty whiteboard; what was being edited is dropped.
    function resetScene(callback) {
        finishEditing(false)
        _sceneLoader.reset()
        if (typeof callback === "function")
            callback()
    }

    function displayName(url) {
        const text = url.toString()
        return text.startsWith("file:") ? decodeURIComponent(text.substring(7)) : text
    }

    MVLCommandStack {
        id: _commands
    }

    // Owns the scene on the canvas: a new one starts with one page, and a document without pages
    // gets one so that there is always something to draw on.
    MVLSceneLoader {
        id: _sceneLoader

        module: _editor.module
        commandStack: _commands
        viewport: Qt.size(1920, 1080)
        canvasSize: Qt.size(_canvas.width, _canvas.height)

        onNewCompleted: (scene) => scene.insertPage(0)
        onLoadCompleted: (scene) => {
            if (scene.pageCount === 0)
                scene.insertPage(0)
        }
    }

    MVLCanvasView {
        id: _canvas

        anchors.fill: parent
        focus: true
        module: _editor.module
        mode: MVLCanvasView.ModePolyline
        lineColor: "black"
        lineWidth: 4
        defaultBackgroundColor: "white"
        sceneModel: _sceneLoader.scene

        // The trails and the selection with its handles.
        selection: _selection
        eraser: _eraser
        deathray: _deathray
        laserPointer: _laserPointer

        MVLSelection {
            id: _selection
            isBusy: _canvas.coordinator.isAcquiring
        }
        MVLPathShape {
            id: _eraser
            visible: false
            lineCap: Qt.RoundCap
            strokeColor: "#40808080"
            strokeWidth: 32
            highlightedColor: "transparent"
            endItem: MVLOvalShape {
                width: 32
                height: 32
                strokeWidth: 2
                strokeColor: "#a0a0a0"
                fillColor: "#c0e0e0e0"
            }
        }
        MVLPathShape {
            id: _deathray
            visible: false
            strokeColor: "#a0a0a0"
            strokeWidth: 4
            lineCap: Qt.FlatCap
            dashPattern: [2, 1]
        }
        MVLPathShape {
            id: _laserPointer
            visible: false
            lineCap: Qt.RoundCap
            strokeColor: "#80ff3b30"
            strokeWidth: 8
            highlightedColor: "transparent"
            endItem: MVLOvalShape {
                width: 8 + strokeWidth
                height: width
                strokeWidth: _laserPointer.highlighted ? 6 : 0
                strokeColor: "#66ff3b30"
                fillColor: "#ff3b30"
            }
        }
    }

    // Long opens and saves show how far they are: a thin bar along the bottom edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 6
        color: "#dde3ea"
        visible: _sceneLoader.loading || _sceneLoader.saving

        Rectangle {
            height: parent.height
            width: parent.width * (_sceneLoader.loading ? _sceneLoader.loadProgress : _sceneLoader.saveProgress)
            color: "#2f6fdf"
        }
    }

    // The classroom widgets over the whiteboard.
    MVLWidgetsView {
        id: _widgetView
        anchors.fill: parent
    }

    MVLToolBar {
        id: _toolBar
        anchors.fill: parent
        editor: _editor
    }

    Shortcut {
        sequences: [StandardKey.Undo]
        onActivated: _editor.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Y", "Ctrl+Shift+Z"]
        onActivated: _editor.redo()
    }

    Dialog {
        id: _problem

        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 640)
        modal: true
        title: qsTr("Open document")
        standardButtons: Dialog.Ok

        Label {
            width: parent.width
            text: _editor.openProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
