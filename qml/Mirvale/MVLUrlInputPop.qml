import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The pop in which the user enters a YouTube or bookmark link. A YouTube address always becomes
// a YouTube item, also in the bookmark pop; only web addresses (http and https) are taken, so
// that a typed path or script link never becomes an item that opens local files or programs.
Popup {
    id: _pop

    // A YouTube link (true) or a web bookmark (false).
    property bool isYoutube: true
    // The editor that inserts the items, and where usage events go; tests may hand in others.
    property var editor: Mirvale.editor
    property var analytics: MVLDataCollection
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property string kindText: isYoutube ? qsTr("youtube") : qsTr("bookmark")
    readonly property bool isWarningShown: _warning.visible
    readonly property alias field: _field

    anchors.centerIn: parent
    width: 640 * unit
    height: 240 * unit
    modal: true
    padding: 32 * unit
    font.family: "sans-serif"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 16 * _pop.unit
        color: "white"
    }

    onOpened: _field.forceActiveFocus()
    onClosed: {
        _field.clear()
        _warning.visible = false
        if (editor && typeof editor.activeFocusSelectBtn === "function")
            editor.activeFocusSelectBtn()
    }

    // The web address the text names, or an empty text.
    function webUrlOf(text) {
        const url = MVLContext.urlFromUserInput(String(text).trim())
        const shown = String(url)
        if (shown === "")
            return ""
        const scheme = shown.substring(0, shown.indexOf(":")).toLowerCase()
        if (scheme !== "http" && scheme !== "https")
            return ""
        // A web address needs a host.
        if (!/^https?:\/\/[^\s\/?#]+/i.test(shown))
            return ""
        return shown
    }

    function apply() {
        const url = webUrlOf(_field.text)
        if (url === "") {
            _warning.visible = true
            return false
        }
        const counted = !_warning.visible
        const videoId = MVLContext.parseYoutubeId(url)
        if (videoId !== "") {
            editor.insertYoutube(url, videoId)
            if (counted)
                analytics.fire(MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE, "youtube")
            close()
            return true
        }
        if (isYoutube) {
            _warning.visible = true
            return false
        }
        editor.insertBookmark(url)
        if (counted)
            analytics.fire(MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE, "link")
        close()
        return true
    }

    contentItem: Column {
        spacing: 12 * _pop.unit

        Text {
            text: qsTr("Please enter the %1 link:").arg(_pop.kindText)
            textFormat: Text.PlainText
            font.pixelSize: 24 * _pop.unit
            color: MVLStyle.dialogTextColor
        }
        TextField {
            id: _field

            objectName: "urlField"
            width: parent.width
            height: 56 * _pop.unit
            font.pixelSize: 24 * _pop.unit
            placeholderText: "http(s)://"
            rightPadding: 48 * _pop.unit
            background: Rectangle {
                radius: 8 * _pop.unit
                color: _field.activeFocus ? "white" : "#fafafa"
                border.color: _warning.visible ? "#e72121" : "#979797"
            }
            onAccepted: _pop.apply()

            XIcon {
                anchors.right: parent.right
                anchors.rightMargin: 12 * _pop.unit
                anchors.verticalCenter: parent.verticalCenter
                visible: _field.text !== ""
                name: "clear"
                color: "#979797"
                width: 24 * _pop.unit
                height: 24 * _pop.unit

                MouseArea {
                    anchors.fill: parent
                    onClicked: _field.clear()
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: _menu.popup()
            }
            Menu {
                id: _menu

                MenuItem {
                    text: qsTr("Paste")
                    onTriggered: _field.insert(_field.length, MVLContext.clipboardText())
                }
            }
        }
        Text {
            id: _warning

            objectName: "urlWarning"
            visible: false
            text: qsTr("Input %1 address is incorrect, please input again").arg(_pop.kindText)
            textFormat: Text.PlainText
            font.pixelSize: 14 * _pop.unit
            color: "#ff0000"
        }
        XTextButton {
            objectName: "applyButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 167 * _pop.unit
            height: 56 * _pop.unit
            text: qsTr("Apply")
            enabled: _field.text !== ""
            onClicked: _pop.apply()
        }
    }
}
