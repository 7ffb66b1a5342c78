import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A radio button with a round grey-bordered indicator, a blue dot when checked and its text.
RadioButton {
    id: _button

    readonly property real _unit: MVLStyle.uiScaleFactor
    property real buttonSize: 26 * _unit
    property real toggleSize: 14 * _unit
    property real textLeftPadding: 24 * _unit
    property color contentTextColor: "#7a762a"
    property real contentTextFontSize: 20 * _unit

    indicator: Rectangle {
        x: _button.leftPadding
        y: _button.topPadding + (_button.availableHeight - height) / 2
        implicitWidth: _button.buttonSize
        implicitHeight: _button.buttonSize
        radius: width / 2
        color: "transparent"
        border.color: "#595959"
        border.width: Math.max(1, _button._unit)

        Rectangle {
            anchors.centerIn: parent
            width: _button.toggleSize
            height: _button.toggleSize
            radius: width / 2
            color: "#4a6ee4"
            visible: _button.checked
        }
    }

    contentItem: Text {
        leftPadding: _button.buttonSize + _button.textLeftPadding
        text: _button.text
        font.pixelSize: _button.contentTextFontSize
        color: _button.contentTextColor
        verticalAlignment: Text.AlignVCenter
        opacity: _button.enabled ? 1 : 0.5
    }
}
