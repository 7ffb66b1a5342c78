import QtQuick
import QtQuick.Controls
import Mirvale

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
    readonly property bool usingMail: MVLContext.envDeviceChoice("importing.office", false)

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
                { type: "qrcode", text: qsTr("Share by QR code") },
                { type: "mail", text: qsTr("Share by e-mail") },
                { type: "image", text: qsTr("Save as image") },
                { type: "pdf", text: qsTr("Save as PDF") },
                { type: "iwb", text: qsTr("Save as IWB") },
                { type: "mirvale", text: qsTr("Save as Mirvale") }
            ]

            delegate: Button {
                required property var modelData

                objectName: "export_" + modelData.type
                width: 200
                // Mail needs the desktop's mail program, which not every device offers.
                visible: modelData.type !== "mail" || _pop.usingMail
                text: modelData.text
                onClicked: {
                    _pop.close()
                    _pop.aboutToExport(modelData.type)
                }
            }
        }
    }
}
