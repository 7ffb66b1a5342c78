import QtQuick
import QtTest
import Mirvale

// The screen choice with a list of screens of the test's own: the question with two screens,
// the answer becoming the preferred screen, and one restart notice per burst of plugged screens.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _detectorComponent
        MVLScreenDetector {
            property int finishedCount: 0
            onCheckFinished: finishedCount++
        }
    }

    Component {
        id: _screenComponent
        QtObject {
            property string name
        }
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }

    TestCase {
        id: _test

        name: "ScreenDetector"
        when: windowShown

        function screensNamed(names) {
            return names.map(name => createTemporaryObject(_screenComponent, _test, { name: name }))
        }

        function init() {
            MVLContext.preferredScreen = ""
        }

        function cleanup() {
            MVLContext.preferredScreen = ""
        }

        function detectorWith(names) {
            return createTemporaryObject(_detectorComponent, _root, { screens: screensNamed(names) })
        }

        function test_oneScreenFinishesAtOnce() {
            const detector = detectorWith(["only"])
            detector.checkScreen()
            compare(detector.finishedCount, 1)
            compare(detector.screenCount, 1)
            verify(!detector.monitorQuestion.visible)
            compare(MVLContext.preferredScreen, "")
        }

        function test_answer_data() {
            return [
                { tag: "No keeps the first", answer: "no", screens: ["first", "second"], preferred: "first" },
                { tag: "Yes takes the second", answer: "yes", screens: ["first", "second"], preferred: "second" },
                { tag: "Yes with three takes the second", answer: "yes", screens: ["a", "b", "c"], preferred: "b" },
            ]
        }

        function test_answer(data) {
            const detector = detectorWith(data.screens)
            detector.checkScreen()
            compare(detector.screenCount, data.screens.length)
            tryCompare(detector.monitorQuestion, "opened", true)
            compare(detector.monitorQuestion.contentText,
                    "Do you want to display Mirvale6 on the second monitor?")
            compare(detector.finishedCount, 0)
            detector.monitorQuestion[data.answer]()
            tryCompare(detector, "finishedCount", 1)
            compare(MVLContext.preferredScreen, data.preferred)
            verify(!detector.monitorQuestion.visible)
        }

        // The second screen went away while the question was open: the first is all there is.
        function test_yesWithOneScreenLeftTakesTheFirst() {
            const detector = detectorWith(["first", "second"])
            detector.checkScreen()
            tryCompare(detector.monitorQuestion, "opened", true)
            detector.screens = screensNamed(["first"])
            detector.monitorQuestion.yes()
            tryCompare(detector, "finishedCount", 1)
            compare(MVLContext.preferredScreen, "first")
        }

        function test_burstOfPlugsGivesOneNotice() {
            const detector = detectorWith(["first"])
            detector.checkScreen()
            const notices = createTemporaryObject(_spyComponent, _test,
                                                  { target: detector.plugNotice, signalName: "aboutToShow" })
            detector.screens = screensNamed(["first", "second"])
            wait(300)
            detector.screens = screensNamed(["first", "second", "third"])
            wait(500)
            // 800 ms after the first change and 500 ms after the last: still waiting.
            compare(notices.count, 0)
            notices.wait(2000)
            compare(detector.screenCount, 3)
            compare(detector.plugNotice.contentText,
                    "Extra monitor plugged, restart if you want to display on second monitor.")
            wait(1200)
            compare(notices.count, 1)
            detector.plugNotice.accepted()
            tryCompare(detector.plugNotice, "visible", false)
        }

        function test_unplugGivesNoNoticeButIsCounted() {
            const detector = detectorWith(["first", "second"])
            detector.checkScreen()
            detector.monitorQuestion.no()
            tryCompare(detector, "finishedCount", 1)
            const notices = createTemporaryObject(_spyComponent, _test,
                                                  { target: detector.plugNotice, signalName: "aboutToShow" })
            detector.screens = screensNamed(["first"])
            tryCompare(detector, "screenCount", 1, 3000)
            compare(notices.count, 0)
            // Plugged back in: more than the count remembered, so the notice shows.
            detector.screens = screensNamed(["first", "second"])
            notices.wait(3000)
            compare(detector.screenCount, 2)
        }

        function test_changesBeforeTheCheckAreNotWatched() {
            const detector = detectorWith(["first"])
            const notices = createTemporaryObject(_spyComponent, _test,
                                                  { target: detector.plugNotice, signalName: "aboutToShow" })
            detector.screens = screensNamed(["first", "second"])
            wait(1500)
            compare(notices.count, 0)
            compare(detector.screenCount, 1)
        }
    }
}
