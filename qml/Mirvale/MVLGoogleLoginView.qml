import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// Shown while the Google sign-in page is open in the user's browser: Google refuses sign-ins in
// embedded web views, so the page never opens here, and this card only says where to continue.
// It closes when the sign-in ends (close(), on the room client's aboutToCloseWebview) or with
// Cancel, which reports cancelled() so that the sign-in can be ended.
Popup {
    id: _googleLoginView

    readonly property real unit: MVLStyle.uiScaleFactor
    // The sign-in page open in the browser; only shown as being there, never loaded here.
    property url url
    readonly property alias cancelButton: _cancel

    signal cancelled()

    anchors.centerIn: parent
    width: 520 * unit
    height: 220 * unit
    modal: true
    padding: 32 * unit
    closePolicy: Popup.NoAutoClose
    font.family: "sans-serif"

    background: Rectangle {
        radius: 16 * _googleLoginView.unit
        color: "white"
    }

    // Shows the card for the sign-in page at url, which the browser has open.
    function open(url) {
        _googleLoginView.url = url === undefined ? "" : url
        visible = true
        return true
    }

    Column {
        anchors.fill: parent
        spacing: 24 * _googleLoginView.unit

        Text {
            id: _message
            objectName: "message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 24 * _googleLoginView.unit
            color: "#333333"
            text: qsTr("continue in your browser")
        }

        Button {
            id: _cancel
            objectName: "cancel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Cancel")
            font.pixelSize: 20 * _googleLoginView.unit
            onClicked: {
                _googleLoginView.close()
                _googleLoginView.cancelled()
            }
        }
    }
}
