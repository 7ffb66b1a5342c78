import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The application's tooltip: dark grey, shown after the pointer rests for 1200 ms.
ToolTip {
    id: _tip

    property string contentText

    readonly property real _unit: MVLStyle.uiScaleFactor

    text: contentText
    delay: 1200
    padding: 8 * _unit

    contentItem: Text {
        text: _tip.text
        font.family: "sans-serif"
        font.pixelSize: 18 * _tip._unit
        color: "white"
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: "#595959"
        radius: 4 * _tip._unit
    }
}
