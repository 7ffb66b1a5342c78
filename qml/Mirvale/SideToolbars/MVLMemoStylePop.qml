import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The sticky note's colour styles, a 4 × 2 grid; a click asks the owner for that style.
MVLAnimatedItem {
    id: _pop

    readonly property real unit: MVLStyle.uiScaleFactor
    property string currentStyle

    signal styleChosen(string style)

    width: 232 * unit
    height: 120 * unit

    Rectangle {
        anchors.fill: parent
        radius: 16 * _pop.unit
        color: "white"
        border.color: "#19000000"
    }

    Grid {
        anchors.centerIn: parent
        columns: 4
        spacing: 16 * _pop.unit

        Repeater {
            model: MVLStyle.memoBgStyle

            AbstractButton {
                id: _cell

                required property string modelData

                objectName: "memoStyle_" + modelData
                width: 40 * _pop.unit
                height: 40 * _pop.unit
                background: Rectangle {
                    radius: width / 2
                    color: "transparent"
                    border.color: _cell.modelData === _pop.currentStyle ? MVLStyle.mainVisualColor : "transparent"
                    border.width: 2
                }
                contentItem: Image {
                    source: "qrc:/image/memo/" + _cell.modelData + ".svg"
                    sourceSize: Qt.size(32 * _pop.unit, 32 * _pop.unit)
                    fillMode: Image.PreserveAspectFit
                }
                onClicked: _pop.styleChosen(modelData)
            }
        }
    }
}
