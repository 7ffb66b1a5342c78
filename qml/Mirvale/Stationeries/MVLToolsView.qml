import QtQuick

// The stationery host while the ruler, protractor, compass, set square, calculator and the desktop
// recognition tools are not part of the program. It has the face the editor uses, with every
// tool hidden: no drawing-tool views (the canvas gets none), and opening a tool says so in the
// log and leaves it closed.
Item {
    id: _toolsView

    // Given by the editor.
    property Item canvas: null
    property real penWidth: 3
    property color penColor: "black"

    // No tool is visible, so none draws.
    property bool toolVisible: false
    readonly property bool someToolDrawing: false
    property var zOrder: []

    // The tool components; each would hold the drawing-tool view the canvas consults.
    readonly property QtObject compass: QtObject {
        readonly property Item compassView: null
        readonly property bool visible: false
    }
    readonly property QtObject protractor: QtObject {
        readonly property Item protractorView: null
        readonly property bool visible: false
    }
    readonly property QtObject setSquare: QtObject {
        readonly property Item setSquareView: null
        readonly property bool visible: false
    }
    readonly property QtObject ruler: QtObject {
        readonly property Item rulerView: null
        readonly property bool visible: false
    }

    // The desktop recognition tools. The OCR tool never reports a result here.
    readonly property QtObject ocrTool: QtObject {
        property string defaultRecognizer: ""

        signal ocrResultChanged(var ocrResult, rect selectedRect)
    }
    readonly property QtObject handwriting: QtObject {
        property string defaultRecognizer: ""
    }
    readonly property QtObject mathInputControl: QtObject {
        readonly property bool isOpened: false
    }

    // Ends tool editing: the canvas takes the keys back.
    function confirm() {
        if (canvas)
            canvas.forceActiveFocus()
    }

    function checkToolVisible() {
        toolVisible = false
    }

    function closeAllTools() {
    }

    function openRuler() {
        skip("openRuler")
    }

    function openProtractor() {
        skip("openProtractor")
    }

    function openCompass() {
        skip("openCompass")
    }

    function openSetSquare() {
        skip("openSetSquare")
    }

    function openCalculator() {
        skip("openCalculator")
    }

    function showScientificCalculator() {
        skip("showScientificCalculator")
    }

    function hideScientificCalculator() {
    }

    function skip(name) {
        console.info("[SKIP] MVLToolsView." + name + ": not built yet")
        return false
    }
}
