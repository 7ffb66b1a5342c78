import QtQuick
import QtQuick.Controls

// The menu's export pop: one button per export kind, each asking for that export through
// aboutToExport and closing the pop. It opens at (endX, endY), beside the menu's export button.
Item {
    id: _pop

    // Where the pop comes from and where it rests while open.
    property real startX: 0
    property real startY: 0
    property real endX: 0
    property real endY: 0
    readonly property bool opened: visible

    // One of "image", "pdf", "iwb", "mirvale", "qrcode" or "mail".
    signal aboutToExport(string type)

    function open() {
        x = endX
        y = endY
        visible = true
    }

    function close() {
        visible = false
        x = startX
        y = startY
    }

    visible: false
    width: _column.implicitWidth + 16
    height: _column.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "white"
        border.color: "#1f000000"
    }

    Column {
        id: _column

        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: [
                { type: "image", text: qsTr("Image") },
                { type: "pdf", text: qsTr("PDF") },
                { type: "iwb", text: qsTr("IWB") },
                { type: "mirvale", text: qsTr("Mirvale") },
                { type: "qrcode", text: qsTr("QR code") },
                { type: "mail", text: qsTr("Mail") }
            ]

            delegate: Button {
                required property var modelData

                objectName: "export_" + modelData.type
                width: 120
                text: modelData.text
                onClicked: {
                    _pop.close()
                    _pop.aboutToExport(modelData.type)
                }
            }
        }
    }
}
