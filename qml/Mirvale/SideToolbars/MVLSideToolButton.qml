import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// A round side-toolbar button: an icon from the button images, blue while `selected`, grey
// while pressed or hovered, with its tooltip.
AbstractButton {
    id: _button

    // The icon's base name under qrc:/image/button/ ("<name>_normal.svg", "<name>_select.svg"
    // while selected), or a full url in `source`.
    property string iconName
    property bool selected: false
    property url source: iconName !== "" ? "qrc:/image/button/" + iconName + (selected ? "_select" : "_normal") + ".svg"
                                         : ""
    property string tipText

    readonly property real unit: MVLStyle.uiScaleFactor

    implicitWidth: 48 * unit
    implicitHeight: 48 * unit
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5

    // A light tint of the style's blue while selected, so that the blue selected picture stays
    // visible on it.
    background: Rectangle {
        radius: height / 2
        color: _button.selected ? Qt.rgba(MVLStyle.mainVisualColor.r, MVLStyle.mainVisualColor.g,
                                          MVLStyle.mainVisualColor.b, 0.16)
                                : _button.down ? "#33000000"
                                               : _button.hovered ? "#19000000" : "transparent"
    }

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.667
            height: parent.height * 0.667
            sourceSize: Qt.size(width, height)
            source: _button.source
            fillMode: Image.PreserveAspectFit
        }
    }

    MVLToolTip {
        contentText: _button.tipText
        visible: _button.hovered && !_button.pressed && _button.tipText !== ""
    }
}
