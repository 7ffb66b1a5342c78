import QtQuick
import Mirvale.Controls

// A round button of the media control bars: a drawn picture of the bundle (or content of its
// own) and an optional tip. The picture turns blue while pressed, on the pressed light blue disc.
Item {
    id: _self

    // The picture under qrc:/image/, without its state and ".svg" (see MVLIconImage).
    property string pictureName
    property real size: 40
    property string tipText

    signal clicked()

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: _area.pressed ? "#4ca5b7f2" : (_area.containsMouse ? "#1a000000" : "transparent")
    }
    MVLIconImage {
        anchors.centerIn: parent
        width: parent.width * 0.7
        height: width
        visible: _self.pictureName !== ""
        pictureName: _self.pictureName
        look: _area.pressed ? "select" : "normal"
    }
    MouseArea {
        id: _area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: _self.clicked()
    }
    MVLToolTip {
        contentText: _self.tipText
        visible: _area.containsMouse && !_area.pressed && _self.tipText !== ""
    }
}
