import QtQuick
import Mirvale

// The line between groups of side toolbar buttons: one line wide (at least a pixel) and
// 62.5 % of the bar high, centred in the bar's row.
Item {
    readonly property real unit: MVLStyle.uiScaleFactor

    width: Math.max(1, 48 * unit * 0.0208)
    height: 48 * unit

    Rectangle {
        anchors.centerIn: parent
        width: parent.width
        height: 64 * parent.unit * 0.625
        color: MVLStyle.separatorColor
    }
}
