import QtQuick
import QtTest
import Mirvale
import Mirvale.SideToolbars

// A revealer cover on the real canvas with its vertical bar where the host puts it (at the
// cover's right edge, below its top), against a reviewed picture.
Item {
    id: _root

    width: 1280
    height: 720

    Component { id: _editorComponent; BarsEditor {} }
    Component { id: _revealerBar; MVLRevealerSideToolBar {} }

    TestCase {
        name: "RevealerPixels"
        when: windowShown

        function test_revealerWithItsBar() {
            if (!pixelRun)
                skip("pictures are compared on the X server run")
            const host = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => host.page !== null)
            host.editor.insertRevealer({ x: 500, y: 250, width: 700, height: 450 })
            host.editor.finishEditing()
            host.canvas.tryDeselectAll()
            const item = host.lastItem()
            const view = host.canvas.findItemView(item)
            verify(view)
            const bar = createTemporaryObject(_revealerBar, _root, { model: item })
            const rect = view.mapToItem(_root, 0, 0, view.width, view.height)
            bar.x = rect.x + rect.width - bar.width + (bar.width - bar.buttonWidthOuter) / 2 - bar.margin
            bar.y = rect.y + bar.margin + bar.buttonWidthOuter + bar.margin
            bar.visible = true
            waitForRendering(_root)
            wait(200)
            let image = null
            verify(_root.grabToImage(function(result) { image = result.image }))
            tryVerify(() => image !== null, 5000)
            const share = probe.compareWithReference(image, "revealer_bar", 0.01)
            verify(share <= 0.01, "differs from the reference in " + (share * 100).toFixed(2) + " % of the pixels")
        }
    }
}
