import QtQuick
import QtTest
import Mirvale
import Mirvale.Controls

Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _colorButton

        XRoundColorButton {
            text: "Press"
        }
    }

    Component {
        id: _textButton

        XTextButton {
            width: 120
            height: 40
            text: "Toggle"
        }
    }

    Component {
        id: _mvlButton

        MVLButton {
            width: 100
            height: 40
            tipText: "Minimize window"
        }
    }

    Component {
        id: _animated

        MVLAnimatedItem {
            width: 200
            height: 100
            startX: 10
            endX: 300
            endY: 50
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        function test_doubleClickCountsTwice() {
            const button = createTemporaryObject(_colorButton, _root)
            const clicks = signalSpy.createObject(button, { target: button, signalName: "clicked" })
            const doubles = signalSpy.createObject(button, { target: button, signalName: "doubleClicked" })
            mouseDoubleClickSequence(button)
            compare(doubles.count, 1)
            compare(clicks.count, 2)
            mouseClick(button)
            compare(clicks.count, 3)
        }

        // normal / hover / pressed colour, text colour and border of some styles.
        function test_styleColours_data() {
            return [
                { tag: "default is blue", style: undefined, normal: "#4a6ee4", hover: "#4c000000", pressed: "#4a6ee4",
                  text: "white", border: 0 },
                { tag: "dialog white", style: 70, normal: "#ffffff", hover: "#4c000000", pressed: "#4c000000",
                  text: "#4a6ee4", border: 2, borderColor: "#4a6ee4" },
                { tag: "dialog gray", style: 60, normal: "#e6e6e6", hover: "#7493e2", pressed: "#7493e2",
                  text: "black", hoverText: "white", border: 0 },
                { tag: "default gray", style: 30, normal: "#d8d8d8", hover: "#898989",
                  pressed: Qt.darker("#898989", 1.1), text: "white", border: 0 },
                { tag: "tool red", style: 110, normal: "#ffe74c4c", hover: Qt.darker("#ffe74c4c", 1.1),
                  pressed: Qt.darker("#ffe74c4c", 1.1), text: "white", border: 0 },
                { tag: "customized", style: 0, normal: "#123456", hover: "#654321", pressed: "#abcdef",
                  text: "#010203", border: 3, borderColor: "#112233", custom: true }
            ]
        }

        function test_styleColours(data) {
            const props = {}
            if (data.style !== undefined)
                props.style = data.style
            if (data.custom) {
                Object.assign(props, { normalColor: data.normal, hoverColor: data.hover, pressedColor: data.pressed,
                                       textColor: data.text, borderWidth: data.border, borderColor: data.borderColor })
            }
            const button = createTemporaryObject(_colorButton, _root, props)
            verify(Qt.colorEqual(button.currentColor, data.normal), String(button.currentColor))
            verify(Qt.colorEqual(button.currentTextColor, data.text), String(button.currentTextColor))
            compare(button.look.borderWidth, data.border)
            if (data.borderColor)
                verify(Qt.colorEqual(button.look.borderColor, data.borderColor))
            verify(Qt.colorEqual(button.look.hover, data.hover), "hover " + button.look.hover)
            verify(Qt.colorEqual(button.look.pressed, data.pressed), "pressed " + button.look.pressed)
            if (data.hoverText)
                verify(Qt.colorEqual(button.look.hoverText, data.hoverText))

            // The background follows the pressed state.
            button.highlighted = true
            verify(Qt.colorEqual(button.background.color, data.pressed), String(button.background.color))
            verify(button.background.radius === button.background.height / 2)
        }

        function test_disabledIsHalfTransparentAndTakesNoFocus() {
            const button = createTemporaryObject(_colorButton, _root, { enabled: false })
            compare(button.opacity, 0.5)
            compare(button.focusPolicy, Qt.NoFocus)
        }

        function test_textButtonTaggles() {
            const button = createTemporaryObject(_textButton, _root)
            const spy = signalSpy.createObject(button, { target: button, signalName: "buttonTaggled" })
            verify(!button.taggled)
            verify(Qt.colorEqual(button.background.color, MVLStyle.buttonDefaultColor))
            mouseClick(button)
            verify(button.taggled)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], true)
            verify(Qt.colorEqual(button.background.color, MVLStyle.buttonPressedColor))
            mouseClick(button)
            verify(!button.taggled)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][0], false)
            verify(Qt.colorEqual(button.background.color, MVLStyle.buttonDefaultColor))
        }

        function test_mvlButtonTipClosesOnClick() {
            const button = createTemporaryObject(_mvlButton, _root)
            const clicks = signalSpy.createObject(button, { target: button, signalName: "clicked" })
            mouseMove(button, 10, 10)
            tryCompare(button.toolTip, "visible", true)
            mouseClick(button, 10, 10)
            compare(clicks.count, 1)
            tryCompare(button.toolTip, "visible", false)
            // It comes back only after the pointer leaves and returns.
            mouseMove(button, 20, 10)
            wait(button.toolTip.delay + 200)
            verify(!button.toolTip.visible)
            mouseMove(_root, 600, 600)
            mouseMove(button, 10, 10)
            tryCompare(button.toolTip, "visible", true)
        }

        function test_animatedItemOpensAndCloses() {
            const item = createTemporaryObject(_animated, _root)
            const opened = signalSpy.createObject(item, { target: item, signalName: "opened" })
            const closed = signalSpy.createObject(item, { target: item, signalName: "closed" })
            verify(!item.visible)
            item.open()
            verify(item.visible)
            tryCompare(opened, "count", 1)
            compare(item.x, 300)
            compare(item.y, 50)
            compare(item.scale, 1)
            item.close()
            tryCompare(closed, "count", 1)
            verify(!item.visible)
            compare(item.x, 10)
            compare(item.y, -50)
            // Closing a closed pop does nothing.
            item.close()
            wait(MVLStyle.popCloseDuration + 50)
            compare(closed.count, 1)
        }

        property Component signalSpy: SignalSpy {}
    }
}
