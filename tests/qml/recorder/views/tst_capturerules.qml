import QtQuick
import QtTest
import "qrc:/qml/Mirvale/MVLScreenCaptureRules.js" as Rules

// The screen capture's frame on a 1920 x 1080 screen at scale 1 (handles 120, smallest frame
// 256, bar spacing 80): the handles, the touch moves, the button bar's place and the full-screen
// toggle.
TestCase {
    name: "CaptureRules"

    readonly property int screenWidth: 1920
    readonly property int screenHeight: 1080
    readonly property int minSize: 2 * 120 + 16

    function rect(x, y, width, height) {
        return { x: x, y: y, width: width, height: height }
    }

    function test_defaultFrame() {
        compare(Rules.defaultFrame(screenWidth, screenHeight, 1), rect(618, 320, 684, 440))
        compare(Rules.defaultFrame(3840, 2160, 2), rect(1236, 640, 1368, 880))
        compare(Rules.defaultFrame(600, 400, 1), rect(0, 0, 600, 400), "never larger than the screen")
    }

    function test_dragHandle_data() {
        return [
            { tag: "top-left past the top edge moves only the left edge", frame: rect(100, 10, 600, 400),
              handle: "topLeft", dx: -50, dy: -30, want: rect(50, 10, 650, 400) },
            { tag: "top-left past the left edge moves only the top edge", frame: rect(20, 100, 600, 400),
              handle: "topLeft", dx: -50, dy: -40, want: rect(20, 60, 600, 440) },
            { tag: "top edge exactly to 0", frame: rect(100, 30, 600, 400),
              handle: "top", dx: 0, dy: -30, want: rect(100, 0, 600, 430) },
            { tag: "a corner below the smallest width ignores its height too", frame: rect(100, 100, 300, 600),
              handle: "bottomRight", dx: -50, dy: 10, want: null },
            { tag: "below the smallest height", frame: rect(100, 100, 600, 300),
              handle: "top", dx: 0, dy: 60, want: null },
            { tag: "exactly the smallest size", frame: rect(100, 100, 300, 300),
              handle: "bottomRight", dx: -44, dy: -44, want: rect(100, 100, 256, 256) },
            { tag: "right edge", frame: rect(100, 100, 600, 400),
              handle: "right", dx: 100, dy: 30, want: rect(100, 100, 700, 400) },
            { tag: "left edge ignores the vertical move", frame: rect(100, 100, 600, 400),
              handle: "left", dx: 10, dy: 50, want: rect(110, 100, 590, 400) },
            { tag: "wider than the screen is ignored", frame: rect(0, 0, 1900, 400),
              handle: "right", dx: 40, dy: 0, want: null },
            { tag: "past the right side is cut at the screen", frame: rect(1500, 100, 400, 400),
              handle: "right", dx: 100, dy: 0, want: rect(1500, 100, 420, 400) },
            { tag: "past the bottom is cut at the screen", frame: rect(100, 700, 400, 300),
              handle: "bottomLeft", dx: -20, dy: 100, want: rect(80, 700, 420, 380) }
        ]
    }

    function test_dragHandle(data) {
        compare(Rules.dragHandle(data.frame, data.handle, data.dx, data.dy, minSize, screenWidth,
                                 screenHeight), data.want)
    }

    function test_moveFrame_data() {
        return [
            { tag: "inside the screen", dx: 100, dy: -100, want: rect(718, 220, 684, 440) },
            { tag: "stops at the left and bottom", dx: -1000, dy: 2000, want: rect(0, 640, 684, 440) },
            { tag: "stops at the right and top", dx: 5000, dy: -500, want: rect(1236, 0, 684, 440) }
        ]
    }

    function test_moveFrame(data) {
        compare(Rules.moveFrame(rect(618, 320, 684, 440), data.dx, data.dy, screenWidth, screenHeight), data.want)
    }

    function test_fourPointFrame_data() {
        return [
            { tag: "spread fingers span the frame",
              points: [{ x: 100, y: 100 }, { x: 900, y: 120 }, { x: 120, y: 700 }, { x: 880, y: 650 }],
              want: rect(100, 100, 800, 600) },
            { tag: "close together near the right edge",
              points: [{ x: 1850, y: 500 }, { x: 1880, y: 520 }, { x: 1860, y: 560 }, { x: 1900, y: 540 }],
              want: rect(1664, 500, 256, 256) },
            { tag: "close together near the bottom",
              points: [{ x: 400, y: 1000 }, { x: 420, y: 1010 }, { x: 430, y: 1050 }, { x: 410, y: 1060 }],
              want: rect(400, 824, 256, 256) }
        ]
    }

    function test_fourPointFrame(data) {
        compare(Rules.fourPointFrame(data.points, minSize, screenWidth, screenHeight), data.want)
    }

    function test_barPlacement_data() {
        return [
            { tag: "wide frame: inside near the bottom", frame: rect(618, 320, 800, 440),
              want: { x: 718, y: 664, side: "inside" } },
            { tag: "narrow frame: below", frame: rect(500, 100, 300, 300),
              want: { x: 350, y: 480, side: "below" } },
            { tag: "narrow frame at the bottom: above", frame: rect(800, 800, 300, 250),
              want: { x: 650, y: 664, side: "above" } },
            { tag: "full height: to the right", frame: rect(800, 0, 300, 1080),
              want: { x: 1180, y: 512, side: "right" } },
            { tag: "full height near the right: to the left", frame: rect(1500, 0, 300, 1080),
              want: { x: 820, y: 512, side: "left" } }
        ]
    }

    function test_barPlacement(data) {
        compare(Rules.barPlacement(data.frame, 600, 56, 120, 80, screenWidth, screenHeight), data.want)
    }

    function test_fullScreenTwiceGivesTheDefaultFrame() {
        const full = Rules.toggledFrame(false, screenWidth, screenHeight, 1)
        compare(full, rect(0, 0, 1920, 1080))
        compare(Rules.toggledFrame(true, screenWidth, screenHeight, 1), Rules.defaultFrame(screenWidth, screenHeight, 1))
    }
}
