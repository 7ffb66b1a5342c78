import QtQuick
import QtQuick.Shapes
import Mirvale.Models

// One end of a stroke: an open arrow, a dot or a bar drawn in the stroke's colour. The tip is
// laid out pointing up (towards negative y) around its centre; the owning view centres it on
// the line's end point and turns it along the line.
Loader {
    id: _self

    property int tipStyle: MVLPolylineModel.LineTipNone
    property real tipSize: 1
    property color tipColor: "black"

    // The tip's own box, before it is turned.
    readonly property real arrowSize: Math.max(4 * tipSize, 10)
    readonly property real circleSize: Math.max(1.8 * tipSize, 6)
    readonly property size tipBox: {
        switch (tipStyle) {
        case MVLPolylineModel.LineTipArrow:
            return Qt.size(arrowSize, arrowSize)
        case MVLPolylineModel.LineTipCircle:
            return Qt.size(circleSize, circleSize)
        case MVLPolylineModel.LineTipBar:
            return Qt.size(circleSize, circleSize / 2)
        default:
            return Qt.size(0, 0)
        }
    }

    width: tipBox.width
    height: tipBox.height
    active: tipStyle !== MVLPolylineModel.LineTipNone
    sourceComponent: tipStyle === MVLPolylineModel.LineTipArrow ? _arrow : _filled

    Component {
        id: _arrow
        Shape {
            ShapePath {
                strokeColor: _self.tipColor
                strokeWidth: _self.tipSize
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                joinStyle: ShapePath.MiterJoin
                PathPolyline {
                    path: [Qt.point(0, _self.height), Qt.point(_self.width / 2, _self.height / 2),
                           Qt.point(_self.width, _self.height)]
                }
            }
        }
    }

    Component {
        id: _filled
        Rectangle {
            color: _self.tipColor
            radius: _self.tipStyle === MVLPolylineModel.LineTipCircle ? width / 2 : 0
        }
    }
}
