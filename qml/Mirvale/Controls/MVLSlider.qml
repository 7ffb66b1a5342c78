import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A thin slider whose passed part is coloured from the left (from the bottom when vertical).
Slider {
    id: _slider

    property color backgroundColor: "#d9d9d9"
    property color progressColor: "#a5b7f2"
    property color handleColor: MVLStyle.mainVisualColor

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property bool _vertical: orientation === Qt.Vertical
    readonly property real _track: 4 * _unit

    background: Rectangle {
        x: _slider.leftPadding + (_slider._vertical ? (_slider.availableWidth - width) / 2 : 0)
        y: _slider.topPadding + (_slider._vertical ? 0 : (_slider.availableHeight - height) / 2)
        implicitWidth: _slider._vertical ? _slider._track : 200 * _slider._unit
        implicitHeight: _slider._vertical ? 200 * _slider._unit : _slider._track
        width: _slider._vertical ? _slider._track : _slider.availableWidth
        height: _slider._vertical ? _slider.availableHeight : _slider._track
        radius: _slider._track / 2
        color: _slider.backgroundColor

        Rectangle {
            x: 0
            y: _slider._vertical ? parent.height - height : 0
            width: _slider._vertical ? parent.width : _slider.visualPosition * parent.width
            height: _slider._vertical ? (1 - _slider.visualPosition) * parent.height : parent.height
            radius: parent.radius
            color: _slider.progressColor
        }
    }

    handle: Rectangle {
        x: _slider.leftPadding + (_slider._vertical ? (_slider.availableWidth - width) / 2
                                                    : _slider.visualPosition * (_slider.availableWidth - width))
        y: _slider.topPadding + (_slider._vertical ? _slider.visualPosition * (_slider.availableHeight - height)
                                                   : (_slider.availableHeight - height) / 2)
        implicitWidth: 12 * _slider._unit
        implicitHeight: 12 * _slider._unit
        radius: width / 2
        color: _slider.handleColor
    }
}
