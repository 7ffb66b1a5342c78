import QtQuick
import QtQuick.Controls
import Mirvale

// The end-user licence agreement. On a first start (or when the agreement's date changes) it
// must be accepted: the box "I accept the agreement" unlocks only once the text has been read to
// its end, "Next" then stores the agreement's date and goes on, "Cancel" ends the application.
// Opened from the settings it only shows the text, with "OK".
Popup {
    id: _EULA

    // Runs once, after "Next".
    property var callback: null
    // Shown from the settings: the text and "OK" only.
    property bool isReadOnly: false
    // The locale whose text is shown; the system's unless set.
    property string localeName: Qt.locale().name
    // The text has been scrolled to its end since the view opened.
    property bool hasReachedEnd: false

    readonly property string agreementUrl: agreementUrlFor(localeName)
    readonly property alias textArea: _text
    readonly property alias textView: _scroll
    readonly property alias acceptBox: _accept
    readonly property alias nextButton: _next
    readonly property alias cancelButton: _cancel
    readonly property alias okButton: _ok

    readonly property real unit: MVLStyle.uiScaleFactor

    function openWith(fn) {
        callback = typeof fn === "function" ? fn : null
        isReadOnly = false
        open()
    }

    function openReadOnly() {
        callback = null
        isReadOnly = true
        open()
    }

    // "EULA_<ll_CC>.txt", else "EULA_<ll>.txt", else the English text.
    function agreementUrlFor(name) {
        const exact = "qrc:/EULA/EULA_" + name + ".txt"
        if (name !== "" && MVLResourceText.exists(exact))
            return exact
        const language = name.split("_")[0]
        const general = "qrc:/EULA/EULA_" + language + ".txt"
        if (language !== "" && MVLResourceText.exists(general))
            return general
        return "qrc:/EULA/EULA_en.txt"
    }

    // The product's name goes in as a line of its own after the first line.
    function agreementTextOf(text) {
        return text.replace("\n", "\n[Mirvale]\n")
    }

    function readText(url) {
        return MVLResourceText.read(url)
    }

    function checkEnd() {
        if (_scroll.contentY + _scroll.height >= _scroll.contentHeight - 0.01)
            hasReachedEnd = true
    }

    function accept() {
        if (!_accept.checked)
            return
        close()
        MVLContext.setSetting("EULAUpdatedDate", String(MVLContext.env("EULA.updatedDate", "")))
        const fn = callback
        callback = null
        if (fn)
            fn()
    }

    function refuse() {
        close()
        Mirvale.quit()
    }

    function scrollBy(delta) {
        const top = Math.max(0, _scroll.contentHeight - _scroll.height)
        _scroll.contentY = Math.max(0, Math.min(top, _scroll.contentY + delta))
        checkEnd()
    }

    anchors.centerIn: Overlay.overlay
    width: 630 * unit
    height: 700 * unit
    padding: 15 * unit
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: "white"
    }

    onAboutToShow: {
        hasReachedEnd = false
        _accept.checked = false
        _text.text = agreementTextOf(readText(agreementUrl))
        _scroll.contentY = 0
        _scroll.forceActiveFocus()
        Qt.callLater(checkEnd)
    }

    contentItem: FocusScope {
        Column {
            id: _header

            width: parent.width
            spacing: 8 * _EULA.unit

            Label {
                width: parent.width
                text: qsTr("End-User License Agreement Software License Terms")
                font.bold: true
                font.pixelSize: 20 * _EULA.unit
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                text: qsTr("Please read the following important information before continuing.")
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                text: qsTr("Please read the following License Agreement. You must accept the terms of this agreement before continuing with the installation.")
                wrapMode: Text.Wrap
            }
        }

        Rectangle {
            id: _frame

            anchors.top: _header.bottom
            anchors.topMargin: 12 * _EULA.unit
            anchors.bottom: _footer.top
            anchors.bottomMargin: 12 * _EULA.unit
            width: parent.width
            border.width: 2 * _EULA.unit
            border.color: "#d9d9d9"

            Flickable {
                id: _scroll

                anchors.fill: parent
                anchors.margins: _frame.border.width
                clip: true
                contentWidth: width
                contentHeight: _text.height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                onContentYChanged: _EULA.checkEnd()
                onContentHeightChanged: _EULA.checkEnd()
                onHeightChanged: _EULA.checkEnd()

                Keys.onUpPressed: _EULA.scrollBy(-40 * _EULA.unit)
                Keys.onDownPressed: {
                    if (_EULA.hasReachedEnd)
                        (_EULA.isReadOnly ? _ok : _accept).forceActiveFocus()
                    else
                        _EULA.scrollBy(40 * _EULA.unit)
                }

                TextEdit {
                    id: _text

                    width: _scroll.width
                    padding: 8 * _EULA.unit
                    readOnly: true
                    selectByMouse: false
                    activeFocusOnPress: false
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: Math.max(8, 12 * _EULA.unit)
                }
            }
        }

        Column {
            id: _footer

            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 8 * _EULA.unit

            CheckBox {
                id: _accept

                visible: !_EULA.isReadOnly
                enabled: _EULA.hasReachedEnd
                text: qsTr("I accept the agreement")
                Keys.onReturnPressed: toggle()
                Keys.onEnterPressed: toggle()
                Keys.onUpPressed: _scroll.forceActiveFocus()
                Keys.onRightPressed: _next.forceActiveFocus()
                Keys.onLeftPressed: _next.forceActiveFocus()
            }

            // Anchored rather than in a row: the buttons change with the form, and a row that is
            // hidden while they change keeps the old places.
            Item {
                width: parent.width
                height: _cancel.height

                Button {
                    id: _next

                    anchors.right: _cancel.left
                    anchors.rightMargin: 20 * _EULA.unit
                    visible: !_EULA.isReadOnly
                    enabled: _accept.checked
                    text: qsTr("Next")
                    onClicked: _EULA.accept()
                    Keys.onReturnPressed: _EULA.accept()
                    Keys.onEnterPressed: _EULA.accept()
                    Keys.onRightPressed: _cancel.forceActiveFocus()
                    Keys.onLeftPressed: _cancel.forceActiveFocus()
                    Keys.onUpPressed: _accept.forceActiveFocus()
                }
                Button {
                    id: _cancel

                    anchors.right: parent.right
                    visible: !_EULA.isReadOnly
                    text: qsTr("Cancel")
                    onClicked: _EULA.refuse()
                    Keys.onReturnPressed: _EULA.refuse()
                    Keys.onEnterPressed: _EULA.refuse()
                    Keys.onRightPressed: (_next.enabled ? _next : _accept).forceActiveFocus()
                    Keys.onLeftPressed: (_next.enabled ? _next : _accept).forceActiveFocus()
                    Keys.onUpPressed: _accept.forceActiveFocus()
                }
                Button {
                    id: _ok

                    anchors.right: parent.right
                    visible: _EULA.isReadOnly
                    text: qsTr("OK")
                    onClicked: _EULA.close()
                    Keys.onReturnPressed: _EULA.close()
                    Keys.onEnterPressed: _EULA.close()
                    Keys.onUpPressed: _scroll.forceActiveFocus()
                }
            }
        }
    }
}
