import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Toolbars

// The background pop on the real editor: a style, a colour and a built-in template change the
// current page as undoable edits, and a picture of the user's goes through the editor's image
// flow into the chooser's own images.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _harnessComponent

        Item {
            property alias editor: _editor
            property alias module: _module

            anchors.fill: parent

            MirvaleModule {
                id: _module
            }

            MVLEditor {
                id: _editor

                anchors.fill: parent
                module: _module
            }
        }
    }

    Component {
        id: _popComponent

        MVLBgColorPop {
            x: 1400
            y: 100
        }
    }

    TestCase {
        name: "BgEditorFlow"
        when: windowShown

        readonly property string picture: MVLContext.tempFolder + "flow_picture.png"

        function test_backgroundThroughTheEditor() {
            verify(MVLContext.urlFileCopy("qrc:/image/slash_screen.png", picture))
            MVLContext.setSetting("customTemplateList", [])
            Mirvale.importQuality = 0
            const harness = createTemporaryObject(_harnessComponent, _root)
            const editor = harness.editor
            Mirvale.module = harness.module
            Mirvale.editor = editor
            Mirvale.canvas = editor.canvas
            editor.cloud = null
            editor.resetScene()
            tryVerify(function() { return editor.canvas.pageModel !== null })
            const page = editor.canvas.pageModel

            const pop = createTemporaryObject(_popComponent, _root, { editor: editor })
            pop.open()
            tryCompare(pop, "scale", 1)
            mouseClick(findChild(pop, "style_StyleGrid"))
            tryCompare(page, "backgroundStyle", MVLPageModel.StyleGrid)
            tryVerify(function() { return !pop.visible })

            pop.open()
            tryCompare(pop, "scale", 1)
            mouseClick(findChild(pop, "fixedColor_4"))
            tryVerify(function() { return Qt.colorEqual(page.backgroundColor, "#2d3c37") })
            verify(editor.canUndo)

            pop.open()
            tryCompare(pop, "scale", 1)
            pop.openImageChooser()
            const chooser = pop.imageImportView
            tryVerify(function() { return chooser.opened })
            const names = []
            for (let i = 0; i < chooser.gridModel.count; ++i)
                names.push(chooser.gridModel.get(i).name)
            chooser.selectCell(names.indexOf("bg_hundreds_chart"))
            tryVerify(function() { return String(page.backgroundImage).indexOf("hundreds_chart") >= 0 }, 5000)
            tryVerify(function() { return !pop.visible })

            // The user's own picture, prepared by the toolbar's image flow.
            editor.insertImages([picture], chooser)
            tryVerify(function() { return chooser.customImageList.length === 1 }, 10000)
            verify(String(chooser.customImageList[0].name).startsWith(MVLContext.templateFolder.toString()))
            tryVerify(function() { return chooser.opened }, 5000)
            chooser.close()
            Mirvale.canvas = null
            Mirvale.editor = null
            Mirvale.module = null
        }
    }
}
