import QtQuick
import QtTest
import PivraLottie 2.0
import Mirvale.Controls

Item {
    id: _root

    width: 400
    height: 400

    Component {
        id: _animation

        LottieAnimation {
            width: 100
            height: 100
            autoPlay: false
        }
    }

    Component {
        id: _view

        MVLLottieView {
            width: 100
            height: 100
        }
    }

    Component {
        id: _spy

        SignalSpy {}
    }

    readonly property url loopFile: Qt.resolvedUrl("data/loop.json")
    readonly property url lastFile: Qt.resolvedUrl("data/last.json")
    readonly property url brokenFile: Qt.resolvedUrl("data/broken.json")
    readonly property url missingFile: Qt.resolvedUrl("data/missing.json")

    TestCase {
        name: "Lottie"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        // Warnings other than the player's own report of a file that cannot be read.
        function unexpectedWarnings() {
            return qmlWarnings.take().filter(w => !w.includes("missing.json") && !w.includes("broken.json"))
        }

        function cleanup() {
            compare(unexpectedWarnings(), [])
        }

        function test_stillImageWhenLoadFails_data() {
            return [
                { tag: "playable", source: _root.loopFile, still: false },
                { tag: "missing file", source: _root.missingFile, still: true },
                { tag: "broken data", source: _root.brokenFile, still: true }
            ]
        }

        function test_stillImageWhenLoadFails(data) {
            const animation = createTemporaryObject(_animation, _root, { source: data.source })
            tryVerify(() => animation.status === LottieAnimation.Ready || animation.status === LottieAnimation.Error)
            compare(animation.isShowingStill, data.still)
            if (data.still) {
                compare(animation.status, LottieAnimation.Error)
                let still = null
                for (let i = 0; i < animation.children.length; ++i) {
                    const child = animation.children[i]
                    if (child.visible && child.paintedWidth !== undefined)
                        still = child
                }
                verify(still, "a still image is shown")
                tryCompare(still, "status", Image.Ready)
                verify(still.paintedWidth > 0)
            }
        }

        // Every start plays the animation from its beginning to its end again.
        function test_restartPlaysAgain() {
            const animation = createTemporaryObject(_animation, _root, { source: _root.loopFile })
            const finished = _spy.createObject(animation, { target: animation, signalName: "finished" })
            for (let run = 1; run <= 3; ++run) {
                animation.start()
                verify(animation.isPlaying)
                tryCompare(finished, "count", run, 3000)
                verify(!animation.isPlaying)
            }
            fuzzyCompare(animation.durationMs, 200, 1)
        }

        function test_stillImageCanBeChosen() {
            const animation = createTemporaryObject(_animation, _root, {
                source: _root.missingFile, stillSource: "qrc:/image/button/colorpalette_unfilled.svg" })
            tryCompare(animation, "isShowingStill", true)
        }

        function startedView(properties) {
            const view = createTemporaryObject(_view, _root, properties)
            view.start()
            verify(view.visible)
            verify(view.isRunning)
            return view
        }

        function test_stopWithoutLastAnimationStopsAtOnce() {
            const view = startedView({ loopSource: _root.loopFile })
            const stopped = _spy.createObject(view, { target: view, signalName: "stopped" })
            wait(30)
            view.stop()
            compare(stopped.count, 1)
            verify(!view.visible)
            verify(!view.isRunning)
        }

        function test_stopPlaysLastAnimationAfterTheLoop() {
            const view = startedView({ loopSource: _root.loopFile, lastSource: _root.lastFile })
            const stopped = _spy.createObject(view, { target: view, signalName: "stopped" })
            const loopEnds = _spy.createObject(view, { target: view, signalName: "loopEnded" })
            const lastEnds = _spy.createObject(view, { target: view.lastAnimation, signalName: "finished" })
            // The loop keeps going on its own.
            tryVerify(() => loopEnds.count >= 2, 3000)
            verify(view.loopAnimation.isPlaying)
            const loopsBeforeStop = loopEnds.count
            view.stop()
            compare(stopped.count, 0)
            verify(view.visible)
            // The running loop ends first, then the last animation takes its place.
            tryCompare(view.lastAnimation, "opacity", 1, 3000)
            compare(view.loopAnimation.opacity, 0)
            compare(loopEnds.count, loopsBeforeStop + 1)
            verify(view.visible)
            tryCompare(stopped, "count", 1, 3000)
            compare(lastEnds.count, 1)
            verify(!view.visible)
            verify(!view.isRunning)
            // Asked again once stopped, it answers at once.
            view.stop()
            compare(stopped.count, 2)
            // Started again, the loop shows.
            view.start()
            compare(view.loopAnimation.opacity, 1)
            compare(view.lastAnimation.opacity, 0)
        }

        // A view whose animations cannot play still reports its end, so nothing waits forever
        // for it (the busy overlay closes on this signal).
        function test_stopWithUnplayableAnimations_data() {
            return [
                { tag: "broken loop", loop: _root.brokenFile, last: _root.lastFile, lastPlays: true },
                { tag: "missing last", loop: _root.loopFile, last: _root.missingFile, lastPlays: false },
                { tag: "both broken", loop: _root.missingFile, last: _root.brokenFile, lastPlays: false }
            ]
        }

        function test_stopWithUnplayableAnimations(data) {
            const view = startedView({ loopSource: data.loop, lastSource: data.last })
            const stopped = _spy.createObject(view, { target: view, signalName: "stopped" })
            const lastEnds = _spy.createObject(view, { target: view.lastAnimation, signalName: "finished" })
            wait(30)
            view.stop()
            tryCompare(stopped, "count", 1, 3000)
            compare(lastEnds.count, data.lastPlays ? 1 : 0)
            verify(!view.visible)
        }

        function test_stopBeforeStartAnswersAtOnce() {
            const view = createTemporaryObject(_view, _root, { loopSource: _root.loopFile, lastSource: _root.lastFile })
            const stopped = _spy.createObject(view, { target: view, signalName: "stopped" })
            view.stop()
            compare(stopped.count, 1)
            verify(!view.visible)
        }

        function test_stopTwiceWhileStoppingEndsOnce() {
            const view = startedView({ loopSource: _root.loopFile, lastSource: _root.lastFile })
            const stopped = _spy.createObject(view, { target: view, signalName: "stopped" })
            view.stop()
            view.stop()
            tryCompare(stopped, "count", 1, 3000)
            wait(100)
            compare(stopped.count, 1)
        }
    }
}
