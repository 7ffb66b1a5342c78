import QtQuick
import Mirvale

// The shape pop of the insert pop: the 2D shapes, a hairline, then the 3D shapes. Each button
// reports its tag and edge count; the insert pop makes the shape.
Item {
    id: _pop

    readonly property real unit: MVLStyle.uiScaleFactor
    // name, tag, edges; in the order shown.
    readonly property var shapes2D: [
        ["line", "line", 1], ["rectangle", "polygon", 4], ["Oval", "oval", 0],
        ["triangle", "polygon", 3], ["right_triangle", "rightTriangle", 3],
        ["parallelogram", "parallelogram", 4], ["trapezoid", "trapezoid", 4],
        ["pentagon", "polygon", 5], ["hexagon", "polygon", 6],
        ["round_rectangle", "roundRectangle", 4], ["star", "star", 10], ["moon", "moon", 0],
        ["heart", "heart", 0], ["lightning", "lightning", 11], ["plus", "plus", 12],
        ["minus", "minus", 4], ["cross", "cross", 12], ["check", "check", 4],
        ["direction", "direction", 6], ["shape_arrow", "arrow", 7],
        ["double_arrow", "doubleArrow", 10]
    ]
    readonly property var shapes3D: ["cube", "tri-column", "tri-cone", "sphere", "cone", "cylinder"]

    signal shapeSelected(var tag, var edges)

    // The button of a shape by its name: it fires the analytics and reports the shape.
    function choose(name) {
        for (const s of shapes2D) {
            if (s[0] === name) {
                MVLDataCollection.fire(MVLDataCollection.B_SHAPES, MVLDataCollection.SHAPES_CREATE, name)
                shapeSelected(s[1], s[2])
                return true
            }
        }
        if (shapes3D.indexOf(name) >= 0) {
            MVLDataCollection.fire(MVLDataCollection.B_SHAPES, MVLDataCollection.SHAPES_CREATE, name)
            shapeSelected(name, -1)
            return true
        }
        return false
    }

    width: 344 * unit
    height: 485 * unit
    visible: false

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        spacing: 12 * _pop.unit

        Grid {
            columns: 5
            spacing: 4 * _pop.unit
            Repeater {
                model: _pop.shapes2D
                MVLToolPopButton {
                    required property var modelData
                    objectName: "shape_" + modelData[0]
                    width: 60 * _pop.unit
                    height: width
                    folder: "qrc:/image/button/Geo_2D/"
                    iconName: modelData[0]
                    onClicked: _pop.choose(modelData[0])
                }
            }
        }

        Rectangle {
            width: 300 * _pop.unit
            height: 1
            color: MVLStyle.separatorColor
        }

        Grid {
            columns: 5
            spacing: 4 * _pop.unit
            Repeater {
                model: _pop.shapes3D
                MVLToolPopButton {
                    required property var modelData
                    objectName: "shape_" + modelData
                    width: 60 * _pop.unit
                    height: width
                    folder: "qrc:/image/button/Geo_3D/"
                    iconName: modelData
                    onClicked: _pop.choose(modelData)
                }
            }
        }
    }
}
