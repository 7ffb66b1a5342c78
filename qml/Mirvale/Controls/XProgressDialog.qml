import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A modal progress bar under "Please wait" with a Cancel button, which closes the dialog and
// emits canceled().
Popup {
    id: _dialog

    property alias value: _bar.value
    property alias from: _bar.from
    property alias to: _bar.to
    property alias indeterminate: _bar.indeterminate
    property string text: qsTr("Please wait")

    signal canceled()

    modal: true
    closePolicy: Popup.NoAutoClose
    width: MVLStyle.screenGeometry.width * 500 / 1920
    height: MVLStyle.screenGeometry.height * 240 / 1080
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    background: Rectangle {
        color: "#F7F7F7"
        radius: 8
    }

    contentItem: Column {
        spacing: 16

        Text {
            width: parent.width
            text: _dialog.text
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
        }

        ProgressBar {
            id: _bar

            width: parent.width
        }

        XDialogButtonBox {
            anchors.horizontalCenter: parent.horizontalCenter
            standardButtons: DialogButtonBox.Cancel
            onRejected: {
                _dialog.close()
                _dialog.canceled()
            }
        }
    }
}
