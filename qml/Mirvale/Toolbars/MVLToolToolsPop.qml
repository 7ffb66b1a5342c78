import QtQuick
import Mirvale
import Mirvale.Controls
import "MVLToolPopRules.js" as Rules

// The toolbox pop: the stationery tools and the classroom widgets. Tools that need a desktop
// service (the scientific calculator, the math input panel) show only while that service
// reports that it works here; each classroom widget and the spotlight only while it is part of
// the program (its `isAvailable`).
MVLAnimatedItem {
    id: _pop

    property Item editor: Mirvale.editor
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property var toolsView: editor ? editor.toolsView : null
    readonly property var interactiveViews: editor ? editor.interactiveViews : null
    readonly property bool usingWebView: {
        const value = MVLContext.envDeviceChoice("using.web-view", false)
        return value === true || String(value).toLowerCase() === "true"
    }
    readonly property bool hasScientificCalculator: !!toolsView
                                                    && toolsView.isScientificCalculatorAvailable === true
    readonly property bool hasMathInput: !!toolsView && !!toolsView.mathInputControl
                                         && toolsView.mathInputControl.isAvailable === true
    readonly property bool hasWidgets: !!interactiveViews && interactiveViews.isAvailable === true
    readonly property bool hasSpotlight: !!editor && !!editor.spotlight
                                         && editor.spotlight.isAvailable === true
    readonly property bool isLandscape: !editor || editor.width >= editor.height
    readonly property int columns: 5
    // Counted from the buttons themselves, so a button's condition is written once.
    readonly property int visibleButtonCount: Rules.shownCount(_grid.children)

    signal aboutToClose()

    width: Math.min(columns, visibleButtonCount) * 72 * unit
           + (Math.min(columns, visibleButtonCount) + 1) * 12 * unit
    height: Rules.gridRows(visibleButtonCount, columns) * 72 * unit
            + (Rules.gridRows(visibleButtonCount, columns) + 1) * 12 * unit

    // True when the widgets view holds `name` and that widget works here.
    function hasWidget(name) {
        if (!hasWidgets)
            return false
        const widget = interactiveViews[name]
        return !!widget && widget.isAvailable === true
    }

    // Runs a tool's action and lets the owner close the pop; `closeFirst` closes it before.
    function run(action, closeFirst) {
        if (closeFirst)
            close()
        action()
        aboutToClose()
    }

    component ToolButton: MVLToolPopButton {
        folder: "qrc:/image/tool/"
    }

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Grid {
        id: _grid
        anchors.centerIn: parent
        columns: _pop.columns
        spacing: 12 * _pop.unit

        ToolButton {
            objectName: "rulerButton"
            iconName: "ruler"
            tipText: qsTr("Ruler")
            onClicked: _pop.run(() => _pop.toolsView.openRuler())
        }
        ToolButton {
            objectName: "protractorButton"
            iconName: "protractor"
            tipText: qsTr("Protractor")
            onClicked: _pop.run(() => _pop.toolsView.openProtractor())
        }
        ToolButton {
            objectName: "compassButton"
            iconName: "compass"
            tipText: qsTr("Compass")
            onClicked: _pop.run(() => _pop.toolsView.openCompass())
        }
        ToolButton {
            objectName: "setSquareButton"
            iconName: "set_square"
            tipText: qsTr("Set square")
            onClicked: _pop.run(() => _pop.toolsView.openSetSquare())
        }
        ToolButton {
            objectName: "calculatorButton"
            iconName: "calculate"
            tipText: qsTr("Calculator")
            onClicked: _pop.run(() => _pop.toolsView.openCalculator())
        }
        ToolButton {
            objectName: "scientificCalculatorButton"
            iconName: "tool_scientific_calculator"
            tipText: qsTr("Scientific Calculator")
            shown: _pop.hasScientificCalculator
            onClicked: _pop.run(() => _pop.toolsView.openScientificCalculator(), true)
        }
        ToolButton {
            objectName: "mathInputButton"
            iconName: "tool_math_panel"
            tipText: qsTr("Math Input Panel")
            shown: _pop.hasMathInput
            onClicked: _pop.run(() => _pop.toolsView.openMathIpnutControl(), true)
        }
        ToolButton {
            objectName: "timerButton"
            shown: _pop.hasWidget("countdownTimer")
            iconName: "sand_timer"
            tipText: qsTr("Timer")
            onClicked: _pop.run(() => _pop.interactiveViews.openCountdownTimer())
        }
        ToolButton {
            objectName: "stopwatchButton"
            shown: _pop.hasWidget("stopWatch")
            iconName: "stopwatch"
            tipText: qsTr("Stopwatch")
            onClicked: _pop.run(() => _pop.interactiveViews.openStopWatch())
        }
        ToolButton {
            objectName: "scoreboardButton"
            shown: _pop.hasWidget("scoreboard")
            iconName: "scoreboard"
            tipText: qsTr("Scoreboard")
            onClicked: _pop.run(() => _pop.interactiveViews.openScoreBoard())
        }
        ToolButton {
            objectName: "drawButton"
            shown: _pop.hasWidget("draw")
            iconName: "draw"
            tipText: qsTr("Random number generator (Draw)")
            onClicked: _pop.run(() => _pop.interactiveViews.openDraw())
        }
        ToolButton {
            objectName: "teamPostButton"
            shown: _pop.hasWidget("triSplit")
            iconName: "3board"
            tipText: qsTr("Team post")
            enabled: _pop.isLandscape
            onClicked: _pop.run(() => _pop.interactiveViews.openTriSplit())
        }
        ToolButton {
            objectName: "transparentCanvasButton"
            shown: _pop.hasWidget("transparentCanvas")
            iconName: "transparent_canvas"
            tipText: qsTr("Transparent canvas")
            onClicked: _pop.run(() => _pop.interactiveViews.openTransparentCanvas())
        }
        ToolButton {
            objectName: "spotlightButton"
            shown: _pop.hasSpotlight
            iconName: "spotlight"
            tipText: qsTr("Spotlight")
            onClicked: _pop.run(() => { _pop.editor.spotlight.active = true })
        }
        ToolButton {
            objectName: "browserButton"
            iconName: "icon_browser"
            tipText: qsTr("Browser")
            shown: _pop.hasWidget("browser") && _pop.usingWebView
            onClicked: _pop.run(() => _pop.interactiveViews.openBrowser())
        }
        ToolButton {
            objectName: "spinnerButton"
            shown: _pop.hasWidget("spinnerWheel")
            iconName: "spinner"
            tipText: qsTr("Spinner wheel")
            onClicked: _pop.run(() => _pop.interactiveViews.openSpinnerWheel())
        }
    }
}
