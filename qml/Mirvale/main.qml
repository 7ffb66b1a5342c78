import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The root window. Until the workspace shell replaces its content it shows one whiteboard with
// the pen selected: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo. A document named on the command
// line or handed over by the system opens into it; one that cannot be read leaves the empty
// scene and says why.
ApplicationWindow {
    id: _root

    width: 1280
    height: 720
    visible: true
    title: Qt.application.displayName

    // The project asked for last, and why it could not be opened (empty when it could).
    property url pendingProject
    property string openProblem
    // The whiteboard while it is loaded (its canvas, command stack and scene loader).
    readonly property Item board: _content.item

    // Called by the program for a project named on the command line or handed over by the system.
    function openProject(url) {
        pendingProject = url
        if (_content.item)
            _content.item.open(url)
    }

    function reportOpenFailure(url, errors) {
        openProblem = qsTr("%1 could not be opened.").arg(url.toString().startsWith("file:")
                                                              ? decodeURIComponent(url.toString().substring(7))
                                                              : url.toString())
                      + "\n\n" + errors.join("\n")
        _problem.open()
    }

    // Called when the application is about to quit: unloads the views before the engine goes.
    function release() {
        _problem.close()
        _keyboard.active = false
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
            readonly property alias sceneLoader: _loader

            function open(url) {
                _loader.load(url, function(ok, source, warnings, errors) {
                    if (!ok)
                        _root.reportOpenFailure(source, errors)
                    else
                        _root.openProblem = ""
                })
            }

            color: "white"

            Component.onCompleted: {
                if (_root.pendingProject.toString() !== "")
                    open(_root.pendingProject)
            }

            MirvaleModule {
                id: _registry
            }

            MVLCommandStack {
                id: _commands
            }

            // Owns the scene on the canvas: a new one starts with one page, and a document
            // without pages gets one so that there is always something to draw on.
            MVLSceneLoader {
                id: _loader

                module: _registry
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
                module: _registry
                mode: MVLCanvasView.ModePolyline
                lineColor: "black"
                lineWidth: 4
                defaultBackgroundColor: "white"
                sceneModel: _loader.scene

                // ---- erasers, laser pointer, select ----
                // The trails and the selection with its handles; literal looks until the style
                // exists.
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
                visible: _loader.loading || _loader.saving

                Rectangle {
                    height: parent.height
                    width: parent.width * (_loader.loading ? _loader.loadProgress : _loader.saveProgress)
                    color: "#2f6fdf"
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

    Dialog {
        id: _problem

        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 640)
        modal: true
        title: qsTr("Open document")
        standardButtons: Dialog.Ok

        Label {
            width: parent.width
            text: _root.openProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    // The on-screen keyboard along the bottom, over everything, when it is this run's input method.
    Loader {
        id: _keyboard

        anchors.fill: parent
        z: 1000
        active: MVLContext.keyboardAvailable
        sourceComponent: MVLKeyboardPanel {}
    }
}
