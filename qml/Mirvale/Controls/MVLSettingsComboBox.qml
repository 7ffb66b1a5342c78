import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.GraphicalEffects

// The combo box of the settings rows: a light blue text with an arrow, and a pop below it that
// shows two entries at a time.
ComboBox {
    id: _box

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property real _textWidth: Math.max(92 * _unit, Math.min(300 * _unit, _metrics.advanceWidth(displayText)))

    implicitHeight: 40 * _unit
    implicitWidth: _textWidth + 24 * _unit * 2 + indicator.width
    leftPadding: 24 * _unit
    rightPadding: 24 * _unit + indicator.width
    font.pixelSize: 18 * _unit

    readonly property FontMetrics _metrics: FontMetrics {
        font: _box.font
    }

    indicator: Image {
        x: _box.width - width - 24 * _box._unit
        y: (_box.height - height) / 2
        width: 24 * _box._unit
        height: 24 * _box._unit
        sourceSize: Qt.size(width, height)
        source: _box.popup.visible ? "qrc:/image/button/dialog_icon_array_btn_select.svg"
                                   : "qrc:/image/button/dialog_icon_array_btn_normal.svg"
    }

    contentItem: Text {
        text: _box.displayText
        font: _box.font
        color: "#a5b7f2"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {}

    delegate: ItemDelegate {
        id: _entry

        width: _box.popup.width - _box.popup.leftPadding - _box.popup.rightPadding
        height: _box.height
        highlighted: _box.highlightedIndex === index
        contentItem: Text {
            text: _box.textRole ? (Array.isArray(_box.model) ? modelData[_box.textRole] : model[_box.textRole])
                                : modelData
            font.pixelSize: 16 * _box._unit
            color: _entry.highlighted ? MVLStyle.mainVisualColor : MVLStyle.dialogTextColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: _entry.highlighted ? "#4ca5b7f2" : "transparent"
        }
    }

    popup: Popup {
        y: _box.height * 1.2
        width: _box.width
        height: Math.min(2, _box.count) * _box.height + topPadding + bottomPadding
        padding: 4 * _box._unit

        contentItem: ListView {
            clip: true
            model: _box.popup.visible ? _box.delegateModel : null
            currentIndex: _box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Item {
            DropShadow {
                anchors.fill: _popupPanel
                source: _popupPanel
                color: "#33000000"
                radius: 16
                samples: 33
                verticalOffset: 2
            }

            Rectangle {
                id: _popupPanel

                anchors.fill: parent
                radius: 8 * _box._unit
                color: "white"
            }
        }
    }
}
