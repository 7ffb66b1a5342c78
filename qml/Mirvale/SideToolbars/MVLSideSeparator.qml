import QtQuick
import Mirvale

// The thin vertical line between groups of side-toolbar buttons.
Rectangle {
    property real buttonWidth: 48 * MVLStyle.uiScaleFactor
    property real barHeight: 64 * MVLStyle.uiScaleFactor

    width: Math.max(1, buttonWidth * 0.0208)
    height: barHeight * 0.625
    color: MVLStyle.separatorColor
}
