import QtQuick
import Mirvale

// The 64 palette colours: seven columns of eight (light at the top), and the greys as one row
// below a hairline. A frame marks the current colour when it is one of them.
Item {
    id: _palette

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property var lists: [MVLStyle.customColorModel1, MVLStyle.customColorModel2,
                                  MVLStyle.customColorModel3, MVLStyle.customColorModel4,
                                  MVLStyle.customColorModel5, MVLStyle.customColorModel6,
                                  MVLStyle.customColorModel7, MVLStyle.customColorModel8]
    property string currentSelectColor: MVLStyle.customizedDefaultColor
    // The framed swatch: list 1..8 and position 0..7 in it; list 0 for none.
    property int selectedList: 0
    property int selectedPosition: -1
    readonly property real swatch: Math.min(width / 9, (height - 16 * _unit) / 9.5)
    readonly property real spacingX: (width - 7 * swatch) / 8
    readonly property real spacingY: swatch * 0.1

    signal colorSelected(string color)

    // Frames the swatch equal to the colour (the last in list order when several match) and
    // makes it current; false, and no frame, when none matches.
    function updateSelectFrameByColor(c) {
        currentSelectColor = MVLContext.colorHex(MVLContext.asColor(c))
        let list = 0, position = -1
        for (let l = 0; l < lists.length; ++l) {
            for (let p = 0; p < lists[l].count; ++p) {
                if (Qt.colorEqual(lists[l].get(p).elementColor, currentSelectColor)) {
                    list = l + 1
                    position = p
                }
            }
        }
        selectedList = list
        selectedPosition = position
        return list > 0
    }

    // Frames swatch `position` of list `list` (1..8) and makes its colour current. For list 8,
    // the grey row, position 8 names the row and `list`'s index its place in it.
    function updateSelectFrame(list, position, c) {
        if (position === 8) {
            selectedList = 8
            selectedPosition = list - 1
        } else {
            selectedList = list
            selectedPosition = position
        }
        currentSelectColor = MVLContext.colorHex(MVLContext.asColor(c))
    }

    function swatchRect(list, position) {
        if (list === 8)
            return Qt.rect(spacingX + position * (swatch + (width - 2 * spacingX - 8 * swatch) / 7),
                           8 * (swatch + spacingY) + 16 * _unit, swatch, swatch)
        return Qt.rect(spacingX + (list - 1) * (swatch + spacingX), position * (swatch + spacingY),
                       swatch, swatch)
    }

    Repeater {
        model: 7

        delegate: Repeater {
            id: _column

            required property int index
            readonly property int listNumber: index + 1

            model: _palette.lists[index]

            delegate: Rectangle {
                required property string elementColor
                required property int index
                readonly property rect place: _palette.swatchRect(_column.listNumber, index)

                objectName: "palette_" + _column.listNumber + "_" + index
                x: place.x
                y: place.y
                width: place.width
                height: place.height
                radius: 4 * _palette._unit
                color: elementColor

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        _palette.updateSelectFrame(_column.listNumber, parent.index, parent.elementColor)
                        _palette.colorSelected(_palette.currentSelectColor)
                    }
                }
            }
        }
    }

    Rectangle {
        y: 8 * (_palette.swatch + _palette.spacingY) + 8 * _palette._unit - height
        x: _palette.spacingX
        width: _palette.width - 2 * _palette.spacingX
        height: 1
        color: MVLStyle.penPopLineBorderColor
    }

    Repeater {
        model: MVLStyle.customColorModel8

        delegate: Rectangle {
            required property string elementColor
            required property int index
            readonly property rect place: _palette.swatchRect(8, index)

            objectName: "palette_8_" + index
            x: place.x
            y: place.y
            width: place.width
            height: place.height
            radius: 4 * _palette._unit
            color: elementColor
            border.color: MVLStyle.customizedColorBorder
            border.width: index === 0 ? 1 : 0

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    _palette.updateSelectFrame(parent.index + 1, 8, parent.elementColor)
                    _palette.colorSelected(_palette.currentSelectColor)
                }
            }
        }
    }

    // The selection frame: a white rounded rectangle with a blue border around the colour.
    Rectangle {
        id: _frame

        readonly property rect place: _palette.selectedList > 0
                                      ? _palette.swatchRect(_palette.selectedList, _palette.selectedPosition)
                                      : Qt.rect(0, 0, 0, 0)

        objectName: "paletteFrame"
        visible: _palette.selectedList > 0
        x: place.x - 4 * _palette._unit
        y: place.y - 4 * _palette._unit
        width: place.width + 8 * _palette._unit
        height: place.height + 8 * _palette._unit
        radius: 6 * _palette._unit
        color: "white"
        border.color: MVLStyle.mainVisualColor
        border.width: 2

        Rectangle {
            anchors.centerIn: parent
            width: _frame.place.width
            height: _frame.place.height
            radius: 4 * _palette._unit
            color: _palette.currentSelectColor
        }
    }
}
