import QtQuick
import Mirvale

// A plain rectangle that acts as a button: it knows when it is hovered, emits clicked() and shows
// tipText as a tooltip while hovered; a press closes the tooltip until the pointer leaves.
Rectangle {
    id: _button

    property string tipText
    readonly property alias hovered: _area.containsMouse
    readonly property alias pressed: _area.pressed
    property alias cursorShape: _area.cursorShape
    readonly property alias toolTip: _tip

    property bool _tipDismissed: false

    signal clicked()

    MouseArea {
        id: _area

        anchors.fill: parent
        hoverEnabled: true
        onPressed: _button._tipDismissed = true
        onClicked: _button.clicked()
        onContainsMouseChanged: {
            if (!containsMouse)
                _button._tipDismissed = false
        }
    }

    MVLToolTip {
        id: _tip

        contentText: _button.tipText
        visible: _area.containsMouse && !_button._tipDismissed && _button.tipText !== ""
    }
}
