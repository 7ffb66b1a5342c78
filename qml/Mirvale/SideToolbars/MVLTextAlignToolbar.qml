import QtQuick
import Mirvale

// Left, centre or right alignment of a text or sticky note; the item's alignment is marked and
// a click asks the owner for another (`alignmentChosen` with the text alignment value).
Item {
    id: _toolbar

    readonly property real unit: MVLStyle.uiScaleFactor
    property var model: null

    signal alignmentChosen(int alignment)

    implicitWidth: 176 * unit
    implicitHeight: 64 * unit

    readonly property var _alignments: [
        { value: Text.AlignLeft, tip: qsTr("Align left"), icon: "text_align_left" },
        { value: Text.AlignHCenter, tip: qsTr("Center"), icon: "text_align_center" },
        { value: Text.AlignRight, tip: qsTr("Align right"), icon: "text_align_right" }
    ]

    Row {
        anchors.centerIn: parent
        spacing: 8 * _toolbar.unit

        Repeater {
            model: _toolbar._alignments

            MVLSideToolButton {
                id: _button

                required property var modelData
                readonly property bool isOn: _toolbar.model !== null
                                             && ((Number(_toolbar.model.alignment) & 0x1f) === modelData.value)

                objectName: modelData.icon
                iconName: modelData.icon
                tipText: modelData.tip
                background: Rectangle {
                    radius: height / 2
                    color: _button.isOn ? "#ff4a6ee4" : _button.hovered ? "#4c000000" : "white"
                }
                onClicked: _toolbar.alignmentChosen(modelData.value)
            }
        }
    }
}
