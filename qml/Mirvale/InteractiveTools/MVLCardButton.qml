import QtQuick
import Mirvale
import Mirvale.Controls

// A lesson widget's text button: filled in the main colour, or outlined when not highlighted;
// faint while disabled.
MVLButton {
    id: _button

    property string text
    property bool highlighted: true

    width: Math.max(160 * MVLStyle.uiScaleFactor, _label.implicitWidth + 48 * MVLStyle.uiScaleFactor)
    height: 64 * MVLStyle.uiScaleFactor
    radius: height / 2
    opacity: enabled ? 1 : 0.4
    color: highlighted ? (pressed ? Qt.darker(MVLStyle.mainVisualColor, 1.2) : MVLStyle.mainVisualColor)
                       : (pressed ? "#e6e6e6" : "#ffffff")
    border.color: MVLStyle.mainVisualColor
    border.width: highlighted ? 0 : 2 * MVLStyle.uiScaleFactor

    Text {
        id: _label

        anchors.centerIn: parent
        text: _button.text
        color: _button.highlighted ? "#ffffff" : MVLStyle.mainVisualColor
        font.pixelSize: 28 * MVLStyle.uiScaleFactor
    }
}
