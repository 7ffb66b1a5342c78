import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// A round button of the main toolbar's side bars: qrc:/image/button/{iconName}_normal.svg, or
// _select.svg while it is held down or `selected` (its pop is open), then on a light blue
// ground; the icon at 66.6 % of the button, optionally mirrored; a tooltip while hovered.
AbstractButton {
    id: _button

    property string iconName
    property string tipText
    property bool selected: false
    property bool mirrorIcon: false

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool showsSelected: down || selected
    readonly property alias toolTip: _tip
    property bool _tipDismissed: false

    implicitWidth: 60 * unit
    implicitHeight: implicitWidth
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.3

    onPressed: _tipDismissed = true
    onHoveredChanged: {
        if (!hovered)
            _tipDismissed = false
    }

    background: Rectangle {
        radius: width / 2
        color: _button.showsSelected ? "#1f4a6ee4" : "transparent"
    }

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.666
            height: parent.height * 0.666
            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
            fillMode: Image.PreserveAspectFit
            mirror: _button.mirrorIcon
            source: _button.iconName === "" ? ""
                    : "qrc:/image/button/" + _button.iconName
                      + (_button.showsSelected ? "_select" : "_normal") + ".svg"
        }
    }

    MVLToolTip {
        id: _tip

        contentText: _button.tipText
        visible: _button.hovered && !_button._tipDismissed && _button.tipText !== ""
    }
}
