import QtQuick

// A drawn button picture of the bundle, "qrc:/image/<pictureName>_<look>.svg", fitted into the
// item. One drawing serves every state by its colour: "normal" (grey lines), "select" (the
// style's blue, for pressed and selected) and, for pictures drawn with it, "light" (white, for
// faces that are dark or blue).
Item {
    id: _picture

    property string pictureName
    property string look: "normal"

    implicitWidth: 24
    implicitHeight: 24

    Image {
        anchors.fill: parent
        source: _picture.pictureName === "" ? "" : "qrc:/image/" + _picture.pictureName + "_" + _picture.look + ".svg"
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        fillMode: Image.PreserveAspectFit
    }
}
