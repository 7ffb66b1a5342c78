import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Views

// The room's QR code and link with its id, for members to join by. "Copy link" puts the link
// on the clipboard.
Popup {
    id: _dialog

    // The room's web address followed by the room id.
    property string url: ""
    property string roomId: ""
    property bool isLoading: false
    readonly property string qrCodeText: url
    readonly property real _unit: MVLStyle.uiScaleFactor

    modal: true
    // Escape reaches a popup only while it holds the focus.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: 1400 * _unit
    height: 778 * _unit
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    onAboutToShow: {
        const target = parent && parent.Window.contentItem
        if (target && target !== parent)
            parent = target
    }

    function copyLink() {
        MVLContext.setClipboardText(qrCodeText)
        MVLDataCollection.fire(MVLDataCollection.D_CW, MVLDataCollection.CW_COPYLINK)
    }

    background: Rectangle {
        color: "white"
        radius: 16 * _dialog._unit
    }

    contentItem: Row {
        spacing: 64 * _dialog._unit
        leftPadding: 80 * _dialog._unit

        MVLQRCode {
            objectName: "roomQrCode"
            anchors.verticalCenter: parent.verticalCenter
            width: 560 * _dialog._unit
            height: width
            qrCodeText: _dialog.qrCodeText
            visible: !_dialog.isLoading && _dialog.qrCodeText !== ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 24 * _dialog._unit
            width: 600 * _dialog._unit

            Text {
                objectName: "roomLinkText"
                width: parent.width
                text: _dialog.url
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 24 * _dialog._unit
                color: "#595959"
            }

            Text {
                text: qsTr("Room ID")
                font.pixelSize: 28 * _dialog._unit
                color: "#333333"
            }

            Text {
                objectName: "roomIdText"
                text: _dialog.roomId
                textFormat: Text.PlainText
                font.pixelSize: 60 * _dialog._unit
                font.bold: true
                color: MVLStyle.mainVisualColor
            }

            XRoundColorButton {
                objectName: "copyLinkButton"
                width: 220 * _dialog._unit
                height: 56 * _dialog._unit
                text: qsTr("Copy link")
                style: styles.defaultBlue
                onClicked: _dialog.copyLink()
            }
        }
    }
}
