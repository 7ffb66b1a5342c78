import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A round colour button with an image and a text side by side.
XRoundColorButton {
    id: _button

    property url image
    property size imageSize: Qt.size(0, 0)

    leftPadding: 24 * _unit
    rightPadding: 24 * _unit

    contentItem: Row {
        spacing: 20 * _button._unit

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: _button.image
            sourceSize: _button.imageSize.width > 0 ? _button.imageSize : undefined
            fillMode: Image.PreserveAspectFit
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: _button.text
            font.family: _button.font.family
            font.pixelSize: 18 * _button._unit
            color: _button.currentTextColor
        }
    }
}
