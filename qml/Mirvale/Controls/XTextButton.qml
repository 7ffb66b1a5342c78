import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A toggle: each click flips taggled and reports the new state through buttonTaggled.
XAbstractButton {
    id: _button

    property bool taggled: false

    signal buttonTaggled(bool taggled)

    onClicked: {
        taggled = !taggled
        buttonTaggled(taggled)
    }

    background: Rectangle {
        radius: MVLStyle.radioButtonRadius
        color: _button.taggled ? MVLStyle.buttonPressedColor : MVLStyle.buttonDefaultColor
    }
}
