import QtQuick
import QtQuick.Controls
import QtTest
import Mirvale

Item {
    id: _root

    width: 1280
    height: 720

    TextField {
        id: _field

        width: 300
    }

    Button {
        id: _other

        y: 100
        text: "other"
    }

    MVLKeyboardPanel {
        id: _panel
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        function cleanup() {
            MVLContext.resetKeyboard()
            _other.forceActiveFocus()
        }

        function test_runsWithTheVirtualKeyboard() {
            verify(MVLContext.keyboardAvailable)
            verify(!_panel.visible)
        }

        function test_openFollowsTextFocus() {
            MVLContext.openKeyboard()
            verify(MVLContext.keyboardEnabled)
            verify(!_panel.visible)  // nothing to type into yet
            _field.forceActiveFocus()
            tryCompare(_panel, "visible", true)
            verify(_panel.y + _panel.height <= _root.height + 1)
            _other.forceActiveFocus()
            tryCompare(_panel, "visible", false)
            _field.forceActiveFocus()
            tryCompare(_panel, "visible", true)
        }

        function test_openWhileFieldFocusedShowsAtOnce() {
            _field.forceActiveFocus()
            verify(!_panel.visible)  // not enabled: the panel stays away
            wait(50)
            verify(!_panel.visible)
            MVLContext.openKeyboard()
            tryCompare(_panel, "visible", true)
        }

        function test_resetHidesAndStopsFollowing() {
            MVLContext.openKeyboard()
            _field.forceActiveFocus()
            tryCompare(_panel, "visible", true)
            MVLContext.resetKeyboard()
            verify(!MVLContext.keyboardEnabled)
            tryCompare(_panel, "visible", false)
            _other.forceActiveFocus()
            _field.forceActiveFocus()
            wait(100)
            verify(!_panel.visible)
        }
    }
}
