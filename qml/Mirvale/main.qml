import QtQuick
import QtQuick.Controls
import Mirvale.Models
import Mirvale.Views

// The root window. Until the workspace shell replaces its content it shows one whiteboard on a
// new scene with the pen selected: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo.
ApplicationWindow {
    id: _root

    width: 1280
    height: 720
    visible: true
    title: Qt.application.displayName

    property url pendingProject

    // Called by the program for a project named on the command line or handed over by the system.
    function openProject(url) {
        pendingProject = url
    }

    // Called when the application is about to quit: unloads the views before the engine goes.
    function release() {
        _content.active = false
    }

    Loader {
        id: _content
        anchors.fill: parent
        sourceComponent: Rectangle {
            id: _board

            // Reached by tests and later shells through the loader's item.
            readonly property alias canvas: _canvas
            readonly property alias commandStack: _commands

            color: "white"

            MirvaleModule {
                id: _registry
            }

            MVLCommandStack {
                id: _commands
            }

            MVLCanvasView {
                id: _canvas

                anchors.fill: parent
                focus: true
                module: _registry
                mode: MVLCanvasView.ModePolyline
                lineColor: "black"
                lineWidth: 4
                defaultBackgroundColor: "white"

                Component.onCompleted: {
                    const scene = _registry.createSceneModel(_board)
                    scene.viewport = Qt.size(1920, 1080)
                    scene.commandStack = _commands
                    scene.insertPage(0)
                    sceneModel = scene
                }
            }

            Shortcut {
                sequences: [StandardKey.Undo]
                onActivated: {
                    _canvas.finishEditing(true)
                    _commands.undo()
                }
            }
            Shortcut {
                sequences: ["Ctrl+Y", "Ctrl+Shift+Z"]
                onActivated: {
                    _canvas.finishEditing(true)
                    _commands.redo()
                }
            }
        }
    }
}
