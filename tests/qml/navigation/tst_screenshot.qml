import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars

// The navigator and the page strip open over a three-page whiteboard, compared with a reviewed
// picture of them (data/navigator_and_strip.png). On a difference the actual picture and a map of
// the differing pixels are written beside the test program.
Item {
    id: _root
    width: 1400
    height: 930

    NavigationScene {
        id: _scene
        width: 960
        height: 540
    }

    MVLNavigatorView {
        id: _navigator
        startX: 480
        endX: 480
        startY: 560
        endY: 560
        canvas: _scene.canvas
    }

    MVLThumbView {
        id: _thumb
        startX: 1040
        endX: 1040
        startY: 40
        endY: 40
        editor: _scene.editor
        canvas: _scene.canvas
    }

    SignalSpy {
        id: _navigatorOpened
        target: _navigator
        signalName: "opened"
    }

    SignalSpy {
        id: _thumbOpened
        target: _thumb
        signalName: "opened"
    }

    TestCase {
        name: "Screenshot"
        when: windowShown

        function test_openNavigatorAndStrip() {
            Mirvale.cloud = null
            _scene.makePages(3, ["white", "#fff6d5", "white"])
            const ink = { fillColor: "#3050a0", lineColor: "#202020", lineWidth: 16 }
            _scene.onPage(0, (c) => {
                c.insertRect(Qt.rect(200, 160, 700, 500), ink)
                c.insertOval(Qt.rect(1100, 300, 600, 600), ink)
            })
            _scene.onPage(1, (c) => c.insertOval(Qt.rect(660, 240, 600, 600), ink))
            _scene.onPage(2, (c) => c.insertRect(Qt.rect(300, 700, 1300, 250), ink))
            // The first page zoomed in a step and moved, so the outline sits inside the miniature.
            const page = _scene.canvas.pageModel
            page.boundingRect = Qt.rect(-480, -270, 2880, 1620)
            page.visibleRect = page.bestVisibleRectForScale(Qt.size(960, 540), 1.25)

            _navigator.open()
            _thumb.open()
            _navigatorOpened.wait(3000)
            _thumbOpened.wait(3000)
            for (let i = 0; i < 3; ++i) {
                const cells = _thumb.grid.contentItem.children
                tryVerify(() => {
                    for (let j = 0; j < cells.length; ++j) {
                        if (cells[j].snapshot !== undefined && cells[j].index === i)
                            return cells[j].snapshot.refreshCount > 0
                    }
                    return false
                }, 3000, "picture of page " + (i + 1))
            }
            waitForRendering(_root)
            wait(100)
            // The grab result lives only during its callback: the picture is taken there.
            let image = null
            verify(_root.grabToImage(function(result) { image = result.image }))
            tryVerify(() => image !== null, 5000)
            const share = pixels.compareWithReference(image, "navigator_and_strip", 0.01)
            verify(share <= 0.01, "differs from the reference in " + (share * 100).toFixed(2) + " % of the pixels")
        }
    }
}
