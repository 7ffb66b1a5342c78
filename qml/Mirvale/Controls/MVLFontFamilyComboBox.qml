import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import "FontFamilyCompletion.js" as Completion

// A font family box: the families (`model`) each written in its own face; the closed box shows
// `displayText` in that family. When `editable`, a click opens a text field that completes what
// is typed; Return picks the family it names (activated), then emits accepted(). The pop-up's
// list builds only the entries in view, so long family lists open quickly.
ComboBox {
    id: _box

    readonly property real unit: MVLStyle.uiScaleFactor
    // Whether the text field is open.
    readonly property bool isEditing: _field.visible
    readonly property alias field: _field
    readonly property alias listView: _list

    // The family the closed box shows, also one that is not in the list.
    property string shownFamily

    signal accepted()

    editable: false
    hoverEnabled: true
    displayText: shownFamily !== "" ? shownFamily : currentText
    implicitHeight: 48 * unit
    font.pixelSize: 20 * unit

    // Opens the text field over the box with the whole text selected.
    function startEditing() {
        _field.text = displayText
        _field.visible = true
        _field.forceActiveFocus()
        _field.selectAll()
    }

    function stopEditing() {
        _field.visible = false
    }

    // Completes typed text (not after Backspace or Delete).
    function completeTyped(typed) {
        const families = _box.model || []
        const result = Completion.complete(families, typed)
        if (!result)
            return
        _field.text = result.text
        _field.select(result.selectFrom, result.text.length)
        if (result.scrollTo >= 0)
            _list.positionViewAtIndex(result.scrollTo, ListView.Beginning)
    }

    // Return: the family the field names becomes current; the field closes either way.
    function acceptField() {
        const index = Completion.accepted(_box.model || [], _field.text)
        if (index >= 0) {
            currentIndex = index
            shownFamily = String(_box.model[index])
            activated(index)
        }
        stopEditing()
        accepted()
    }

    onCurrentIndexChanged: stopEditing()
    onActivated: index => shownFamily = String(_box.model[index])

    background: Item {}

    contentItem: Item {
        implicitWidth: 150 * _box.unit

        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: 32 * _box.unit
            anchors.verticalCenter: parent.verticalCenter
            text: _box.displayText
            textFormat: Text.PlainText
            font.family: _box.displayText
            font.pixelSize: 20 * _box.unit
            elide: Text.ElideRight
            color: MVLStyle.comboBoxVisualColor
            visible: !_field.visible
        }
        MouseArea {
            anchors.fill: parent
            visible: _box.editable && !_field.visible
            onClicked: _box.startEditing()
        }
        TextField {
            id: _field

            property bool _erasing: false

            anchors.fill: parent
            anchors.rightMargin: 32 * _box.unit
            visible: false
            font.pixelSize: 20 * _box.unit
            Keys.onPressed: event => {
                _erasing = event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    _box.acceptField()
                    event.accepted = true
                }
            }
            onTextEdited: {
                if (!_erasing)
                    _box.completeTyped(text.substring(0, cursorPosition))
                _erasing = false
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    _box.stopEditing()
            }
        }
    }

    indicator: Image {
        x: _box.width - width
        y: (_box.height - height) / 2
        width: 32 * _box.unit
        height: 32 * _box.unit
        sourceSize: Qt.size(width, height)
        source: "qrc:/image/button/drop_menu_control_normal.svg"
    }

    delegate: ItemDelegate {
        id: _entry

        required property int index
        required property var modelData

        width: 202 * _box.unit
        height: 28 * _box.unit
        padding: 0
        leftPadding: 8 * _box.unit
        hoverEnabled: true
        highlighted: _box.currentIndex === index
        background: Rectangle {
            radius: height / 2
            color: _entry.highlighted ? MVLStyle.comboBoxHLColor : _entry.hovered ? "#19000000" : "transparent"
        }
        contentItem: Text {
            text: String(_entry.modelData)
            textFormat: Text.PlainText
            font.family: String(_entry.modelData)
            font.pixelSize: 20 * _box.unit
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            color: MVLStyle.comboBoxVisualColor
        }
        ToolTip.text: String(_entry.modelData)
        ToolTip.visible: hovered
        ToolTip.delay: 500
    }

    popup: Popup {
        y: _box.height
        width: 250 * _box.unit
        height: 384 * _box.unit
        padding: 16 * _box.unit

        background: Rectangle {
            radius: 16 * _box.unit
            color: "white"
            border.color: "#19000000"
        }
        contentItem: ListView {
            id: _list

            objectName: "familyList"
            clip: true
            implicitWidth: 226 * _box.unit
            implicitHeight: 352 * _box.unit
            spacing: 8 * _box.unit
            model: _box.popup.visible ? _box.delegateModel : null
            currentIndex: _box.highlightedIndex
            ScrollBar.vertical: ScrollBar {
                width: 4 * _box.unit
            }
        }
    }
}
