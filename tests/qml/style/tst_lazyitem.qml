import QtQuick
import QtTest
import Mirvale.Controls

Item {
    id: _root

    width: 400
    height: 300

    // Frames the test window has shown so far; each made part notes the count it was made at.
    property int framesShown: 0

    Connections {
        target: _root.Window.window
        function onFrameSwapped() { ++_root.framesShown }
    }

    Component {
        id: _part

        Rectangle {
            property int madeAtFrame: _root.framesShown
            width: 10
            height: 10
        }
    }

    Component {
        id: _lazy

        MVLLazyItem {
            component: _part
        }
    }

    property string partLabel: "first"

    Component {
        id: _sourceLazy

        MVLLazyItem {
            source: Qt.resolvedUrl("data/LazyPart.qml")
            properties: ({ clock: _root, label: Qt.binding(() => _root.partLabel) })
        }
    }

    // A part big enough that making it in idle time takes several frames.
    Component {
        id: _bigLazy

        MVLLazyItem {
            component: Column {
                property int madeAtFrame: _root.framesShown
                Repeater {
                    model: 3000
                    Rectangle { width: 2; height: 2 }
                }
            }
        }
    }

    // Holds no window: a lazy part under it has no frame to wait for.
    Item {
        id: _detached
    }

    TestCase {
        name: "LazyItem"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        function madeParts() {
            return Array.prototype.filter.call(_root.children, c => c.madeAtFrame !== undefined).length
        }

        function test_getMakesAtOnceUnderTheParent() {
            const lazy = createTemporaryObject(_lazy, _root, { parentItem: _root })
            compare(lazy.item, null)
            const made = lazy.get()
            verify(made !== null)
            compare(lazy.item, made)
            compare(made.parent, _root)
            compare(lazy.get(), made)
        }

        // Making starts only once the window has shown a frame after prepare(), even when the
        // window has nothing new to show; get() still answers at once while it waits.
        function test_prepareWaitsForAFrame_data() {
            return [
                { tag: "made in idle time", getEarly: false },
                { tag: "asked for while waiting", getEarly: true }
            ]
        }

        function test_prepareWaitsForAFrame(data) {
            const lazy = createTemporaryObject(_lazy, _root, { parentItem: _root, finishDelay: 60000 })
            wait(50)  // the window settles: no frame is pending
            const partsBefore = madeParts()
            const framesBefore = _root.framesShown
            lazy.prepare()
            compare(lazy.item, null)
            if (data.getEarly) {
                verify(lazy.get() !== null)
                compare(lazy.item.madeAtFrame, framesBefore)
                return
            }
            tryVerify(() => lazy.item !== null, 5000)
            verify(lazy.item.madeAtFrame > framesBefore)
            compare(lazy.item.parent, _root)
            lazy.prepare()  // again: nothing new is made
            wait(50)
            compare(lazy.item.parent, _root)
            compare(madeParts(), partsBefore + 1)
        }

        function checkSourcePart(made, parent) {
            verify(made !== null)
            compare(made.clock, _root)
            compare(made.parent, parent)
            compare(made.label, _root.partLabel)
            _root.partLabel = "second"
            compare(made.label, "second", "a binding among the properties stays one")
            _root.partLabel = "first"
        }

        // A part from its own file, made at once: right after prepare() (its file still loading)
        // or without it.
        function test_sourceMadeByGet_data() {
            return [
                { tag: "while loading", prepared: true },
                { tag: "never prepared", prepared: false }
            ]
        }

        function test_sourceMadeByGet(data) {
            const lazy = createTemporaryObject(_sourceLazy, _root, { parentItem: _root, finishDelay: 60000 })
            wait(50)
            const framesBefore = _root.framesShown
            if (data.prepared)
                lazy.prepare()
            const made = lazy.get()
            compare(made.madeAtFrame, framesBefore)
            compare(lazy.item, made)
            checkSourcePart(made, _root)
            compare(lazy.get(), made)
        }

        function test_sourceMadeAfterAFrame() {
            const lazy = createTemporaryObject(_sourceLazy, _root, { parentItem: _root, finishDelay: 60000 })
            wait(50)
            const framesBefore = _root.framesShown
            lazy.prepare()
            compare(lazy.item, null)
            tryVerify(() => lazy.item !== null, 5000)
            verify(lazy.item.madeAtFrame > framesBefore)
            checkSourcePart(lazy.item, _root)
        }

        function test_sourceWithoutAWindow() {
            const lazy = createTemporaryObject(_sourceLazy, _root, { parentItem: _detached, finishDelay: 100 })
            lazy.prepare()
            tryVerify(() => lazy.item !== null, 5000)
            checkSourcePart(lazy.item, _detached)
            lazy.item.destroy()
        }

        // A file that cannot be loaded says so once and leaves no item, whichever way it is asked for.
        function test_badSource_data() {
            return [
                { tag: "missing, by get()", file: "data/NoSuchPart.qml", prepared: false },
                { tag: "missing, prepared", file: "data/NoSuchPart.qml", prepared: true },
                { tag: "not QML, prepared", file: "data/broken.json", prepared: true }
            ]
        }

        function test_badSource(data) {
            const lazy = createTemporaryObject(_sourceLazy, _root, { parentItem: _root, finishDelay: 100,
                                                                      source: Qt.resolvedUrl(data.file) })
            const childrenBefore = _root.children.length
            // Said exactly once: a second try would say it again.
            ignoreWarning(/\[FAIL\] MVLLazyItem:/)
            failOnWarning(/MVLLazyItem/)
            if (data.prepared) {
                lazy.prepare()
                wait(500)  // past the finisher
            }
            compare(lazy.get(), null)
            compare(lazy.item, null)
            compare(_root.children.length, childrenBefore)
        }

        // Without a window no frame comes; the part is still made.
        function test_madeWithoutAWindow() {
            const lazy = createTemporaryObject(_lazy, _root, { parentItem: _detached, finishDelay: 100 })
            lazy.prepare()
            tryVerify(() => lazy.item !== null, 5000)
            compare(lazy.item.parent, _detached)
            lazy.item.destroy()
        }

        // A part still being made when its lazy item goes is finished and dropped at once, not
        // left to idle time that may never come (an engine going first would leak it).
        function test_goneWhileMaking() {
            const before = madeParts()
            const lazy = _bigLazy.createObject(_root, { parentItem: _root })
            lazy.prepare()
            tryVerify(() => lazy._incubator !== null || lazy.item !== null, 5000)
            if (lazy.item !== null)
                skip("the part was made within one idle slice")
            lazy.destroy()
            wait(0)
            wait(0)
            compare(madeParts(), before)
        }

        // A lazy part that goes before its window's frame leaves nothing behind.
        function test_goneWhileWaiting() {
            const lazy = _lazy.createObject(_root, { parentItem: _root, finishDelay: 50 })
            lazy.prepare()
            lazy.destroy()
            const before = _root.children.length
            wait(200)
            compare(_root.children.length, before)
        }
    }
}
