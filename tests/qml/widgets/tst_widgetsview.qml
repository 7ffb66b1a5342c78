import QtQuick
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import "qrc:/qml/Mirvale/InteractiveTools/MVLWidgetRules.js" as Rules

// The widgets view and its cards: where pills go, which card lies on top, dragging and reopening.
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

        name: "WidgetsView"
        when: windowShown

        readonly property real unit: MVLStyle.uiScaleFactor

        function makeView() {
            const view = createTemporaryObject(_viewComponent, _root)
            verify(view !== null)
            // Cards of known sizes: the placement rules read these. The camera window is no card:
            // it keeps its own size and has no pill.
            for (const t of view.tools) {
                if (t.largeSize === undefined)
                    continue
                t.largeSize = Qt.size(600, 400)
                t.smallSize = Qt.size(230, 64)
                t.maxSmallSize = Qt.size(230, 64)
            }
            return view
        }

        // Pills hang from the top-right corner, one under the other with one gap between them.
        // The first two rectangles a candidate is checked against make it one gap taller each,
        // so a hole between two pills is taken only with room for the pill and those gaps.
        function test_smallPlace_data() {
            const pill = (y, h) => ({ x: 1674, y: y, width: 230, height: h === undefined ? 64 : h })
            const size = { width: 230, height: 64 }
            return [
                { tag: "first pill at the corner", others: [], size: size, y: 16 },
                { tag: "second under the first", others: [pill(16)], size: size, y: 96 },
                { tag: "third under the second", others: [pill(96), pill(16)], size: size, y: 176 },
                { tag: "hole below the first taken", others: [pill(16), pill(300)], size: size, y: 96 },
                // At the second rectangle the candidate is 64 + 32 high: 80..176 meets 160.
                { tag: "hole of one pill and one gap too small", others: [pill(16), pill(160)], size: size, y: 240 },
                { tag: "hole of one pill and two gaps", others: [pill(16), pill(176)], size: size, y: 96 },
                { tag: "corner free, lower pill", others: [pill(400)], size: size, y: 16 },
                { tag: "below the bottom goes to the top", others: [pill(16, 1000)], size: size, y: 0 },
                { tag: "last place just fits", others: [pill(16, 900)], size: size, y: 932, screen: 1012 },
                { tag: "last place one pixel short", others: [pill(16, 900)], size: size, y: 0, screen: 1011 },
            ]
        }

        function test_smallPlace(data) {
            const place = Rules.smallPlace(data.others, data.size, { x: 1904, y: 16 }, 16,
                                           data.screen === undefined ? 1080 : data.screen)
            compare(place.x, 1904 - 230)
            compare(place.y, data.y)
        }

        // Lifting: the lifted card goes to the top of its kind, and every pill stays above
        // every large card.
        function test_liftedZ_data() {
            return [
                { tag: "large card lifted under pills", zs: [0, 1, 2, 7, 6], index: 0, large: true,
                  expected: [4, 0, 1, 6, 5] },
                { tag: "pill lifted over pills", zs: [0, 1, 2, 7, 6], index: 4, large: false,
                  expected: [0, 1, 1, 6, 9] },
                { tag: "pill turned large", zs: [0, 1, 2, 9, 6], index: 3, large: true,
                  expected: [0, 1, 2, 4, 6] },
                { tag: "top card lifted again", zs: [0, 1, 2, 3, 4], index: 4, large: true,
                  expected: [0, 1, 2, 3, 4] },
            ]
        }

        function test_liftedZ(data) {
            compare(Rules.liftedZ(data.zs, data.index, data.large), data.expected)
        }

        // Through the real view: pills opened one after another stack down the right edge.
        function test_pillsStackDownTheRightEdge() {
            const view = makeView()
            const opened = [view.scoreboard, view.spinnerWheel, view.stopWatch]
            for (const tool of opened) {
                view.activateTool(tool, tool.visible)
                tool.switchToSmallView()
            }
            const gap = 16 * unit
            compare(opened.map(t => t.smallViewPos.y), [gap, gap + 64 + gap, gap + 2 * (64 + gap)])
            for (const tool of opened) {
                compare(tool.smallViewPos.x, view.width - gap - 230)
                compare(Qt.point(tool.x, tool.y), tool.smallViewPos)
            }
        }

        // Upright screens keep the top of the right edge free for the toolbar: pills start lower.
        function test_portraitPillsStartLower() {
            const view = makeView()
            view.width = 1080
            view.height = 1920
            view.activateTool(view.scoreboard, false)
            view.scoreboard.switchToSmallView()
            compare(view.scoreboard.smallViewPos, Qt.point(1080 - 16 * unit - 230, (16 + 96) * unit))
        }

        // After lifting a large card in any order of events, every pill still lies above it.
        function test_pillsStayAboveLiftedLargeCards_data() {
            return [
                { tag: "lifted after the pills", pills: ["scoreboard", "spinnerWheel"], large: ["stopWatch"] },
                { tag: "two large, both lifted", pills: ["spinnerWheel"], large: ["stopWatch", "countdownTimer"] },
                { tag: "pill first in the children", pills: ["draw", "browser"], large: ["transparentCanvas"] },
            ]
        }

        function test_pillsStayAboveLiftedLargeCards(data) {
            const view = makeView()
            for (const name of data.pills.concat(data.large))
                view.activateTool(view[name], false)
            for (const name of data.pills)
                view[name].switchToSmallView()
            for (const name of data.large)
                view.liftToolZOrder(view[name])
            const lowestPill = Math.min(...data.pills.map(n => view[n].z))
            for (const name of data.large)
                verify(view[name].z < lowestPill, name + " " + view[name].z + " < " + lowestPill)
            // The last lifted large card is the top large card.
            const last = view[data.large[data.large.length - 1]]
            for (const tool of view.tools.filter(t => t.isLargeView && t !== last))
                verify(tool.z < last.z)
        }

        // A press on a card lifts it above the other large cards.
        function test_pressLiftsTheCard() {
            const view = makeView()
            view.activateTool(view.scoreboard, false)
            view.activateTool(view.spinnerWheel, false)
            view.scoreboard.largeViewPos = Qt.point(100, 100)
            verify(view.spinnerWheel.z > view.scoreboard.z)
            mousePress(view.scoreboard, 300, 300)
            mouseRelease(view.scoreboard, 300, 300)
            verify(view.scoreboard.z > view.spinnerWheel.z)
        }

        // Opening a widget shown as a pill brings it back large at its remembered place; opening
        // a hidden one centres it again.
        function test_reopeningAPill() {
            const view = makeView()
            const tool = view.scoreboard
            view.activateTool(tool, tool.visible)
            compare(Qt.point(tool.x, tool.y), Qt.point((1920 - 600) / 2, (1080 - 400) / 2))
            tool.largeViewPos = Qt.point(120, 80)
            tool.switchToSmallView()
            view.activateTool(tool, tool.visible)
            verify(tool.isLargeView)
            compare(Qt.point(tool.x, tool.y), Qt.point(120, 80))
            tool.close()
            view.activateTool(tool, tool.visible)
            compare(Qt.point(tool.x, tool.y), Qt.point((1920 - 600) / 2, (1080 - 400) / 2))
        }

        // Dragging a card beyond the edge stops it at the edge; a click on a pill opens it large.
        function test_dragStopsAtTheEdge() {
            const view = makeView()
            const tool = view.scoreboard
            view.activateTool(tool, false)
            const start = Qt.point(tool.x, tool.y)
            // Pointer positions in the view (which covers the root): the card moves under them.
            const press = Qt.point(start.x + 300, start.y + 300)
            mousePress(_root, press.x, press.y)
            mouseMove(_root, press.x - 200, press.y + 50)
            compare(Qt.point(tool.x, tool.y), Qt.point(start.x - 200, start.y + 50))
            mouseMove(_root, press.x - 200 - 3000, press.y + 50 + 3000)
            mouseRelease(_root, press.x - 200 - 3000, press.y + 50 + 3000)
            compare(Qt.point(tool.x, tool.y), Qt.point(0, 1080 - 400))
            compare(tool.largeViewPos, Qt.point(0, 1080 - 400))

            tool.switchToSmallView()
            verify(!tool.isLargeView)
            mouseClick(tool, 20, 20)
            verify(tool.isLargeView)
        }

        // Widgets that are not built yet say so and report failure; nothing opens.
        function test_unbuiltWidgetsDoNotOpen() {
            const view = makeView()
            compare(view.openAIFunction("file:///tmp/a.png", Qt.size(16, 16)), false)
            verify(!view.aiFunction.visible)
        }

        // Closing all tools hides every card, pills included.
        function test_closeAllTools() {
            const view = makeView()
            let closed = 0
            view.scoreboard.closed.connect(() => ++closed)
            view.activateTool(view.scoreboard, false)
            view.activateTool(view.spinnerWheel, false)
            view.spinnerWheel.switchToSmallView()
            view.closeAllTools()
            verify(view.tools.every(t => !t.visible))
            compare(closed, 1)
        }
    }
}
