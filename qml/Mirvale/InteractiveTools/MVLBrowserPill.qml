import QtQuick
import Mirvale
import Mirvale.Controls

// The pill that stands for the minimised browser window: the browser's picture and the page's
// title. It shows only while the browser is open and minimised; a click brings the window back.
// The window itself lives in the editor's loader, whose visibility follows `isLargeView`.
MVLToolDialog {
    id: _pill

    property Item editor: Mirvale.editor
    readonly property var browserLoader: editor ? editor.browser : null
    readonly property bool isBrowserActive: !!browserLoader && browserLoader.active
    readonly property var webView: isBrowserActive ? browserLoader.item : null

    smallSize: Qt.size(230 * unit, 64 * unit)
    maxSmallSize: smallSize
    minimizeEnabled: false
    visible: isBrowserActive && !isLargeView

    // Opens the browser window at its first size and place.
    function open() {
        if (!browserLoader)
            return
        browserLoader.active = true
        browserLoader.initialize()
    }

    // Shows the window again (the loader follows isLargeView).
    function switchToLargeView() {
        isEditView = false
        isLargeView = true
    }

    // Closes the browser: the window goes, and the next opening starts afresh.
    function close() {
        isLargeView = true
        if (browserLoader)
            browserLoader.active = false
        closed()
    }

    content: Row {
        anchors.fill: parent
        anchors.leftMargin: 20 * _pill.unit
        anchors.rightMargin: 20 * _pill.unit
        spacing: 12 * _pill.unit

        MVLIconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 32 * _pill.unit
            height: width
            pictureName: "tool/icon_browser"
        }
        Text {
            objectName: "browserPillTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 * _pill.unit
            elide: Text.ElideRight
            text: _pill.webView && _pill.webView.title !== "" ? _pill.webView.title : qsTr("Browser")
            color: "#333333"
            font.pixelSize: 22 * _pill.unit
        }
    }
}
