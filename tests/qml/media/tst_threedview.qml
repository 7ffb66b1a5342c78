import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The 3D view drawing model files written by the test through Qt 3D on the virtual X server.
Item {
    id: _root
    width: 500
    height: 500

    StandInCanvas {
        id: _canvas
    }
    StandInEditor {
        id: _editor
    }

    Component {
        id: _modelComponent
        MVLThreeDModel {}
    }
    Component {
        id: _viewComponent
        MVLThreeDView {
            width: 400
            height: 400
        }
    }

    TestCase {
        name: "ThreeDView"
        when: windowShown

        function makeView(url, assets, linkCommand) {
            const model = createTemporaryObject(_modelComponent, _root)
            model.size = Qt.size(400, 400)
            const view = createTemporaryObject(_viewComponent, _root)
            view.host.canvas = _canvas
            view.host.editor = _editor
            view.linkCommand = linkCommand || null
            view.model = model
            model.url = url
            model.assets = assets
            view.onApplyFromModel(model)
            waitForRendering(view)
            return view
        }

        function cleanup() {
            _editor.warnings = []
            _editor.discarded = []
            _canvas.updates = []
            _canvas.select([])
        }

        // Pixels whose colour differs from the view's corner, which the model never covers.
        function drawnPixels(item) {
            const image = grabImage(item)
            const background = image.pixel(1, 1)
            let drawn = 0
            for (let y = 0; y < item.height; y += 10) {
                for (let x = 0; x < item.width; x += 10) {
                    if (!Qt.colorEqual(image.pixel(x, y), background))
                        ++drawn
                }
            }
            return drawn
        }

        function test_cubeIsDrawn() {
            const view = makeView(fixtures.cube, [fixtures.cube])
            compare(view.loadResult, 0)
            tryCompare(view, "isLoaded", true, 20000)
            tryVerify(() => drawnPixels(view) > 100, 10000, "the cube covers the middle of the view")
            compare(_editor.warnings, [])
        }

        function test_fileNotAmongAssetsIsNeverLoaded() {
            const view = makeView(fixtures.cube, [fixtures.triangleStl])
            compare(view.loadResult, -2)
            compare(view.mesh.source.toString(), "")
            compare(_editor.warnings, [])
        }

        function test_failingFileDiscardsInsertion_data() {
            return [
                { tag: "no faces", file: "facelessModel" },
                { tag: "damaged FBX", file: "fbxModel" }
            ]
        }

        function test_failingFileDiscardsInsertion(data) {
            const command = { title: "Insert 3D Model" }
            ignoreWarning(/\[FAIL\] 3D model could not be read/)
            const view = makeView(fixtures[data.file], [fixtures[data.file]], command)
            verify(view.loadResult !== 0)
            compare(_editor.warnings, ["File read error ! Select another file."])
            compare(_editor.discarded, [command])
            compare(view.linkCommand, null)
        }

        function test_modelFormats_data() {
            return [
                { tag: "OBJ", file: "cube", result: 0 },
                { tag: "ASCII STL", file: "triangleStl", result: 0 },
                { tag: "binary STL", file: "binaryStl", result: 0 },
                { tag: "ASCII PLY", file: "asciiPly", result: 0 },
                { tag: "binary PLY", file: "binaryPly", result: 0 },
                { tag: "STL shorter than its count", file: "truncatedStl", result: -1 },
                { tag: "PLY with more vertices claimed than held", file: "lyingPly", result: -1 },
                { tag: "OBJ without faces", file: "facelessModel", result: -1 },
                { tag: "FBX from the assimp command", file: "exportedFbx", result: 0 },
                { tag: "damaged FBX", file: "fbxModel", result: -1 }
            ]
        }

        function test_modelFormats(data) {
            if (data.result === -1)
                ignoreWarning(/\[FAIL\] 3D model could not be read/)
            const view = makeView(fixtures[data.file], [fixtures[data.file]])
            compare(view.loadResult, data.result)
            if (data.result === 0)
                tryCompare(view, "isLoaded", true, 20000)
        }

        function test_dragTurnsModel() {
            const view = makeView(fixtures.cube, [fixtures.cube])
            tryCompare(view, "isLoaded", true, 20000)
            _canvas.select([view.model])
            const button = findRotate(view)
            verify(button.visible)
            const r = view.model.rotations
            const before = { scalar: r.scalar, x: r.x, y: r.y, z: r.z }
            mousePress(button, button.width / 2, button.height / 2)
            mouseMove(button, button.width / 2 + 40, button.height / 2 + 10, -1, Qt.LeftButton)
            verify(button.opacity === 0, "the button is transparent while dragging")
            mouseMove(button, button.width / 2 + 80, button.height / 2 + 20, -1, Qt.LeftButton)
            mouseRelease(button, button.width / 2 + 80, button.height / 2 + 20)
            const after = view.model.rotations
            verify(Math.abs(after.scalar - before.scalar) + Math.abs(after.x - before.x)
                   + Math.abs(after.y - before.y) + Math.abs(after.z - before.z) > 0.01,
                   "the model turned")
            compare(view.model.rotations, view.mesh.rotations)
            compare(_canvas.updates, ["Rotate 3D model"])
        }

        function findRotate(item) {
            if (item.objectName === "rotateButton")
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findRotate(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function test_rotateButtonSize_data() {
            return [
                { tag: "large item", side: 400, size: 60 },
                { tag: "small item", side: 100, size: 36 },
                { tag: "tiny item", side: 70, size: 15 }
            ]
        }

        function test_rotateButtonSize(data) {
            const view = makeView(fixtures.cube, [])
            view.width = data.side
            view.height = data.side
            compare(findRotate(view).width, data.size)
        }

        function test_newItemFacesFront() {
            const view = makeView(fixtures.cube, [fixtures.cube])
            compare(view.rotations, Qt.quaternion(1, 0, 0, 0))
            compare(view.mesh.rotations, Qt.quaternion(1, 0, 0, 0))
        }
    }
}
