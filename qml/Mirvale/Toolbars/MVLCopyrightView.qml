import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import Mirvale.Controls

// The copyright notice: the text of the program's notice resource, scrollable, with "OK".
Popup {
    id: _copyright

    // The notice's text, read from the resource the first time the view opens.
    property string noticeText: ""
    readonly property url noticeSource: "qrc:///MVLCopyright.txt"
    readonly property real _unit: MVLStyle.uiScaleFactor

    function loadNotice() {
        if (noticeText !== "")
            return
        noticeText = MVLResourceText.read(noticeSource)
    }

    modal: false
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 928 * _unit
    height: 702 * _unit
    padding: 0
    onAboutToShow: loadNotice()

    background: Rectangle {
        color: "white"
        radius: 16 * _copyright._unit
        border.color: "#14000000"
    }

    contentItem: Item {
        Text {
            id: _title

            anchors.horizontalCenter: parent.horizontalCenter
            y: 32 * _copyright._unit
            text: qsTr("Copyright notice")
            font.pixelSize: 28 * _copyright._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        Flickable {
            id: _text

            x: 40 * _copyright._unit
            y: _title.y + _title.height + 24 * _copyright._unit
            width: parent.width - 80 * _copyright._unit
            height: _ok.y - y - 24 * _copyright._unit
            contentHeight: _notice.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Text {
                id: _notice

                objectName: "noticeText"
                width: _text.width
                text: _copyright.noticeText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 18 * _copyright._unit
                color: MVLStyle.dialogTextColor
            }
        }

        XRoundColorButton {
            id: _ok

            objectName: "okButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _copyright._unit
            width: 167 * _copyright._unit
            height: 56 * _copyright._unit
            text: qsTr("OK")
            onClicked: _copyright.close()
        }
    }
}
