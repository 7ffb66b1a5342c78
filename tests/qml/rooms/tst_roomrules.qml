import QtQuick
import QtTest
import "qrc:/qml/Mirvale/MVLRoomRules.js" as Rules

// The room views' rules as tables: the room a typed code joins, what a failed join says, the
// host's screen-follow messages and the follow mask's geometry.
TestCase {
    name: "RoomRules"

    function test_roomId() {
        compare(Rules.roomIdFor("123"), "C123")
        compare(Rules.roomIdFor(""), "C")
    }

    function test_canJoin_data() {
        return [
            { tag: "id and name", id: "123", name: "Ann", ok: true },
            { tag: "no id", id: "", name: "Ann", ok: false },
            { tag: "blank name", id: "123", name: " \t ", ok: false },
            { tag: "name with blanks", id: "123", name: " A ", ok: true }
        ]
    }

    function test_canJoin(data) {
        compare(Rules.canJoin(data.id, data.name), data.ok)
    }

    function test_joinFailure_data() {
        return [
            { tag: "4221", code: "4221", closePop: true, markField: false, limit: true,
              message: "Unable to join the Cloud Whiteboard. The number of connections has reached the limit." },
            { tag: "4221 as number", code: 4221, closePop: true, markField: false, limit: true,
              message: "Unable to join the Cloud Whiteboard. The number of connections has reached the limit." },
            { tag: "4226", code: "4226", closePop: false, markField: true, limit: false, message: "" },
            { tag: "422", code: 422, closePop: false, markField: true, limit: false, message: "" },
            { tag: "500", code: 500, closePop: true, markField: false, limit: false,
              message: "Unable to use Cloud Whiteboard. Please check the Internet connection again." },
            { tag: "network failure", code: -1, closePop: true, markField: false, limit: false,
              message: "Unable to use Cloud Whiteboard. Please check the Internet connection again." },
            { tag: "42210", code: "42210", closePop: true, markField: false, limit: false,
              message: "Unable to use Cloud Whiteboard. Please check the Internet connection again." }
        ]
    }

    function test_joinFailure(data) {
        const failure = Rules.joinFailure(data.code)
        compare(failure.closePop, data.closePop)
        compare(failure.markField, data.markField)
        compare(failure.limitReached, data.limit)
        compare(failure.message, data.message)
    }

    readonly property var start: ({ x: 10, y: 20, width: 300, height: 200 })

    function test_screenFollow_data() {
        return [
            { tag: "page and whole rect", obj: { current_page_id: "p2", visible_rect: { x: 1, y: 2, width: 3, height: 4 } },
              page: "p2", rect: [1, 2, 3, 4] },
            { tag: "empty page id keeps page", obj: { current_page_id: "", visible_rect: { x: 5 } },
              page: "p1", rect: [5, 20, 300, 200] },
            { tag: "zero clears", obj: { visible_rect: 0 }, page: "p1", rect: [0, 0, 0, 0] },
            { tag: "zero size keeps size", obj: { visible_rect: { x: 0, y: 0, width: 0, height: 0 } },
              page: "p1", rect: [0, 0, 300, 200] },
            { tag: "no rect", obj: { current_page_id: "p3" }, page: "p3", rect: [10, 20, 300, 200] },
            { tag: "only height", obj: { visible_rect: { height: 50 } }, page: "p1", rect: [10, 20, 300, 50] },
            { tag: "text number", obj: { visible_rect: { width: "40" } }, page: "p1", rect: [10, 20, 40, 200] }
        ]
    }

    function test_screenFollow(data) {
        const merged = Rules.mergeScreenFollow(data.obj, "p1", start)
        compare(merged.pageId, data.page)
        compare([merged.x, merged.y, merged.width, merged.height], data.rect)
    }

    // The shared rectangle mapped onto a 1000 x 500 screen showing `visible` of the page.
    function test_followFrame_data() {
        return [
            { tag: "same view", shared: { x: 0, y: 0, width: 200, height: 100 },
              visible: { x: 0, y: 0, width: 200, height: 100 }, frame: [0, 0, 1000, 500] },
            { tag: "client zoomed out", shared: { x: 50, y: 25, width: 100, height: 50 },
              visible: { x: 0, y: 0, width: 200, height: 100 }, frame: [250, 125, 500, 250] },
            { tag: "client panned", shared: { x: 0, y: 0, width: 100, height: 50 },
              visible: { x: -100, y: -50, width: 200, height: 100 }, frame: [500, 250, 500, 250] },
            { tag: "no view", shared: { x: 5, y: 5, width: 10, height: 10 },
              visible: { x: 0, y: 0, width: 0, height: 0 }, frame: [0, 0, 1000, 500] }
        ]
    }

    function test_followFrame(data) {
        const frame = Rules.followFrame(data.shared, data.visible, 1000, 500)
        compare([frame.x, frame.y, frame.width, frame.height], data.frame)
    }

    // The four shades cover the screen outside the frame exactly, also when the frame leaves
    // the screen.
    function test_maskRects_data() {
        return [
            { tag: "inside", frame: { x: 250, y: 125, width: 500, height: 250 },
              rects: [[0, 0, 1000, 125], [0, 375, 1000, 125], [0, 125, 250, 250], [750, 125, 250, 250]] },
            { tag: "whole screen", frame: { x: 0, y: 0, width: 1000, height: 500 },
              rects: [[0, 0, 1000, 0], [0, 500, 1000, 0], [0, 0, 0, 500], [1000, 0, 0, 500]] },
            { tag: "partly off screen", frame: { x: -100, y: 400, width: 300, height: 300 },
              rects: [[0, 0, 1000, 400], [0, 500, 1000, 0], [0, 400, 0, 100], [200, 400, 800, 100]] }
        ]
    }

    function test_maskRects(data) {
        const rects = Rules.maskRects(data.frame, 1000, 500)
        compare(rects.map(r => [r.x, r.y, r.width, r.height]), data.rects)
    }
}
