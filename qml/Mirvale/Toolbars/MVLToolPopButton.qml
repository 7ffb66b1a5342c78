import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// A round image button of the tool pops: {folder}{iconName}_normal.svg, or _select.svg while
// pressed or selected, the icon at 66.7 % of the button, and a tooltip.
AbstractButton {
    id: _button

    property string folder: "qrc:/image/button/"
    property string iconName
    property string tipText
    property bool selected: false
    // Drawn blue: the current mode's button.
    property bool isCurrent: false
    // Whether the button belongs in its pop here; the pop sizes itself by the shown buttons.
    property bool shown: true

    readonly property real unit: MVLStyle.uiScaleFactor

    visible: shown
    implicitWidth: 72 * unit
    implicitHeight: implicitWidth
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: width / 2
        color: _button.isCurrent ? MVLStyle.mainVisualColor
                                 : (_button.pressed ? "#14000000" : "transparent")
    }

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.667
            height: parent.height * 0.667
            sourceSize: Qt.size(width, height)
            fillMode: Image.PreserveAspectFit
            source: _button.iconName === "" ? ""
                : _button.folder + _button.iconName
                  + ((_button.pressed || _button.selected || _button.isCurrent) ? "_select" : "_normal") + ".svg"
        }
    }

    MVLToolTip {
        contentText: _button.tipText
        visible: _button.hovered && !_button.pressed && _button.tipText !== ""
    }
}
