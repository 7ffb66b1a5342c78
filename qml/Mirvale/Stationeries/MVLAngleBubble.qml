import QtQuick
import Mirvale

// The round angle label of a tool. It turns against the tool so it stays upright, shows a whole
// number of degrees, and takes up to three typed digits when tapped.
Rectangle {
    id: _bubble

    property real angle: 0
    // The tool's rotation, undone here so the text stays upright.
    property real toolRotation: 0
    property bool editable: true
    readonly property bool isEditing: _input.activeFocus

    signal typed(int degrees)

    readonly property real _unit: MVLStyle.stationeryFactor

    width: 64 * _unit
    height: 40 * _unit
    radius: height / 2
    rotation: -toolRotation
    color: "white"
    border.width: 2 * _unit
    border.color: MVLStyle.rulerBorderColor

    // Types `text` as if entered in the bubble (digits only, at most three).
    function type(text) {
        const digits = String(text).replace(/[^0-9]/g, "").substring(0, 3)
        if (digits.length > 0 && editable)
            typed(parseInt(digits, 10))
    }

    Text {
        anchors.centerIn: parent
        visible: !_input.visible
        text: Math.round(_bubble.angle) + "°"
        font.pixelSize: 20 * _bubble._unit
        color: MVLStyle.mainVisualColor
    }

    TextInput {
        id: _input

        anchors.centerIn: parent
        visible: activeFocus
        width: parent.width - 8 * _bubble._unit
        horizontalAlignment: TextInput.AlignHCenter
        maximumLength: 3
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,3}/ }
        inputMethodHints: Qt.ImhDigitsOnly
        font.pixelSize: 20 * _bubble._unit
        color: MVLStyle.mainVisualColor
        onAccepted: {
            _bubble.type(text)
            focus = false
        }
        onActiveFocusChanged: {
            if (activeFocus)
                text = ""
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: _bubble.editable && !_input.activeFocus
        onClicked: _input.forceActiveFocus()
    }
}
