import QtQuick
import QtQuick.Scene3D
import Qt3D.Core
import Qt3D.Render
import Qt3D.Extras
import Mirvale
import Mirvale.Models
import Mirvale.Controls

// The view of a 3D item: the model in a Qt 3D scene, lit from the front and the back, drawn only
// when something changed. While it is the one selected item a round button in its centre turns
// the model by dragging; the turn is written to the item when the drag ends.
Item {
    id: _self

    property MVLThreeDModel model
    property point frameMargins: Qt.point(0, 0)
    // Mirrored from the model.
    property url url
    property var assets: []
    property quaternion rotations: Qt.quaternion(1, 0, 0, 0)
    // The command of the insertion that made this item, discarded when its file fails to load.
    property var linkCommand: null

    readonly property alias mesh: _mesh
    readonly property bool isLoaded: _mesh.isLoaded
    readonly property bool isDragging: _rotateArea.pressed
    property int loadResult: -2
    property string _attempted
    property alias host: _host

    function onApplyFromModel(model) {
        assets = model.assets
        url = model.url
        rotations = model.rotations
    }

    function onApplyToModel(model) {
        model.assets = assets
        model.url = url
        model.rotations = rotations
    }

    // Loads the model file once it is listed among the item's files.
    function load() {
        // Each file is tried once: a failure is reported once, not on every later assets change.
        if (url.toString() === "" || !_hasAsset(url) || _attempted === url.toString())
            return
        _attempted = url.toString()
        _mesh.source = url.toString()
        loadResult = _mesh.loadModelFromFile(_root, _camera, url.toString(), assets)
        if (loadResult !== 0)
            _failed()
    }

    function _hasAsset(file) {
        for (let i = 0; i < assets.length; ++i) {
            if (assets[i].toString() === file.toString())
                return true
        }
        return false
    }

    function _failed() {
        _host.showMediaWarning("File read error ! Select another file.")
        if (linkCommand) {
            const stack = model && model.scene ? model.scene.commandStack
                                               : (_host.theEditor ? _host.theEditor.commandStack : null)
            if (stack)
                stack.discard(linkCommand)
            linkCommand = null
        }
    }

    onUrlChanged: load()
    onAssetsChanged: load()
    onRotationsChanged: _mesh.rotations = rotations

    MVLMediaHost {
        id: _host
    }

    MVLMesh {
        id: _mesh
        rootEntity: _root
    }

    Connections {
        target: _self.model
        function onUrlChanged() { _self.url = _self.model.url }
        function onAssetsChanged() { _self.assets = _self.model.assets }
        function onRotationsChanged() { _self.rotations = _self.model.rotations }
    }

    Scene3D {
        id: _scene
        objectName: "scene3d"
        anchors.fill: parent
        aspects: ["render", "logic"]
        multisample: true

        Entity {
            id: _root

            Camera {
                id: _camera
                projectionType: CameraLens.PerspectiveProjection
                fieldOfView: 45
                nearPlane: 0.01
                farPlane: 100000
                aspectRatio: _scene.width / Math.max(1, _scene.height)
                position: Qt.vector3d(0, 0, 10)
                viewCenter: Qt.vector3d(0, 0, 0)
                upVector: Qt.vector3d(0, 1, 0)
            }

            components: [
                RenderSettings {
                    renderPolicy: RenderSettings.OnDemand
                    activeFrameGraph: RenderSurfaceSelector {
                        Viewport {
                            normalizedRect: Qt.rect(0, 0, 1, 1)
                            ClearBuffers {
                                buffers: ClearBuffers.ColorDepthBuffer
                                clearColor: "transparent"
                                CameraSelector {
                                    camera: _camera
                                    RenderStateSet {
                                        renderStates: [
                                            CullFace { mode: CullFace.NoCulling },
                                            DepthTest { depthFunction: DepthTest.Less }
                                        ]
                                    }
                                }
                            }
                        }
                    }
                }
            ]

            // Two white lights, along and against the camera's view direction.
            Entity {
                components: [
                    DirectionalLight {
                        color: "white"
                        intensity: 0.75
                        worldDirection: _camera.viewVector.normalized()
                    }
                ]
            }
            Entity {
                components: [
                    DirectionalLight {
                        color: "white"
                        intensity: 0.75
                        worldDirection: _camera.viewVector.normalized().times(-1)
                    }
                ]
            }
        }
    }

    Rectangle {
        id: _rotateButton
        objectName: "rotateButton"
        readonly property real side: Math.min(_self.width, _self.height)
        anchors.centerIn: parent
        width: side < 124 ? Math.max(15, Math.min(60, side - 64)) : 60
        height: width
        radius: width / 2
        visible: _host.isOnlySelected(_self.model)
        color: "#ffffff"
        opacity: _rotateArea.pressed ? 0 : 1
        border.color: "#d9d9d9"
        MVLIconImage {
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: width
            pictureName: "button/control/rotate"
        }
        MouseArea {
            id: _rotateArea
            anchors.fill: parent
            preventStealing: true
            property point last
            onPressed: mouse => {
                last = mapToItem(_self, mouse.x, mouse.y)
                _mesh.pressPoint = Qt.vector2d(last.x, last.y)
            }
            onPositionChanged: mouse => {
                const point = mapToItem(_self, mouse.x, mouse.y)
                _mesh.createRotation(Qt.vector2d(last.x, last.y), Qt.vector2d(point.x, point.y),
                                     Qt.size(_self.width, _self.height), _camera)
                _self.rotations = _mesh.rotations
                last = point
            }
            onReleased: _self.commitRotations()
        }
    }

    // Writes the turn to the item in one titled edit (directly when no canvas holds the view).
    function commitRotations() {
        if (!model)
            return
        const canvas = _host.theCanvas
        if (!canvas) {
            model.rotations = rotations
            return
        }
        const target = model, value = rotations
        canvas.tryUpdateItem(target, "Rotate 3D model", transaction => {
            if (transaction)
                target.rotations = value
            else
                _self.rotations = target.rotations
        })
    }
}
