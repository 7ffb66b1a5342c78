import QtQuick
import Mirvale.GraphicalEffects

// The face of the tool pops: white with corner radius 16 and a soft drop shadow. It swallows
// every press, so that nothing falls through a pop onto the canvas.
Item {
    id: _face

    property real shadowRadius: 10

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function (wheel) { wheel.accepted = true }
    }

    DropShadow {
        anchors.fill: _back
        source: _back
        horizontalOffset: 3
        verticalOffset: 3
        radius: _face.shadowRadius
        samples: 2 * _face.shadowRadius + 1
        color: "#19000000"
    }

    Rectangle {
        id: _back
        anchors.fill: parent
        radius: 16
        color: "white"
    }
}
