import QtQuick

// A round button of the media control bars: an icon (or content of its own) and an optional tip.
Item {
    id: _self

    property url icon
    property real size: 40
    property string tipText
    // Shown while the icon is not available: characters that the common fonts (DejaVu) hold,
    // so that no button shows a missing-glyph box.
    property string glyph

    signal clicked()

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: _area.pressed ? "#4ca5b7f2" : (_area.containsMouse ? "#1a000000" : "transparent")
    }
    Text {
        anchors.centerIn: parent
        visible: _icon.status !== Image.Ready
        text: _self.glyph
        textFormat: Text.PlainText
        font.pixelSize: _self.height * 0.5
        color: "#595959"
    }
    Image {
        id: _icon
        anchors.centerIn: parent
        width: parent.width * 0.7
        height: width
        source: _self.icon
        sourceSize: Qt.size(width, height)
        visible: _self.icon.toString() !== ""
    }
    MouseArea {
        id: _area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: _self.clicked()
    }
}
