import QtQuick
import Mirvale.Models

// The view of a slide deck: the picture of the current slide, or a "No permission file" card
// when the deck holds no pictures. A read-only deck hides its picture.
Item {
    id: _self

    property MVLImageSlidesModel model
    property point frameMargins: Qt.point(0, 0)

    // The picture of the slide at the model's current index (read only: the model chooses it).
    readonly property url url: {
        if (!model || !model.images || model.currentIndex < 0 || model.currentIndex >= model.images.length)
            return ""
        const entry = model.images[model.currentIndex]
        return entry && entry.url ? entry.url : ""
    }
    readonly property bool isEmpty: !model || !model.images || model.images.length === 0

    function onApplyFromModel(model) {}
    function onApplyToModel(model) {}

    Image {
        anchors.fill: parent
        visible: !_self.isEmpty && !(_self.model && _self.model.isReadOnly)
        source: _self.url
        asynchronous: true
        fillMode: Image.PreserveAspectFit
    }

    Item {
        anchors.fill: parent
        visible: _self.isEmpty
        Rectangle {
            anchors.fill: parent
            color: "#595959"
            opacity: 0.5
        }
        Column {
            anchors.centerIn: parent
            spacing: 8
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                sourceSize: Qt.size(64, 64)
                source: "qrc:/image/icon-crashed.svg"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("No permission file")
                color: "white"
                font.pixelSize: 20
            }
        }
    }
}
