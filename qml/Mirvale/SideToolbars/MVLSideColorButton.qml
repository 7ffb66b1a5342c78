import QtQuick
import Mirvale

// A side-toolbar button that shows a colour: a filled disc (`isOutline` false), a ring
// (`isOutline` true) or a letter underline (`isText` true). Transparent colours show a
// crossed disc and light ones get a grey rim so that they stay visible on white.
MVLSideToolButton {
    id: _button

    property color swatchColor: "transparent"
    property bool isOutline: false
    property bool isText: false
    readonly property bool isTransparent: swatchColor.a === 0
    readonly property bool isLight: !isTransparent && MVLContext.isLightColor(swatchColor)

    checkable: false
    selected: false

    contentItem: Item {
        Rectangle {
            visible: !_button.isText
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: width
            radius: width / 2
            color: _button.isOutline ? "transparent" : _button.swatchColor
            border.width: _button.isOutline ? width * 0.2 : 1
            border.color: _button.isOutline && !_button.isTransparent ? _button.swatchColor : "#979797"

            Rectangle {
                visible: _button.isTransparent
                anchors.centerIn: parent
                width: parent.width * 1.1
                height: 2
                rotation: -45
                color: "#ff0000"
            }
        }
        Text {
            visible: _button.isText
            anchors.centerIn: parent
            text: "A"
            textFormat: Text.PlainText
            font.pixelSize: parent.height * 0.45
            font.bold: true
            color: MVLStyle.dialogTextColor

            Rectangle {
                anchors.top: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 1.4
                height: Math.max(2, parent.height * 0.15)
                color: _button.swatchColor
                border.width: _button.isLight || _button.isTransparent ? 1 : 0
                border.color: "#979797"
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: _button.checked || _button.down ? "#33000000" : _button.hovered ? "#19000000" : "transparent"
    }
}
