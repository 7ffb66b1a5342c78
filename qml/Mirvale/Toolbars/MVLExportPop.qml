import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The menu's export pop: a column of labelled buttons, one per export kind, each asking for that
// export through aboutToExport and closing the pop. It opens at (endX, endY), beside the menu's
// export button, raised where it would otherwise run past its floor or the window's bottom.
Item {
    id: _pop

    // Where the pop comes from and where it rests while open.
    property real startX: 0
    property real startY: 0
    property real endX: 0
    property real endY: 0
    readonly property bool opened: visible
    property bool usingMail: MVLContext.envDeviceChoice("importing.office", false)
    // Sharing by QR code uploads the pages through the cloud's file-sharing service.
    readonly property bool usingQRCode: !!Mirvale.cloud && Mirvale.cloud.isFileSharingAvailable === true

    // One of "image", "pdf", "iwb", "mirvale", "qrcode" or "mail".
    signal aboutToExport(string type)

    // The lowest its foot may reach, in its parent's coordinates (the bar it opens beside rests
    // on the toolbar there); the window's bottom when not given.
    property real floorY: Infinity

    // Opens at (endX, endY), raised as far as needed to keep its foot above floorY and within
    // the window, but never above the window's top.
    function open() {
        x = endX
        y = Math.max(_windowTop(), Math.min(endY, floorY - height, _windowBottom() - height))
        visible = true
    }

    function _windowTop() {
        return parent && Window.window ? parent.mapFromItem(null, 0, 0).y : -Infinity
    }

    function _windowBottom() {
        return parent && Window.window ? parent.mapFromItem(null, 0, Window.window.height).y : Infinity
    }

    function close() {
        visible = false
        x = startX
        y = startY
    }

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real buttonHeight: 43 * unit
    readonly property real padding: 24 * unit
    readonly property var entries: [
        { type: "qrcode", text: qsTr("Share by QR code") },
        { type: "mail", text: qsTr("Share by e-mail") },
        { type: "image", text: qsTr("Save as image") },
        { type: "pdf", text: qsTr("Save as PDF") },
        { type: "iwb", text: qsTr("Save as IWB") },
        { type: "mirvale", text: qsTr("Save as Mirvale") }
    ]
    // Every button is as wide as the widest label.
    readonly property real labelWidth: {
        let widest = 0
        for (let i = 0; i < entries.length; ++i)
            widest = Math.max(widest, _metrics.advanceWidth(entries[i].text))
        return Math.ceil(widest)
    }

    visible: false
    width: labelWidth + 2 * padding
    height: _column.implicitHeight + 2 * padding

    FontMetrics {
        id: _metrics

        font.pixelSize: 20 * _pop.unit
    }

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Column {
        id: _column

        x: _pop.padding
        y: _pop.padding
        spacing: 24 * _pop.unit

        Repeater {
            model: _pop.entries

            delegate: AbstractButton {
                id: _button

                required property var modelData

                objectName: "export_" + modelData.type
                width: _pop.labelWidth
                height: _pop.buttonHeight
                // Mail needs the desktop's mail program, which not every device offers.
                visible: (modelData.type !== "mail" || _pop.usingMail)
                         && (modelData.type !== "qrcode" || _pop.usingQRCode)
                text: modelData.text
                focusPolicy: Qt.NoFocus
                contentItem: Text {
                    text: _button.text
                    font: _metrics.font
                    color: _button.pressed ? MVLStyle.mainVisualColor : MVLStyle.dialogTextColor
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    _pop.close()
                    _pop.aboutToExport(modelData.type)
                }
            }
        }
    }
}
