import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A pill-shaped text button whose colours come from one of the fixed styles below, or from the
// caller's colours with styles.customized.
XAbstractButton {
    id: _button

    readonly property QtObject styles: QtObject {
        readonly property int customized: 0
        readonly property int defaultBlue: 10
        readonly property int defaultOrange: 20
        readonly property int defaultGray: 30
        readonly property int defaultWhite: 40
        readonly property int textEditGray: 50
        readonly property int dialogGray: 60
        readonly property int dialogWhite: 70
        readonly property int pageGray: 80
        readonly property int customThumbWhite: 90
        readonly property int exportWhite: 100
        readonly property int toolRed: 110
        readonly property int buttonWhite: 120
        readonly property int titleBarButtonWhite: 130
        readonly property int calculatorButtonWhite: 140
        readonly property int calculatorButtonBlue: 150
        readonly property int mediaRateButtonGray: 160
        readonly property int transparentButton: 170
        readonly property int stationaryButtonWhite: 180
        readonly property int categoryWhite: 190
    }
    property int style: styles.defaultBlue

    // The caller's colours, used as they are with styles.customized.
    property color normalColor: "#698be2"
    property color hoverColor: "#4d70c9"
    property color pressedColor: "#4266c0"
    property color textColor: "white"
    property color hoverTextColor: textColor
    property color pressedTextColor: hoverTextColor
    property real borderWidth: 0
    property color borderColor: "transparent"

    // The colours in force for the current style and state.
    readonly property var look: _lookOf(style)
    readonly property bool isHoverState: hovered || visualFocus
    readonly property bool isPressedState: down || highlighted
    readonly property color currentColor: isPressedState ? look.pressed
                                                         : isHoverState ? look.hover : look.normal
    readonly property color currentTextColor: isPressedState ? look.pressedText
                                                             : isHoverState ? look.hoverText : look.text

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property bool _noPadding: style === styles.exportWhite || style === styles.categoryWhite

    leftPadding: _noPadding ? 0 : 42 * _unit
    rightPadding: _noPadding ? 0 : 42 * _unit
    topPadding: _noPadding ? 0 : 8 * _unit
    bottomPadding: _noPadding ? 0 : 8 * _unit
    implicitWidth: style === styles.dialogGray
                   ? 190 : Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    implicitContentWidth + leftPadding + rightPadding)
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.5
    hoverEnabled: true

    font.family: "sans-serif"
    font.pixelSize: style === styles.exportWhite ? 19 : 24 * _unit
    font.capitalization: Font.MixedCase

    // A double click counts as a second click, so quick repeated taps are never lost.
    onDoubleClicked: clicked()

    contentItem: Text {
        text: _button.text
        font: _button.font
        color: _button.currentTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 40 * _button._unit
        radius: height / 2
        color: _button.currentColor
        border.width: _button.look.borderWidth
        border.color: _button.look.borderColor
    }

    function _look(normal, hover, pressed, text, hoverText, borderWidth, borderColor) {
        return {
            normal: normal, hover: hover, pressed: pressed === undefined ? hover : pressed,
            text: text, hoverText: hoverText === undefined ? text : hoverText,
            pressedText: hoverText === undefined ? text : hoverText,
            borderWidth: borderWidth || 0, borderColor: borderColor || "transparent"
        }
    }

    function _lookOf(value) {
        const s = styles
        const shade = "#4c000000"
        const grey = "#595959"
        switch (value) {
        case s.defaultBlue: return _look("#4a6ee4", shade, "#4a6ee4", "white")
        case s.defaultOrange: return _look("#ee6a00", "#f24f07", "#e74700", "white", "#F7F7F7")
        case s.defaultGray: return _look("#d8d8d8", "#898989", Qt.darker("#898989", 1.1), "white")
        case s.defaultWhite: return _look("#ffffff", shade, "#ff4a6ee4", grey)
        case s.textEditGray: return _look("#e6e6e6", "#898989", Qt.darker("#898989", 1.1), "black",
                                          undefined, 1, Qt.darker("#898989", 1.2))
        case s.dialogGray: return _look("#e6e6e6", "#7493e2", undefined, "black", "white")
        case s.dialogWhite: return _look("#ffffff", shade, undefined, "#4a6ee4", undefined, 2, "#4a6ee4")
        case s.pageGray: return _look("#777777", "#4a6ee4", "#4a6ee4", grey, "white")
        case s.customThumbWhite: return _look("#ffffff", "#b2b2b2", "#ff4a6ee4", grey)
        case s.exportWhite: return _look("#ffffff", shade, "#4a6ee4", grey, undefined, 2, "#d9d9d9")
        case s.toolRed: {
            const hover = Qt.darker(MVLStyle.defaultRedColor, 1.1)
            return _look(MVLStyle.defaultRedColor, hover, hover, "white")
        }
        case s.buttonWhite:
            return _look("#ffffff", shade, MVLStyle.mainVisualColor, grey, "white",
                         leftPadding === 0 && rightPadding === 0 ? 1 : 2, "#d9d9d9")
        case s.titleBarButtonWhite: return _look("#ffffff", "#ffffff", "#ffffff", "white")
        case s.calculatorButtonWhite: return _look("#ffffff", "#ffffff", "#a5b7f2", "white", undefined, 1, "#e8e8e8")
        case s.calculatorButtonBlue: return _look("#e4e9fb", "#e4e9fb", "#a5b7f2", "white", undefined, 1, "#d2daf4")
        case s.mediaRateButtonGray: return _look("#ffffff", shade, "#4ca5b7f2", grey)
        case s.transparentButton: return _look("transparent", "transparent", "transparent", "white")
        case s.stationaryButtonWhite: return _look("#ffffff", "#ffffff", MVLStyle.mainVisualColor, "white")
        case s.categoryWhite: return _look("#ffffff", shade, "#4a6ee4", grey, undefined, 2, "#d9d9d9")
        default:
            return {
                normal: normalColor, hover: hoverColor, pressed: pressedColor, text: textColor,
                hoverText: hoverTextColor, pressedText: pressedTextColor,
                borderWidth: borderWidth, borderColor: borderColor
            }
        }
    }
}
