import QtQuick
import Mirvale.GraphicalEffects

// One of the SVG icons beside the controls ("icons/<name>.svg"), tinted with color.
Item {
    id: _icon

    property string name
    property color color: "black"

    implicitWidth: 24
    implicitHeight: 24

    Image {
        id: _image

        anchors.fill: parent
        source: _icon.name !== "" ? Qt.resolvedUrl("icons/" + _icon.name + ".svg") : ""
        sourceSize: Qt.size(Math.max(1, _icon.width), Math.max(1, _icon.height))
        fillMode: Image.PreserveAspectFit
        visible: false
    }

    ColorOverlay {
        anchors.fill: parent
        source: _image
        color: _icon.color
    }
}
