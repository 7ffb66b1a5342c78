import QtQuick
import Mirvale
import "MVLColorWheel.js" as Wheel

// The colour wheel: hue around, saturation outward, a brightness slider beside it, a preview of
// the colour and its red, green and blue as editable numbers.
Item {
    id: _wheel

    readonly property real _unit: MVLStyle.uiScaleFactor
    property alias red: _picker.red
    property alias green: _picker.green
    property alias blue: _picker.blue
    property alias hue: _picker.hue
    property alias saturation: _picker.saturation
    property alias brightness: _picker.brightness
    property alias currentSelectColor: _picker.color
    property bool isFromInput: true
    // The colour of the slider's top: the pointer's hue and saturation at full brightness.
    property alias topColor: _picker.topColor
    readonly property bool isPressing: _wheelArea.pressed || _sliderArea.pressed
    readonly property real side: Math.min(width * 0.629, height * 0.441)
    readonly property real radius: side / 2
    readonly property int pointerRadius: Math.floor(side * 0.1)
    readonly property alias wheelArea: _wheelSquare
    readonly property alias slider: _slider
    readonly property alias pointer: _pointer
    readonly property alias redField: _redField
    readonly property alias greenField: _greenField
    readonly property alias blueField: _blueField
    // The pointer's centre in the wheel square.
    property alias pointerX: _picker.pointerX
    property alias pointerY: _picker.pointerY
    // The colour the screen picker shows while it moves; empty when it is not picking.
    property alias previewOverride: _picker.previewOverride
    // An object whose currentSelectColor takes every colour picked here, as it is picked.
    property alias colorTarget: _picker.colorTarget

    // A colour chosen on the wheel, the slider or in the fields.
    signal colorPicked(string color)

    // Puts a colour on the wheel: pointer, slider and fields follow.
    function setColor(hex, fromInput) {
        const placed = Wheel.place(hex, radius)
        if (!placed) {
            console.warn("[SKIP] MVLCustomColorWheel.setColor: no colour:", hex)
            return
        }
        if (!fromInput)
            _wheelSquare.forceActiveFocus()
        isFromInput = !!fromInput
        currentSelectColor = Wheel.hexOf(placed.red, placed.green, placed.blue)
        red = placed.red
        green = placed.green
        blue = placed.blue
        _picker.showFields()
        hue = placed.hue
        saturation = placed.saturation
        brightness = placed.brightness
        pointerX = placed.x
        pointerY = placed.y
        _picker.value = placed.brightness
        topColor = placed.topColor
        previewOverride = ""
    }

    // A press or a move at (x, y) of the wheel square: the colour under the pointer at the
    // slider's brightness.
    function pickAt(x, y) {
        _picker.pickAt(x, y)
    }

    // The user typed into a field (the wheel's own writes do not come here).
    function _fieldEdited(field) {
        if (isPressing)
            return
        if (field.text === "")
            field.text = "0"
        if (field.text === "0")
            field.selectAll()
        const hex = Wheel.hexOf(Wheel.fieldValue(_redField.text), Wheel.fieldValue(_greenField.text),
                                Wheel.fieldValue(_blueField.text))
        setColor(hex, true)
        _picker.report()
    }

    MvColorWheelPicker {
        id: _picker

        radius: _wheel.radius
        redField: _redField
        greenField: _greenField
        blueField: _blueField
        view: _wheel
    }

    onRadiusChanged: {
        if (radius > 0)
            setColor(currentSelectColor, isFromInput)
    }

    Item {
        id: _wheelSquare

        objectName: "wheelSquare"
        x: (parent.width - _sliderBox.width - 24 * _wheel._unit - width) / 2
        y: 16 * _wheel._unit
        width: _wheel.side
        height: _wheel.side
        focus: true

        Image {
            id: _wheelImage

            anchors.fill: parent
            source: "qrc:/image/pen/color_wheel_big.png"
            smooth: true
            mipmap: true
        }

        // Lower brightness darkens the whole wheel.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "black"
            opacity: 1 - _picker.value / 255
        }

        MvColorWheelArea {
            id: _wheelArea

            anchors.fill: parent
            picker: _picker
            kind: MvColorWheelArea.Wheel
        }

        Image {
            id: _pointer

            objectName: "wheelPointer"
            x: _wheel.pointerX - width / 2
            y: _wheel.pointerY - height / 2
            width: _wheel.pointerRadius * 2
            height: width
            sourceSize: Qt.size(width, height)
            source: _wheelArea.pressed ? "qrc:/image/pen/color_picker_select.svg"
                                       : "qrc:/image/pen/color_picker_normal.svg"
        }
    }

    // The brightness slider: 0 at the bottom, 255 at the top.
    Item {
        id: _sliderBox

        anchors.left: _wheelSquare.right
        anchors.leftMargin: 24 * _wheel._unit
        y: _wheelSquare.y
        width: 24 * _wheel._unit
        height: _wheel.side

        // The track runs from the top colour down to black: the top colour under a fixed shade
        // from clear to black, so that a move recolours one rectangle and rebuilds no gradient.
        Rectangle {
            id: _slider

            readonly property real value: _picker.value

            objectName: "brightnessSlider"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 12 * _wheel._unit
            height: parent.height
            radius: width / 2
            color: _picker.topColor

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                border.color: MVLStyle.customizedWheelColorBorder
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: "#000000" }
                }
            }
        }

        Rectangle {
            objectName: "sliderHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: width
            radius: width / 2
            y: (1 - _picker.value / 255) * (parent.height - height)
            color: "white"
            border.color: MVLStyle.customizedWheelColorBorder
            border.width: 2
        }

        MvColorWheelArea {
            id: _sliderArea

            anchors.fill: parent
            picker: _picker
            kind: MvColorWheelArea.Slider
        }
    }

    Row {
        id: _values

        anchors.horizontalCenter: parent.horizontalCenter
        y: _wheelSquare.y + _wheelSquare.height + 20 * _wheel._unit
        spacing: 12 * _wheel._unit

        Rectangle {
            objectName: "preview"
            width: 40 * _wheel._unit
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            color: _picker.previewColor
            // A dark colour needs no rim; leaving it out also spares redrawing one with every
            // colour a drag picks.
            border.color: MVLStyle.customizedWheelColorBorder
            border.width: _picker.previewLight ? 1 : 0
        }

        Column {
            spacing: 2 * _wheel._unit

            FieldLabel { text: "R" }
            ValueField { id: _redField; objectName: "redField"; owner: _wheel }
        }

        Column {
            spacing: 2 * _wheel._unit

            FieldLabel { text: "G" }
            ValueField { id: _greenField; objectName: "greenField"; owner: _wheel }
        }

        Column {
            spacing: 2 * _wheel._unit

            FieldLabel { text: "B" }
            ValueField { id: _blueField; objectName: "blueField"; owner: _wheel }
        }
    }

    component FieldLabel: Text {
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 14 * MVLStyle.uiScaleFactor
        color: MVLStyle.colorWheelTextColor
    }

    // A number 0..255 of at most three digits; anything else is refused as it is typed. A plain
    // text input on a rounded box: a drag rewrites the numbers on every move, and this redraws
    // only the digits.
    component ValueField: TextInput {
        id: _field

        required property Item owner

        width: 56 * MVLStyle.uiScaleFactor
        height: 32 * MVLStyle.uiScaleFactor
        padding: 2
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 16 * MVLStyle.uiScaleFactor
        color: MVLStyle.colorWheelTextColor
        selectByMouse: true
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 3
        validator: RegularExpressionValidator {
            regularExpression: /([01]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])?/
        }
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
        }
        onTextEdited: owner._fieldEdited(_field)
        Keys.onReturnPressed: owner.wheelArea.forceActiveFocus()
        Keys.onEnterPressed: owner.wheelArea.forceActiveFocus()
        Keys.onEscapePressed: owner.wheelArea.forceActiveFocus()

        Rectangle {
            z: -1
            anchors.fill: parent
            radius: 4 * MVLStyle.uiScaleFactor
            color: MVLStyle.colorWheelTextBackground
            border.color: MVLStyle.colorWheelTextBorder
        }
    }
}
