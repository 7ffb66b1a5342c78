import QtQuick
import Mirvale
import Mirvale.Controls

// The spotlight's settings pop-out: the shape, "Fixed Rate" with one size slider or separate
// width and height sliders, and the darkness of the mask.
Rectangle {
    id: _toolbar

    required property Item spotlight
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property rect screen: spotlight.validRange
    readonly property bool isSliding: _scale.pressed || _height.pressed || _width.pressed
                                      || _opacity.pressed

    width: 400 * unit
    height: _rows.implicitHeight + 48 * unit
    radius: 16 * unit
    color: "#ffffff"

    onIsSlidingChanged: spotlight.isResizing = isSliding
    onVisibleChanged: if (visible) spotlight._placePopOut(_toolbar)
    onHeightChanged: if (visible) spotlight._placePopOut(_toolbar)

    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: _rows

        anchors.centerIn: parent
        width: parent.width - 48 * _toolbar.unit
        spacing: 16 * _toolbar.unit

        Row {
            width: parent.width
            spacing: 16 * _toolbar.unit

            Label { text: qsTr("Shape"); width: parent.width / 3 }
            Repeater {
                model: [
                    { name: "circleButton", picture: "button/spotlight/circle",
                      shape: MVLSpotlightView.Shape.Circle },
                    { name: "squareButton", picture: "button/spotlight/square",
                      shape: MVLSpotlightView.Shape.Square }
                ]
                delegate: MVLButton {
                    required property var modelData
                    readonly property bool selected: _toolbar.spotlight.spotlightShape === modelData.shape

                    objectName: modelData.name
                    width: 48 * _toolbar.unit
                    height: width
                    radius: width / 2
                    color: selected ? "#e6ecfb" : "transparent"
                    border.color: selected ? MVLStyle.mainVisualColor : "transparent"
                    onClicked: _toolbar.spotlight.setShape(modelData.shape)

                    MVLIconImage {
                        anchors.centerIn: parent
                        width: 32 * _toolbar.unit
                        height: width
                        pictureName: modelData.picture
                        look: parent.selected ? "select" : "normal"
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 16 * _toolbar.unit

            Label { text: qsTr("Fixed Rate"); width: parent.width / 3 }
            MVLButton {
                id: _fixedSwitch

                objectName: "fixedRatioSwitch"
                readonly property bool checked: _toolbar.spotlight.fixedRatio
                width: 64 * _toolbar.unit
                height: 32 * _toolbar.unit
                radius: height / 2
                color: checked ? MVLStyle.mainVisualColor : "#d9d9d9"
                onClicked: _toolbar.spotlight.setFixedRatio(!checked)

                Rectangle {
                    x: _fixedSwitch.checked ? parent.width - width - 4 * _toolbar.unit
                                            : 4 * _toolbar.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.height - 8 * _toolbar.unit
                    height: width
                    radius: width / 2
                    color: "#ffffff"
                }
            }
        }

        SizeSlider {
            id: _scale
            objectName: "scaleSlider"
            visible: _toolbar.spotlight.fixedRatio
            label: qsTr("Size")
            from: _toolbar.spotlight.minHoleWidth
            to: Math.min(_toolbar.screen.width, _toolbar.screen.height)
            value: Math.min(_toolbar.spotlight.widthValue, _toolbar.spotlight.heightValue)
            onMoved: _toolbar.spotlight.setHoleSize(value, value)
        }
        SizeSlider {
            id: _height
            objectName: "heightSlider"
            visible: !_toolbar.spotlight.fixedRatio
            label: qsTr("Height")
            from: _toolbar.spotlight.minHoleHeight
            to: _toolbar.screen.height
            value: _toolbar.spotlight.heightValue
            onMoved: _toolbar.spotlight.setHoleSize(_toolbar.spotlight.widthValue, value)
        }
        SizeSlider {
            id: _width
            objectName: "widthSlider"
            visible: !_toolbar.spotlight.fixedRatio
            label: qsTr("Width")
            from: _toolbar.spotlight.minHoleWidth
            to: _toolbar.screen.width
            value: _toolbar.spotlight.widthValue
            onMoved: _toolbar.spotlight.setHoleSize(value, _toolbar.spotlight.heightValue)
        }
        SizeSlider {
            id: _opacity
            objectName: "opacitySlider"
            label: qsTr("Opacity")
            valueText: Math.round(value * 100) + "%"
            from: 0.2
            to: 1
            stepSize: 0.01
            value: _toolbar.spotlight.blur
            onMoved: _toolbar.spotlight.blur = value
        }
    }

    // Inline components do not see this file's ids.
    component Label: Text {
        color: "#595959"
        font.pixelSize: 22 * MVLStyle.uiScaleFactor
        height: 48 * MVLStyle.uiScaleFactor
        verticalAlignment: Text.AlignVCenter
    }

    component SizeSlider: Column {
        id: _sizeSlider

        property alias label: _label.text
        property string valueText: Math.round(value)
        property alias from: _slider.from
        property alias to: _slider.to
        property alias value: _slider.value
        property alias stepSize: _slider.stepSize
        readonly property alias pressed: _slider.pressed
        signal moved()

        width: parent.width

        Row {
            width: parent.width
            Label { id: _label; width: parent.width - _valueLabel.width }
            Label { id: _valueLabel; text: _sizeSlider.valueText }
        }
        MVLSlider {
            id: _slider

            width: parent.width
            stepSize: 1
            onMoved: _sizeSlider.moved()
        }
    }
}
