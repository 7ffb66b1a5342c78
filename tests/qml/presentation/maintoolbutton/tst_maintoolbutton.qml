import QtQuick
import QtTest
import PivraLottie 2.0
import Mirvale
import Mirvale.Controls

Item {
    id: _root

    width: 400
    height: 300

    // A white ground, so that the button's face is read against what the toolbars put under it.
    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Component {
        id: _button

        MVLMainToolButton {
            x: 20
            y: 20
            width: 120
            height: 120
            iconName: "pen"
            tipText: "Pen"
        }
    }

    Component {
        id: _spy

        SignalSpy {}
    }

    TestCase {
        name: "MainToolButton"
        when: windowShown

        readonly property var toolNames: ["select", "pen", "eraser", "text", "insert_geo", "import", "tools"]

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        function make(properties) {
            const button = createTemporaryObject(_button, _root, properties || {})
            verify(button)
            return button
        }

        function spy(target, signalName) {
            return _spy.createObject(target, { target: target, signalName: signalName })
        }

        // How many pixels of the face show the selected blue and the plain grey of the icons.
        function faceColours(button) {
            const image = grabImage(button)
            const near = (c, r, g, b) => c.a > 0.9 && Math.abs(c.r - r) < 0.08
                                         && Math.abs(c.g - g) < 0.08 && Math.abs(c.b - b) < 0.08
            let blue = 0
            let grey = 0
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    const c = image.pixel(x, y)
                    if (near(c, 0x4a / 255, 0x6e / 255, 0xe4 / 255))
                        ++blue
                    else if (near(c, 0x59 / 255, 0x59 / 255, 0x59 / 255))
                        ++grey
                }
            }
            return { blue: blue, grey: grey }
        }

        function isShowingPlainFace(button) {
            const colours = faceColours(button)
            return colours.grey > 30 && colours.blue === 0
        }

        function isShowingSelectedFace(button) {
            const colours = faceColours(button)
            return colours.blue > 30 && colours.grey === 0
        }

        // Every tool has its animation and both icons in the resources.
        function test_facesOfEveryTool_data() {
            return toolNames.map(name => ({ tag: name, name: name }))
        }

        function test_facesOfEveryTool(data) {
            const animated = make({ iconName: data.name })
            compare(animated.animation.source, "qrc:/image/lottie/" + data.name + "_select.json")
            tryCompare(animated.animation, "status", LottieAnimation.Ready)
            const plain = make({ iconName: data.name, useLottie: false, x: 200 })
            for (const pressed of [false, true]) {
                plain.isPressed = pressed
                compare(plain.iconImage.source, "qrc:/image/button/" + data.name + (pressed ? "_select" : "") + ".svg")
                tryCompare(plain.iconImage, "status", Image.Ready)
                verify(pressed ? isShowingSelectedFace(plain) : isShowingPlainFace(plain),
                       JSON.stringify(faceColours(plain)))
            }
        }

        // Without the animation the icon follows the current tool and a press held on it.
        function test_iconFace_data() {
            return [
                { tag: "rest", isPressed: false, held: false, icon: "pen.svg" },
                { tag: "current", isPressed: true, held: false, icon: "pen_select.svg" },
                { tag: "held down", isPressed: false, held: true, icon: "pen_select.svg" }
            ]
        }

        function test_iconFace(data) {
            const button = make({ useLottie: false, isPressed: data.isPressed })
            verify(!button.animation.visible)
            verify(!button.animation.isPlaying)
            if (data.held)
                mousePress(button)
            compare(button.iconImage.source, "qrc:/image/button/" + data.icon)
            if (data.held)
                mouseRelease(button)
        }

        // Becoming the current tool plays the animation once, then the button rests on its
        // selected face; leaving it goes back to the plain face.
        function test_selectAnimationPlaysOnceAndRewinds() {
            const button = make()
            tryCompare(button.animation, "status", LottieAnimation.Ready)
            tryVerify(() => isShowingPlainFace(button), 3000, "plain face at rest")
            verify(!button.animation.visible)
            const finished = spy(button.animation, "finished")
            button.isPressed = true
            verify(button.animation.isPlaying)
            verify(button.animation.visible)
            verify(!button.iconImage.visible)
            tryCompare(finished, "count", 1, 3000)
            verify(!button.animation.visible)
            tryVerify(() => isShowingSelectedFace(button), 3000, "selected face once played "
                      + JSON.stringify(faceColours(button)))
            wait(button.animation.durationMs * 2)
            compare(finished.count, 1)
            verify(!button.animation.isPlaying)
            button.isPressed = false
            tryVerify(() => isShowingPlainFace(button), 3000, "plain face after leaving")
            button.isPressed = true
            tryCompare(finished, "count", 2, 3000)
        }

        // A button that is current as it is made (the pen as the window starts) starts its
        // animation before the animation's player exists; should the player then stall (held
        // here by a pause), the run still ends within its length and the selected icon shows.
        function test_currentFromTheStartEndsEvenWhenThePlayerStalls() {
            const button = make({ isPressed: true })
            tryCompare(button.animation, "status", LottieAnimation.Ready)
            verify(button.isAnimationShown, "the select animation plays")
            button.animation.pause()
            const deadline = button.animation.durationMs + 1000
            tryVerify(() => !button.isAnimationShown, deadline, "the animation never ended")
            verify(button.iconImage.visible)
            tryVerify(() => isShowingSelectedFace(button), 3000, "selected face " + JSON.stringify(faceColours(button)))
        }

        // A hidden button waits: its animation plays when it shows while still current.
        function test_hiddenButtonDoesNotPlay() {
            const button = make({ visible: false })
            tryCompare(button.animation, "status", LottieAnimation.Ready)
            const finished = spy(button.animation, "finished")
            button.isPressed = true
            verify(!button.animation.isPlaying)
            button.visible = true
            verify(button.animation.isPlaying)
            tryCompare(finished, "count", 1, 3000)
            button.visible = false
            verify(!button.animation.isPlaying)
        }

        // Switched off, the button is dimmed and takes no press; on, it reacts on the press.
        function test_disabledButton() {
            const button = make({ enabled: false })
            const pressed = spy(button, "pressed")
            const clicked = spy(button, "clicked")
            compare(button.opacity, 0.3)
            mouseClick(button)
            compare(pressed.count, 0)
            compare(clicked.count, 0)
            button.enabled = true
            compare(button.opacity, 1)
            mousePress(button)
            compare(pressed.count, 1)
            compare(clicked.count, 0)
            mouseRelease(button)
            compare(clicked.count, 1)
        }

        function test_bottomLine_data() {
            return [
                { tag: "off", lineVisible: false, isPressed: true, shown: false },
                { tag: "not current", lineVisible: true, isPressed: false, shown: false },
                { tag: "current", lineVisible: true, isPressed: true, shown: true }
            ]
        }

        function test_bottomLine(data) {
            const button = make({ bottomLineVisible: data.lineVisible, isPressed: data.isPressed })
            compare(button.bottomLine.visible, data.shown)
            compare(button.bottomLine.width, 90)
            compare(button.bottomLine.height, 6)
            compare(button.bottomLineX, 15)
            compare(button.bottomLine.y, 114)
        }

        // The tooltip shows while hovered and closes on a press.
        function test_tooltip() {
            const button = make()
            mouseMove(button)
            tryCompare(button.toolTip, "visible", true, 3000)
            compare(button.toolTip.text, "Pen")
            mousePress(button)
            tryCompare(button.toolTip, "visible", false)
            mouseRelease(button)
            mouseMove(_root, 390, 290)
        }
    }
}
