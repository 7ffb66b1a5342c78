import QtQuick
import Mirvale
import Mirvale.GraphicalEffects

// The frame of the shared side toolbars (group, unlock, More, alignment): a white pill with a
// drop shadow, 64 × s high, holding a row of round buttons (48 × s wide, 75 % of the bar high)
// with separators between groups. The host reads `model`, `buttonWidth` and the size to place the bar; `closeSubBars()` is called
// whenever the host hides the bar.
Item {
    id: _bar

    // The selected item for single-item bars; null for the bars of several items.
    property var model: null
    // The row's children: buttons and MVLSideToolSeparator items.
    default property alias content: _row.data
    readonly property alias row: _row

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isPresentationMode: Mirvale.isPresentationMode
    property real barHeight: 64 * unit
    readonly property real buttonWidth: 48 * unit
    readonly property real buttonHeight: barHeight * 0.75
    readonly property real spacing: buttonWidth * 0.1666
    readonly property real separatorWidth: Math.max(1, buttonWidth * 0.0208)
    readonly property real separatorHeight: barHeight * 0.625

    // Hides the sub-bars and pops the bar opened; bars with such override it.
    function closeSubBars() {
    }

    // A bar reduced to one button is just that button.
    implicitWidth: _row.implicitWidth + (barHeight <= buttonWidth ? 0 : 2 * spacing)
    implicitHeight: barHeight
    width: implicitWidth
    height: implicitHeight
    visible: false

    // Presses on the bar never reach the canvas below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function (wheel) { wheel.accepted = true }
    }

    DropShadow {
        anchors.fill: _pill
        source: _pill
        horizontalOffset: 3
        verticalOffset: 3
        radius: 10
        samples: 21
        color: "#19000000"
    }

    Rectangle {
        id: _pill
        anchors.fill: parent
        radius: height / 2
        color: "white"
    }

    Row {
        id: _row
        anchors.centerIn: parent
        spacing: _bar.spacing
    }
}
