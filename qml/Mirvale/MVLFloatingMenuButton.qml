import QtQuick
import QtQuick.Shapes
import Mirvale

// One sector of the floating tool's disc: the ring segment of sector `index` out of `counts`,
// centred on the clockwise angle index * 360 / counts from the top, with its icon on the
// segment's middle line. The palette decides taps itself and calls aboutToSelect().
Item {
    id: _button

    property int counts: 8
    property int index: 0
    property real outerRadius: 126
    property real innerRadius: 52
    // Darkened while selected.
    property bool showMask: false
    // A band along the rim in `selectedColor` (the pen or highlighter colour while selected).
    property bool showArc: false
    property color selectedColor: "transparent"
    property url source
    // The icon's state: "normal", "select" (its kind is running) or "disable".
    property string iconState: "normal"
    readonly property real sweep: 360 / counts
    readonly property real middleAngle: index * sweep
    readonly property real _unit: MVLStyle.uiScaleFactor

    signal aboutToSelect()

    width: 2 * outerRadius
    height: 2 * outerRadius

    // A point at `radius` from the centre, `degrees` clockwise from the top.
    function pointAt(radius, degrees) {
        const r = degrees * Math.PI / 180
        return Qt.point(outerRadius + radius * Math.sin(r), outerRadius - radius * Math.cos(r))
    }

    Shape {
        anchors.fill: parent

        ShapePath {
            id: _segment

            readonly property point outerStart: _button.pointAt(_button.outerRadius, _button.middleAngle - _button.sweep / 2)
            readonly property point innerEnd: _button.pointAt(_button.innerRadius, _button.middleAngle + _button.sweep / 2)

            strokeWidth: 1
            strokeColor: "#33ffffff"
            // An almost transparent fill keeps the sector visible to the pointer over a
            // transparent window.
            fillColor: _button.showMask ? "#4c000000" : "#01ffffff"
            startX: outerStart.x
            startY: outerStart.y

            PathAngleArc {
                centerX: _button.outerRadius
                centerY: _button.outerRadius
                radiusX: _button.outerRadius
                radiusY: _button.outerRadius
                startAngle: _button.middleAngle - _button.sweep / 2 - 90
                sweepAngle: _button.sweep
                moveToStart: false
            }
            PathLine {
                x: _segment.innerEnd.x
                y: _segment.innerEnd.y
            }
            PathAngleArc {
                centerX: _button.outerRadius
                centerY: _button.outerRadius
                radiusX: _button.innerRadius
                radiusY: _button.innerRadius
                startAngle: _button.middleAngle + _button.sweep / 2 - 90
                sweepAngle: -_button.sweep
                moveToStart: false
            }
            PathLine {
                x: _segment.outerStart.x
                y: _segment.outerStart.y
            }
        }

        ShapePath {
            strokeWidth: _button.showArc ? 4 * _button._unit : 0
            strokeColor: _button.showArc ? _button.selectedColor : "transparent"
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap

            PathAngleArc {
                centerX: _button.outerRadius
                centerY: _button.outerRadius
                radiusX: _button.outerRadius - 2 * _button._unit
                radiusY: _button.outerRadius - 2 * _button._unit
                startAngle: _button.middleAngle - _button.sweep / 2 - 90
                sweepAngle: _button.sweep
            }
        }
    }

    Image {
        readonly property point centre: _button.pointAt((_button.outerRadius + _button.innerRadius) / 2, _button.middleAngle)

        objectName: "floatingSectorIcon"
        x: centre.x - width / 2
        y: centre.y - height / 2
        width: 40 * _button._unit
        height: width
        sourceSize: Qt.size(width, height)
        source: _button.source
        opacity: _button.iconState === "disable" ? 0.35 : 1
    }
}
