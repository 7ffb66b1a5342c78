import QtQuick
import QtQuick.Layouts
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "MVLCalculatorLogic.js" as Logic

// The four-function calculator on the board: a floating panel with the expression typed so far,
// the result and the key grid. The arithmetic lives in MVLCalculatorLogic.js; this file only
// shows its state and feeds it key presses.
Item {
    id: _calculator

    property Item canvas: null
    // While a stationery tool draws, the panel stays where it is.
    property bool someToolDrawing: false
    readonly property bool usingMyScript: MVLContext.envDeviceChoice("using.myscript", false) === true
    property bool isHandwritingMode: usingMyScript
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property size minSize: Qt.size(338 * _unit, 564 * _unit)

    // The calculator's input and display state (see MVLCalculatorLogic.initialState).
    property var input: Logic.initialState()
    readonly property string processText: input.processText
    readonly property string resultText: input.resultText

    // The keys, row by row, as the grid shows them.
    readonly property var keys: ["ac", "percentage", "negative", "devided",
                                 "7", "8", "9", "multiply",
                                 "4", "5", "6", "minus",
                                 "1", "2", "3", "plus",
                                 "handwrite", "0", "dot", "equal"]
    readonly property var blueKeys: ["devided", "multiply", "minus", "plus", "equal"]

    signal touchCalculator()

    width: minSize.width
    height: minSize.height
    visible: false

    function readyToOpen() {
        width = minSize.width
        height = minSize.height
        const area = canvas ?? parent
        if (area) {
            x = (area.width - width) / 2
            y = (area.height - height) / 2
        }
        visible = true
    }

    // The close button's end: nothing of the old sum survives a reopen.
    function readyToClose() {
        input = Logic.initialState()
        visible = false
    }

    function resize(dx, dy) {
        width = Math.max(minSize.width, width + dx)
        height = Math.max(minSize.height, height + dy)
    }

    function press(key) {
        touchCalculator()
        if (key === "handwrite") {
            isHandwritingMode = usingMyScript
            return
        }
        input = Logic.press(input, key)
    }

    // Types a recognised formula in, from a clean state; anything but digits and operators is
    // left out.
    function typeFormula(text) {
        input = Logic.pressAll(input, Logic.keysForFormula(text))
    }

    function _iconOf(key) {
        return "qrc:/image/tool/icon_calculator_" + key + "_normal.svg"
    }

    DropShadow {
        anchors.fill: _panel
        source: _panel
        radius: 16
        samples: 33
        color: "#33000000"
    }

    Rectangle {
        id: _panel

        anchors.fill: parent
        radius: 16 * _calculator._unit
        color: "white"
    }

    // The whole panel drags; the keys take their own presses.
    MouseArea {
        id: _drag

        objectName: "calculatorDrag"
        anchors.fill: parent
        enabled: !_calculator.someToolDrawing
        drag.target: _calculator
        drag.threshold: 0
        onPressed: _calculator.touchCalculator()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20 * _calculator._unit
        spacing: 8 * _calculator._unit

        RowLayout {
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: qsTr("Calculator")
                font.pixelSize: 24 * _calculator._unit
                color: MVLStyle.dialogTextColor
            }
            XRoundImageButton {
                objectName: "calculatorClose"
                style: styles.transparentButton
                leftPadding: 0
                rightPadding: 0
                implicitWidth: 40 * _calculator._unit
                implicitHeight: 40 * _calculator._unit
                image: _calculator.visible ? "qrc:/image/tool/icon_tool_close.svg" : ""
                imageSize: Qt.size(24 * _calculator._unit, 24 * _calculator._unit)
                tipText: qsTr("Close")
                onClicked: _calculator.readyToClose()
            }
        }

        Text {
            objectName: "calculatorProcess"
            Layout.fillWidth: true
            text: _calculator.processText
            font.pixelSize: 28 * _calculator._unit
            color: MVLStyle.dialogTextColor
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
        }

        Text {
            objectName: "calculatorResult"
            Layout.fillWidth: true
            text: _calculator.resultText
            font.pixelSize: 60 * _calculator._unit
            color: MVLStyle.mainVisualColor
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: "#a5b7f2"
        }

        GridLayout {
            id: _grid

            visible: !_calculator.isHandwritingMode
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 4
            columnSpacing: 8 * _calculator._unit
            rowSpacing: 8 * _calculator._unit

            Repeater {
                model: _calculator.keys

                XRoundImageButton {
                    id: _key

                    required property string modelData
                    readonly property bool isDigit: modelData.length === 1
                    readonly property bool isBlue: _calculator.blueKeys.indexOf(modelData) >= 0

                    objectName: "calculatorKey_" + modelData
                    visible: modelData !== "handwrite" || _calculator.usingMyScript
                    Layout.columnSpan: modelData === "0" && !_calculator.usingMyScript ? 2 : 1
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: isBlue ? 1.2 : 1
                    leftPadding: 0
                    rightPadding: 0
                    style: isBlue ? styles.calculatorButtonBlue : styles.calculatorButtonWhite
                    text: isDigit ? modelData : ""
                    image: isDigit ? "" : _calculator._iconOf(modelData)
                    imageSize: Qt.size(32 * _calculator._unit, 32 * _calculator._unit)
                    contentItem: Item {
                        Text {
                            anchors.centerIn: parent
                            visible: _key.isDigit
                            text: _key.text
                            font.pixelSize: 32 * _calculator._unit
                            color: MVLStyle.dialogTextColor
                        }
                        Image {
                            anchors.centerIn: parent
                            visible: !_key.isDigit
                            source: visible ? _key.image : ""
                            sourceSize: _key.imageSize
                        }
                    }
                    onClicked: _calculator.press(modelData)
                }
            }
        }

        // Where handwriting recognition is offered: a note and the way back to the keys.
        ColumnLayout {
            visible: _calculator.isHandwritingMode
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "#f4f4f4"
                radius: 8 * _calculator._unit

                Text {
                    anchors.fill: parent
                    anchors.margins: 12 * _calculator._unit
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Handwriting recognition is not available on this device.")
                    font.pixelSize: 20 * _calculator._unit
                    color: MVLStyle.dialogTextColor
                }
            }
            XRoundColorButton {
                Layout.alignment: Qt.AlignHCenter
                style: styles.buttonWhite
                text: qsTr("Keys")
                onClicked: _calculator.isHandwritingMode = false
            }
        }
    }

    // The resize handle, in handwriting mode only.
    MouseArea {
        visible: _calculator.isHandwritingMode
        enabled: !_calculator.someToolDrawing
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 24 * _calculator._unit
        height: width

        property point last

        onPressed: mouse => {
            last = mapToItem(null, mouse.x, mouse.y)
            _calculator.touchCalculator()
        }
        onPositionChanged: mouse => {
            const now = mapToItem(null, mouse.x, mouse.y)
            _calculator.resize(now.x - last.x, now.y - last.y)
            last = now
        }
    }
}
