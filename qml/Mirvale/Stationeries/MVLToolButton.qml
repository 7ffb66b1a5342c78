import QtQuick
import Mirvale

// A round picture button of the stationery, sized by the stationery factor.
Rectangle {
    id: _button

    property url image
    property bool highlighted: false
    readonly property alias pressed: _area.pressed
    readonly property alias area: _area

    signal clicked()
    signal pressedAt(var mouse)
    signal movedTo(var mouse)
    signal released()

    width: 40 * MVLStyle.stationeryFactor
    height: width
    radius: width / 2
    color: highlighted ? MVLStyle.mainVisualColor : "white"
    border.width: 1
    border.color: MVLStyle.rulerBorderColor

    Image {
        anchors.fill: parent
        anchors.margins: parent.width * 0.1
        // Nothing is loaded while the tool is hidden.
        source: visible ? _button.image : ""
        sourceSize: Qt.size(width, height)
    }

    MouseArea {
        id: _area

        anchors.fill: parent
        onClicked: _button.clicked()
        onPressed: mouse => _button.pressedAt(mouse)
        onPositionChanged: mouse => _button.movedTo(mouse)
        onReleased: _button.released()
    }
}
