import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// A round button of the side toolbars: the icon qrc:/image/button/{iconName}_normal.svg, or
// {iconName}_select.svg while pressed or selected (an explicit iconSource wins), at 66.7 % of
// the button, with a tooltip while hovered.
AbstractButton {
    id: _button

    property string iconName
    property url iconSource
    property string tipText
    property bool selected: false

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property url shownIcon: iconSource.toString() !== ""
        ? iconSource
        : "qrc:/image/button/" + iconName + ((pressed || selected) ? "_select" : "_normal") + ".svg"

    implicitWidth: 48 * unit
    implicitHeight: 48 * unit
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: width / 2
        color: _button.selected ? MVLStyle.mainVisualColor
                                : (_button.pressed ? "#14000000" : "transparent")
    }

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.667
            height: parent.height * 0.667
            sourceSize: Qt.size(width, height)
            source: _button.shownIcon
            fillMode: Image.PreserveAspectFit
        }
    }

    MVLToolTip {
        contentText: _button.tipText
        visible: _button.hovered && !_button.pressed && _button.tipText !== ""
    }
}
