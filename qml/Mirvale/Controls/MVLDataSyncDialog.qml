import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The modal wait of the room flows, with a Cancel button. Cancel runs the waiting callback once
// and aborts the room's connection (not for a page import, whose cancel only undoes the import);
// the dialog says "Canceling" and stays until the flow closes it.
Popup {
    id: _dialog

    property string contentText: ""
    property var callback: null
    property bool isSceneImport: false
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property alias cancelButton: _cancel

    modal: true
    closePolicy: Popup.NoAutoClose
    width: 512 * _unit
    height: 352 * _unit
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    onAboutToShow: {
        const target = parent && parent.Window.contentItem ? parent.Window.contentItem
                                                           : (Mirvale.canvas ? Mirvale.canvas : null)
        if (target && target !== parent)
            parent = target
    }

    function cancel() {
        const run = callback
        callback = null
        if (typeof run === "function")
            run()
        if (!isSceneImport && Mirvale.cloud && typeof Mirvale.cloud.abortConnection === "function")
            Mirvale.cloud.abortConnection()
        contentText = qsTr("Canceling")
    }

    background: Rectangle {
        color: "white"
        radius: 16 * _dialog._unit
    }

    contentItem: Item {
        Text {
            objectName: "dataSyncText"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 56 * _dialog._unit
            width: parent.width - 64 * _dialog._unit
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: _dialog.contentText
            font.pixelSize: 24 * _dialog._unit
            color: MVLStyle.dialogTextColor
        }

        Image {
            anchors.centerIn: parent
            width: 64 * _dialog._unit
            height: width
            source: "qrc:/image/cloud/icon_loading-white_xsmall.svg"
            layer.enabled: true
            RotationAnimation on rotation {
                running: _dialog.visible
                from: 0
                to: 360
                duration: 3000
                loops: Animation.Infinite
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: "#4a6ee4"
                border.width: 4 * _dialog._unit
            }
        }

        XRoundColorButton {
            id: _cancel
            objectName: "dataSyncCancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 * _dialog._unit
            height: 56 * _dialog._unit
            width: 167 * _dialog._unit
            text: qsTr("Cancel")
            style: styles.defaultBlue
            onClicked: _dialog.cancel()
        }
    }
}
