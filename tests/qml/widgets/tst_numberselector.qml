import QtQuick
import QtTest
import Mirvale
import Mirvale.Controls
import "qrc:/qml/Mirvale/Controls/MVLNumberRing.js" as Ring

// The ring number picker: values in a closed ring, chosen by the arrows, by jumping and by its own
// scrolling, shown with leading zeros.
Item {
    id: _root

    width: 400
    height: 800

    Component {
        id: _selectorComponent
        MVLNumberSelector {
            width: 160
            height: 560
        }
    }

    TestCase {
        name: "NumberSelector"
        when: windowShown

        function test_ring_data() {
            return [
                { tag: "inside", value: 7, min: 0, max: 9, wrapped: 7 },
                { tag: "after the last", value: 60, min: 0, max: 59, wrapped: 0 },
                { tag: "before the first", value: -1, min: 0, max: 23, wrapped: 23 },
                { tag: "ring from one", value: 0, min: 1, max: 8, wrapped: 8 },
                { tag: "two passes on", value: 21, min: 0, max: 9, wrapped: 1 },
            ]
        }

        function test_ring(data) {
            compare(Ring.wrapped(data.value, data.min, data.max), data.wrapped)
        }

        function test_padded_data() {
            return [
                { tag: "two digits", value: 5, digits: 2, text: "05" },
                { tag: "already long", value: 59, digits: 2, text: "59" },
                { tag: "three digits", value: 7, digits: 3, text: "007" },
                { tag: "no padding", value: 7, digits: 1, text: "7" },
            ]
        }

        function test_padded(data) {
            compare(Ring.padded(data.value, data.digits), data.text)
        }

        // The arrows, clicked: the upper one chooses the next number, the lower one the previous,
        // round the ring.
        function test_arrows_data() {
            return [
                { tag: "up", start: 4, arrow: "numberUp", value: 5 },
                { tag: "down", start: 4, arrow: "numberDown", value: 3 },
                { tag: "up past the last", start: 59, arrow: "numberUp", value: 0 },
                { tag: "down past the first", start: 0, arrow: "numberDown", value: 59 },
            ]
        }

        function test_arrows(data) {
            const selector = createTemporaryObject(_selectorComponent, _root, { maxima: 59 })
            selector.jumpTo(data.start)
            compare(selector.value, data.start)
            mouseClick(findChild(selector, data.arrow))
            tryCompare(selector, "value", data.value)
        }

        // The default value is chosen at first and by reset(); numbers show with leading zeros.
        function test_defaultAndReset() {
            const selector = createTemporaryObject(_selectorComponent, _root,
                                                   { maxima: 59, defaultValue: 10, displayDigits: 2 })
            compare(selector.value, 10)
            selector.jumpTo(75)
            compare(selector.value, 15)
            selector.reset()
            compare(selector.value, 10)
            tryVerify(() => findChild(selector, "number_10") !== null)
            compare(findChild(selector, "number_10").text, "10")
            verify(findChild(selector, "number_10").opacity === 1)
            tryVerify(() => findChild(selector, "number_9") !== null)
            compare(findChild(selector, "number_9").text, "09")
            fuzzyCompare(findChild(selector, "number_9").opacity, 0.4, 0.001)
        }

        // A drag on the ring chooses another number.
        function test_dragChooses() {
            const selector = createTemporaryObject(_selectorComponent, _root, { maxima: 9 })
            const ring = findChild(selector, "numberRing")
            const start = selector.value
            mouseDrag(ring, ring.width / 2, ring.height / 2, 0, -ring.height / 5 * 2, Qt.LeftButton, Qt.NoModifier, 50)
            tryVerify(() => !ring.moving)
            verify(selector.value !== start)
        }

        // While it keeps scrolling the ring turns on its own; when it stops, it settles on a number.
        function test_keepScrolling() {
            const selector = createTemporaryObject(_selectorComponent, _root, { maxima: 9, scrollDuration: 1000 })
            const ring = findChild(selector, "numberRing")
            selector.keepScrolling = true
            const offset = ring.offset
            tryVerify(() => Math.abs(ring.offset - offset) > 1)
            selector.keepScrolling = false
            tryVerify(() => !ring.moving)
            verify(selector.value >= 0 && selector.value <= 9)
            compare(ring.currentItem.text, Ring.padded(selector.value, 2))
        }
    }
}
