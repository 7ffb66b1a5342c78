import QtQuick
import Mirvale
import Mirvale.GraphicalEffects

// A white pill of the main toolbar with its drop shadow, holding a row of buttons. Every press on
// it stays here, so that none reaches the canvas below; while the image editor is open a press
// only confirms the image edit and triggers no button.
Item {
    id: _pill

    // The image editor (isOpened, confirm()); null when there is none.
    property var imageEditor: null
    property real radius: height / 2
    default property alias content: _content.data
    readonly property bool isConfirmingOnly: !!imageEditor && imageEditor.isOpened === true

    DropShadow {
        anchors.fill: _ground
        source: _ground
        horizontalOffset: 3
        verticalOffset: 3
        radius: 10
        samples: 21
        color: "#19000000"
    }

    Rectangle {
        id: _ground

        anchors.fill: parent
        radius: _pill.radius
        color: "white"
    }

    // Presses between the buttons.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: _content

        anchors.fill: parent
    }

    // Over the buttons while the image editor is open.
    MouseArea {
        objectName: "imageEditorConfirmArea"
        anchors.fill: parent
        z: 1
        enabled: _pill.isConfirmingOnly
        acceptedButtons: Qt.AllButtons
        onPressed: _pill.imageEditor.confirm()
    }
}
