pragma Singleton
import QtQuick

// The notice "Please rotate your device" over the workspace, shown by the views that need the
// other orientation. Works without a workspace: it then shows nowhere.
Item {
    id: _info

    readonly property real unit: MVLStyle.uiScaleFactor

    parent: Mirvale.workspace
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 100
    visible: false

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.8
    }

    // Nothing below may be touched while the notice shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }
    MultiPointTouchArea {
        anchors.fill: parent
    }

    Item {
        anchors.centerIn: parent
        width: 460 * _info.unit
        height: 620 * _info.unit

        Image {
            id: _image
            width: 460 * _info.unit
            height: 460 * _info.unit
            sourceSize: Qt.size(width, height)
            // Held only while shown: the view lives as long as the engine, longer than the
            // window whose textures its picture would keep.
            source: _info.visible ? "qrc:/image/rotate_device.svg" : ""
        }
        Text {
            anchors.top: _image.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Please rotate your device")
            color: "white"
            font.pixelSize: 32 * _info.unit
        }
    }
}
