import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A modal busy indicator with a line of text, open exactly while isBusy is true.
Popup {
    id: _dialog

    property bool isBusy: false
    property string text

    modal: true
    closePolicy: Popup.NoAutoClose
    width: MVLStyle.screenGeometry.width * 500 / 1920
    height: MVLStyle.screenGeometry.height * 240 / 1080
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    onIsBusyChanged: isBusy ? open() : close()
    Component.onCompleted: {
        if (isBusy)
            open()
    }

    background: Rectangle {
        color: "#F7F7F7"
        radius: 8
    }

    contentItem: Column {
        spacing: 16

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: _dialog.visible
        }

        Text {
            width: parent.width
            text: _dialog.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
        }
    }
}
