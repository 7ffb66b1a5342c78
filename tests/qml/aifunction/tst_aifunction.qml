import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools

// The image tools' dialog opened from the real widgets view, with a background-removal network
// installed and none for style transfer: the cut-out made and shown, a failure shown as text
// instead of the previous picture, the style tab saying it has no model, and closing.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _viewComponent

        MVLWidgetsView {
            width: _root.width
            height: _root.height
            editor: null
        }
    }

    TestCase {
        id: _test

        name: "AIFunction"
        when: windowShown

        function openDialog(source) {
            const view = createTemporaryObject(_viewComponent, _root)
            verify(view !== null)
            verify(view.aiFunction.isAvailable)
            verify(view.openAIFunction(source, Qt.size(300, 200)))
            const dialog = view.aiFunction
            verify(dialog.visible)
            return dialog
        }

        function part(dialog, name) {
            const item = findChild(dialog, name)
            verify(item !== null, name)
            return item
        }

        function generateOn(dialog, page) {
            mouseClick(part(dialog, "aiGenerate"))
            // pages is replaced as a whole on each change: read it from the dialog each time.
            tryVerify(() => dialog.pages[1] === (page === undefined ? "result" : page), 10000)
        }

        function test_removalMakesCutOut() {
            const source = aiFiles.picture("subject.png", 120, 80)
            const dialog = openDialog(source)
            // Without a style network the dialog opens on the background tab.
            compare(dialog.currentTab, 1)
            verify(part(dialog, "aiSourceImage").visible)
            mouseClick(part(dialog, "aiGenerate"))
            compare(dialog.pages[1], "loading")
            tryVerify(() => dialog.pages[1] === "result", 10000)

            const result = dialog.removeBackground.imageUrl
            verify(String(result) !== "")
            const image = part(dialog, "aiResultImage")
            verify(image.visible)
            compare(image.source, result)
            verify(!part(dialog, "aiFailureText").visible)
            compare(aiFiles.imageSize(result), Qt.size(120, 80))
            compare(aiFiles.alphaAt(result, 10, 40), 255)
            compare(aiFiles.alphaAt(result, 110, 40), 0)
            verify(part(dialog, "aiDownload").enabled && part(dialog, "aiImport").enabled)

            // Saving copies the result over a file already there.
            const target = aiFiles.picture("saved.png", 4, 4)
            verify(dialog.saveResult(target))
            compare(aiFiles.imageSize(target), Qt.size(120, 80))
        }

        function test_failureReplacesPreviousPicture() {
            const dialog = openDialog(aiFiles.picture("first.png", 60, 40))
            generateOn(dialog)
            verify(part(dialog, "aiResultImage").visible)

            dialog.sourceUrl = aiFiles.broken("broken.png")
            dialog.resetPage()
            ignoreWarning(new RegExp("^\\[FAIL\\] Failed to load image\\."))
            generateOn(dialog)
            compare(String(dialog.removeBackground.imageUrl), "")
            verify(!part(dialog, "aiResultImage").visible)
            const failure = part(dialog, "aiFailureText")
            verify(failure.visible)
            compare(failure.text, dialog.removeBackground.errorString)
            verify(failure.text !== "")
            verify(!part(dialog, "aiDownload").enabled && !part(dialog, "aiImport").enabled)
        }

        function test_styleTabSaysItHasNoModel() {
            const dialog = openDialog(aiFiles.picture("style.png", 40, 40))
            verify(!dialog.styleTransfer.isAvailable)
            mouseClick(part(dialog, "aiStyleTab"))
            compare(dialog.currentTab, 0)
            verify(part(dialog, "aiNoModelText").visible)
            verify(!part(dialog, "aiGenerate").visible)
            compare(dialog.generate(), false)
            compare(dialog.pages[0], "choice")
        }

        function test_closingResetsTheDialog() {
            const dialog = openDialog(aiFiles.picture("close.png", 40, 40))
            const start = Qt.point(dialog.x, dialog.y)
            generateOn(dialog)
            dialog.styleIndex = 3
            dialog.currentTab = 0
            dialog.largeViewPos = Qt.point(5, 5)
            dialog.close()
            compare(dialog.currentTab, 1)
            compare(dialog.styleIndex, 0)
            compare(dialog.pages, ["choice", "choice"])
            compare(Qt.point(dialog.x, dialog.y), start)
        }
    }
}
