import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A font size box: the sizes of `model`; `showSize` shows any size, also one not in the list,
// with the list on that size or, failing it, on the default entry.
ComboBox {
    id: _box

    readonly property real unit: MVLStyle.uiScaleFactor
    property int defaultIndex: 4
    // The size shown in the closed box.
    property real shownSize: model && model.length > defaultIndex ? model[defaultIndex] : 0

    hoverEnabled: true
    implicitWidth: 78 * unit
    implicitHeight: 48 * unit
    displayText: String(shownSize)

    function showSize(size) {
        const sizes = model || []
        let index = -1
        for (let i = 0; i < sizes.length; ++i) {
            if (Number(sizes[i]) === Number(size)) {
                index = i
                break
            }
        }
        currentIndex = index >= 0 ? index : defaultIndex
        shownSize = Number(size)
    }

    onActivated: index => shownSize = Number(model[index])

    background: Item {}

    contentItem: Text {
        leftPadding: 4 * _box.unit
        rightPadding: 32 * _box.unit
        text: _box.displayText
        textFormat: Text.PlainText
        font.pixelSize: 24 * _box.unit
        verticalAlignment: Text.AlignVCenter
        color: MVLStyle.comboBoxVisualColor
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

        width: 60 * _box.unit
        height: 28 * _box.unit
        padding: 0
        highlighted: _box.currentIndex === index
        background: Rectangle {
            radius: height / 2
            color: _entry.highlighted ? MVLStyle.comboBoxHLColor : _entry.hovered ? "#19000000" : "transparent"
        }
        contentItem: Text {
            text: String(_entry.modelData)
            textFormat: Text.PlainText
            font.pixelSize: 20 * _box.unit
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: MVLStyle.comboBoxVisualColor
        }
    }

    popup: Popup {
        y: _box.height
        width: 92 * _box.unit
        height: 384 * _box.unit
        padding: 12 * _box.unit

        background: Rectangle {
            radius: 16 * _box.unit
            color: "white"
            border.color: "#19000000"
        }
        contentItem: ListView {
            clip: true
            implicitWidth: 68 * _box.unit
            implicitHeight: 352 * _box.unit
            model: _box.popup.visible ? _box.delegateModel : null
            currentIndex: _box.highlightedIndex
            ScrollBar.vertical: ScrollBar {
                width: 4 * _box.unit
            }
        }
    }
}
