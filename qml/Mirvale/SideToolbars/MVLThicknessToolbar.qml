import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The stroke width chooser: one dot per width of the style's width list, the dot of the current
// width selected; a click sends that width.
Item {
    id: _toolbar

    readonly property real unit: MVLStyle.uiScaleFactor
    property int currentThickness: 0

    signal selectedThincknessChanged(int thickness)

    implicitWidth: 306 * unit
    implicitHeight: 64 * unit

    Row {
        anchors.centerIn: parent
        spacing: 0

        Repeater {
            model: MVLStyle.widthArray

            AbstractButton {
                id: _dot

                required property int index
                required property var modelData
                readonly property bool isCurrent: Number(modelData) === _toolbar.currentThickness
                readonly property real outer: 48 * _toolbar.unit

                objectName: "thickness" + modelData
                width: _toolbar.implicitWidth / MVLStyle.widthArray.length
                height: _toolbar.implicitHeight
                hoverEnabled: true

                background: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: MVLStyle.relativeSize(_dot.outer, MVLStyle.penWidthOuterArray[_dot.index])
                        height: width
                        radius: width / 2
                        color: _dot.isCurrent ? MVLStyle.mainVisualColor
                                              : _dot.hovered ? "#19000000" : "transparent"
                        border.color: _dot.isCurrent ? MVLStyle.mainVisualColor : MVLStyle.penPopLineBorderColor
                        border.width: 1

                        Rectangle {
                            anchors.centerIn: parent
                            width: MVLStyle.relativeSize(parent.width, MVLStyle.penWidthInnerArray[_dot.index])
                            height: width
                            radius: width / 2
                            color: _dot.isCurrent ? "white" : MVLStyle.lineWidthColor
                        }
                    }
                }
                onClicked: _toolbar.selectedThincknessChanged(Number(modelData))
            }
        }
    }
}
