import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "MVLLinkRules.js" as LinkRules

// The hyperlink editor of the More bar: a field for the address, "Delete link" while the item
// has one and "Confirm". Only web addresses are accepted; anything else shows the note.
Item {
    id: _link

    // The item whose link is edited.
    property var model: null
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property alias field: _field
    readonly property bool isNoteShown: _note.visible
    readonly property bool hasLink: !!model && !!model.linkUrl && model.linkUrl.toString() !== ""

    signal aboutToClose()

    width: 640 * unit
    height: 208 * unit
    visible: false

    function editor() {
        return Mirvale.editor
    }

    // Shows Delete link only when the item has a link and fills the field with it.
    function refresh() {
        _note.visible = false
        _field.text = hasLink ? model.linkUrl.toString() : ""
        keepInsideScreen()
    }

    // Moves the editor back inside the canvas when it would leave it.
    function keepInsideScreen() {
        if (!parent)
            return
        const area = Mirvale.canvas ?? parent.Window.contentItem
        if (!area)
            return
        const p = parent.mapToItem(area, x, y)
        if (p.x + width > area.width)
            x -= p.x + width - area.width
        const left = parent.mapToItem(area, x, y).x
        if (left < 0)
            x -= left
    }

    function showNote() {
        _note.visible = true
        _field.forceActiveFocus()
    }

    function confirm() {
        const url = LinkRules.webUrlFromInput(_field.text, t => MVLContext.urlFromUserInput(t))
        if (url === "") {
            showNote()
            return false
        }
        const item = model
        const ed = editor()
        if (ed)
            ed.finishEditing()
        if (item && Mirvale.canvas) {
            Mirvale.canvas.tryUpdateItem(item, "Set link", function (transaction) {
                if (!transaction)
                    return false
                const before = item.linkUrl ? item.linkUrl.toString() : ""
                if (before === url)
                    return false
                if (before === "")
                    MVLDataCollection.select([item], MVLDataCollection.HYPERLINK_CREATE, url)
                item.linkUrl = url
                return true
            })
        }
        close()
        return true
    }

    function deleteLink() {
        const item = model
        const ed = editor()
        if (ed)
            ed.finishEditing()
        if (item && Mirvale.canvas) {
            Mirvale.canvas.tryUpdateItem(item, "Unlink", function (transaction) {
                if (!transaction || !item.linkUrl || item.linkUrl.toString() === "")
                    return false
                item.linkUrl = ""
                return true
            })
        }
        close()
    }

    // Gives the keys back to the main toolbar and the canvas, hides, and lets the More bar hide.
    function close() {
        const ed = editor()
        if (ed && ed.activeFocusSelectBtn)
            ed.activeFocusSelectBtn()
        if (Mirvale.canvas)
            Mirvale.canvas.forceActiveFocus()
        visible = false
        aboutToClose()
    }

    onVisibleChanged: {
        if (visible)
            refresh()
    }

    Connections {
        target: Mirvale.selection
        ignoreUnknownSignals: true
        function onSelectionChanged() {
            const models = Mirvale.selection.models
            _link.model = models && models.length > 0 ? models[0] : null
            if (_link.visible)
                _link.refresh()
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    DropShadow {
        anchors.fill: _back
        source: _back
        horizontalOffset: 3
        verticalOffset: 3
        radius: 10
        samples: 21
        color: "#19000000"
    }

    Rectangle {
        id: _back
        anchors.fill: parent
        radius: 16 * _link.unit
        color: "white"
    }

    TextField {
        id: _field
        objectName: "linkField"
        x: 32 * _link.unit
        y: 32 * _link.unit
        width: parent.width - 64 * _link.unit
        height: 56 * _link.unit
        placeholderText: qsTr("Enter URL")
        font.pixelSize: 24 * _link.unit
        color: _note.visible ? "#f81919" : "black"
        rightPadding: _clear.visible ? _clear.width + 16 * _link.unit : 12 * _link.unit
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        background: Rectangle {
            radius: 8 * _link.unit
            border.width: Math.max(1, _link.unit)
            border.color: _note.visible ? "#e72121" : (_field.activeFocus ? "#595959" : "#979797")
        }
        onTextEdited: _note.visible = false
        onAccepted: _link.confirm()

        AbstractButton {
            id: _clear
            objectName: "linkClear"
            anchors.right: parent.right
            anchors.rightMargin: 12 * _link.unit
            anchors.verticalCenter: parent.verticalCenter
            width: 28 * _link.unit
            height: width
            focusPolicy: Qt.NoFocus
            visible: _field.text !== ""
            contentItem: XIcon {
                name: "clear"
                color: "#979797"
            }
            onClicked: {
                _field.clear()
                _note.visible = false
            }
        }
    }

    Text {
        id: _note
        objectName: "linkNote"
        anchors.left: _field.left
        anchors.top: _field.bottom
        anchors.topMargin: 6 * _link.unit
        text: qsTr("Please enter a valid URL.")
        textFormat: Text.PlainText
        font.pixelSize: 12 * _link.unit
        color: "#f81919"
        visible: false
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 32 * _link.unit
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * _link.unit
        spacing: 16 * _link.unit

        XRoundColorButton {
            objectName: "deleteLinkButton"
            visible: _link.hasLink
            style: styles.defaultWhite
            text: qsTr("Delete link")
            onClicked: _link.deleteLink()
        }

        XRoundColorButton {
            objectName: "confirmLinkButton"
            style: styles.defaultBlue
            enabled: _field.text !== ""
            text: qsTr("Confirm")
            onClicked: _link.confirm()
        }
    }
}
