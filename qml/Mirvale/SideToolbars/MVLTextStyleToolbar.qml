import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// Bold, italic and underline of a text or sticky note: each button shows whether the item's
// font has the style; a click asks the owner to toggle it (`styleToggled` with "bold",
// "italic" or "underline").
Item {
    id: _toolbar

    readonly property real unit: MVLStyle.uiScaleFactor
    property var model: null

    signal styleToggled(string style)

    implicitWidth: 176 * unit
    implicitHeight: 64 * unit

    readonly property var _styles: [
        { name: "bold", tip: qsTr("Bold"), icon: "text_bold" },
        { name: "italic", tip: qsTr("Italic"), icon: "text_Italic" },
        { name: "underline", tip: qsTr("Underline"), icon: "text_underline" }
    ]

    function isOn(style) {
        if (!model)
            return false
        const font = model.font
        return style === "bold" ? font.bold : style === "italic" ? font.italic : font.underline
    }

    Row {
        anchors.centerIn: parent
        spacing: 8 * _toolbar.unit

        Repeater {
            model: _toolbar._styles

            MVLSideToolButton {
                id: _button

                required property var modelData
                readonly property bool isOn: _toolbar.model !== null && _toolbar.isOn(modelData.name)

                objectName: modelData.name + "Button"
                iconName: modelData.icon
                tipText: modelData.tip
                background: Rectangle {
                    radius: height / 2
                    color: _button.isOn ? "#ff4a6ee4" : _button.hovered ? "#4c000000" : "white"
                }
                onClicked: _toolbar.styleToggled(modelData.name)
            }
        }
    }
}
