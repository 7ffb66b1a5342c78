import QtQuick
import Mirvale
import Mirvale.Controls
import "MVLSpinnerRules.js" as Rules

// The wheel of the spinner and of its template editor: the slices turned by `angle` with the fixed
// pointer at the right edge, the play button in the middle, and the result in place of the slices.
Item {
    id: _wheel

    property var slices: []
    property int colorSet: 0
    property real fontPixelSize: 40
    property real angle: 0
    property bool showResult: false
    property bool playVisible: false
    property bool pointerVisible: !showResult
    property int resultIndex: 0
    property string resultText
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real radius: Math.min(width, height) / 2

    signal playClicked()
    signal resultClicked()

    onSlicesChanged: _canvas.requestPaint()
    onColorSetChanged: _canvas.requestPaint()
    onFontPixelSizeChanged: _canvas.requestPaint()
    onWidthChanged: _canvas.requestPaint()

    Canvas {
        id: _canvas

        objectName: "spinnerSlices"
        anchors.fill: parent
        rotation: _wheel.angle
        visible: !_wheel.showResult
        renderTarget: Canvas.Image

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const n = _wheel.slices.length
            if (n === 0)
                return
            const cx = width / 2
            const cy = height / 2
            const outer = _wheel.radius
            const inner = outer - 18 * _wheel.unit
            const span = Rules.sliceSpan(n) * Math.PI / 180
            for (let j = 0; j < n; ++j) {
                const start = Rules.sliceStart(j, n) * Math.PI / 180
                ctx.fillStyle = Rules.fillColor(_wheel.colorSet, j)
                for (const [r, alpha] of [[outer, 0.3], [inner, 1]]) {
                    ctx.globalAlpha = alpha
                    ctx.beginPath()
                    ctx.moveTo(cx, cy)
                    ctx.arc(cx, cy, r, start, start + span, false)
                    ctx.closePath()
                    ctx.fill()
                }
            }
            ctx.globalAlpha = 1
            ctx.font = Math.round(_wheel.fontPixelSize) + "px Roboto"
            ctx.textAlign = "right"
            ctx.textBaseline = "middle"
            const textRadius = inner - 14 * _wheel.unit
            const widthOf = text => ctx.measureText(text).width
            for (let j = 0; j < n; ++j) {
                const text = Rules.fitText(_wheel.slices[j], widthOf, _wheel.fontPixelSize, textRadius,
                                           Rules.sliceSpan(n) / 2, 6 * _wheel.unit)
                ctx.save()
                ctx.translate(cx, cy)
                ctx.rotate((Rules.sliceStart(j, n) + Rules.sliceSpan(n) / 2) * Math.PI / 180)
                ctx.fillStyle = Rules.textColor(_wheel.colorSet, j)
                ctx.fillText(text, textRadius, 0)
                ctx.restore()
            }
        }
    }

    // The result: three circles in the slice's colour and its text, upright.
    Item {
        id: _result

        objectName: "spinnerResult"
        anchors.fill: parent
        visible: _wheel.showResult

        readonly property color fill: Rules.fillColor(_wheel.colorSet, _wheel.resultIndex)

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 18 * _wheel.unit
            border.color: _result.fill
        }
        Rectangle {
            anchors.centerIn: parent
            width: 2 * (_wheel.radius - 18 * _wheel.unit)
            height: width
            radius: width / 2
            color: _result.fill
            opacity: 0.3
        }
        Rectangle {
            anchors.centerIn: parent
            width: 2 * (_wheel.radius - 27 * _wheel.unit)
            height: width
            radius: width / 2
            color: _result.fill
        }
        TextMetrics {
            id: _wholeText
            font.family: "Roboto"
            font.pixelSize: 64 * _wheel.unit
            text: _wheel.resultText
        }
        TextMetrics {
            id: _letter
            font: _wholeText.font
            text: "A"
        }
        Repeater {
            id: _lines

            readonly property var layout: Rules.resultLines(_wheel.resultText, _wholeText.advanceWidth,
                                                            440 * _wheel.unit, _letter.advanceWidth,
                                                            64 * _wheel.unit)
            model: layout.lines

            Text {
                objectName: "spinnerResultLine"
                x: (_result.width - width) / 2
                y: _result.height / 2 - _lines.layout.firstY + index * 64 * _wheel.unit
                   - (_lines.layout.lines.length === 1 ? height / 2 : 0)
                text: modelData
                font: _wholeText.font
                color: Rules.textColor(_wheel.colorSet, _wheel.resultIndex)
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: _wheel.resultClicked()
        }
    }

    // The pointer at the right edge, pointing at the wheel's centre.
    Canvas {
        id: _pointer

        objectName: "spinnerPointer"
        visible: _wheel.pointerVisible
        width: 44 * _wheel.unit
        height: 40 * _wheel.unit
        x: _wheel.width - width * 0.6
        y: (_wheel.height - height) / 2
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#333333"
            ctx.beginPath()
            ctx.moveTo(0, height / 2)
            ctx.lineTo(width, 0)
            ctx.lineTo(width, height)
            ctx.closePath()
            ctx.fill()
        }
    }

    XAbstractButton {
        objectName: "spinnerPlayButton"
        anchors.centerIn: parent
        visible: _wheel.playVisible
        width: 120 * _wheel.unit
        height: width
        background: Rectangle {
            radius: width / 2
            color: parent.pressed ? "#3a5bc7" : "#4a6ee4"
            border.width: 6 * _wheel.unit
            border.color: "white"
        }
        contentItem: MVLIconImage {
            pictureName: "widget/play"
            look: "light"
        }
        onClicked: _wheel.playClicked()
    }
}
