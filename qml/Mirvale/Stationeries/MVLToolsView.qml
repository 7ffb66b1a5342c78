import QtQuick
import Mirvale

// The stationery host: the ruler, protractor, compass, set square and calculator over the canvas,
// and the desktop recognition tools. It lies at the editor's origin and fills it, so its tools
// share the canvas's coordinate system; a press that no tool takes falls through to the canvas.
Item {
    id: _toolsView

    // Given by the editor.
    property Item canvas: null
    property real penWidth: 3
    property color penColor: "black"
    // The editor whose modes, pops and insert functions the tools use.
    property var editor: Mirvale.editor
    // Where tool openings are counted (the application's analytics).
    property var analytics: MVLDataCollection

    readonly property alias protractor: _protractor
    readonly property alias ruler: _ruler
    readonly property alias compass: _compass
    readonly property alias setSquare: _setSquare
    readonly property alias calculator: _calculator
    readonly property alias mathInputControl: _mathInputControl
    readonly property alias handwriting: _handwriting
    // The name the application singleton reads the handwriting recogniser's default through.
    readonly property alias handwritingTool: _handwriting
    readonly property alias ocrTool: _ocrTool

    // Stacking order, back to front; the last activated tool comes last.
    property var zOrder: [_protractor, _ruler, _compass, _calculator, _setSquare]
    property bool toolVisible: false
    readonly property bool someToolDrawing: _ruler.isDrawing || _protractor.isDrawing
                                            || _compass.isDrawing || _setSquare.isDrawing
    readonly property real micWidth: MVLStyle.screenGeometry.width / 2
    readonly property real micHeight: MVLStyle.screenGeometry.height / 2

    // Ends tool editing: the canvas takes the keys back.
    function confirm() {
        if (canvas)
            canvas.forceActiveFocus()
    }

    function activateTool(tool) {
        confirm()
        const order = zOrder.filter(t => t !== tool)
        order.push(tool)
        zOrder = order
        for (let i = 0; i < order.length; ++i)
            order[i].z = i
    }

    function checkToolVisible() {
        toolVisible = zOrder.some(t => t.visible)
    }

    function closeAllTools() {
        for (const tool of zOrder)
            tool.visible = false
    }

    function openRuler() {
        _open(_ruler, MVLDataCollection.RULER, true)
    }

    function openProtractor() {
        _open(_protractor, MVLDataCollection.HALFCIRCLE, true)
    }

    function openCompass() {
        _open(_compass, MVLDataCollection.COMPASS, true)
    }

    function openSetSquare() {
        _open(_setSquare, MVLDataCollection.SETSQUARE, true)
    }

    function openCalculator() {
        _open(_calculator, MVLDataCollection.CALCULATOR, false)
    }

    function openScientificCalculator() {
        MVLContext.openScientificCalculator()
    }

    function showScientificCalculator() {
        _fire(MVLDataCollection.ENGINEERING_CALCULATOR)
        MVLContext.showScientificCalculator()
    }

    function hideScientificCalculator() {
        MVLContext.hideScientificCalculator()
    }

    function openMathIpnutControl() {
        const screen = MVLStyle.screenGeometry
        _fire(MVLDataCollection.MATH_PANEL)
        _mathInputControl.show(screen.x + (screen.width - micWidth) / 2,
                               screen.y + (screen.height - micHeight) / 2, micWidth, micHeight)
    }

    function closeMathIpnutControl() {
        _mathInputControl.hide()
    }

    // Turns the selected strokes into a text item in their place. Without a recognised text the
    // strokes stay as they are and the user is told.
    function recognizeHandwriting() {
        MVLContext.postLater(_toolsView, "recognizeHandwriting", 50, function () {
            _recognizeSelection()
        })
    }

    function openHandwritingManagementDialog() {
        MVLContext.postLater(_toolsView, "recognizeHandwriting", 50, function () {
            _handwriting.openManagementDialog()
        })
    }

    function openOcrManagementDialog() {
        MVLContext.postLater(_toolsView, "recognizeOcr", 50, function () {
            _ocrTool.openManagementDialog()
        })
    }

    function performOcr(model) {
        MVLContext.postLater(_toolsView, "recognizeOcr", 50, function () {
            _ocrTool.performOcr(model)
        })
    }

    // The font size for recognised text: the entry nearest the area's shorter side, then the
    // next smaller one (never below the first).
    function fontSizeFor(rect) {
        const sizes = MVLStyle.fontSizeModel
        const side = Math.min(rect.width, rect.height)
        let nearest = 0
        for (let i = 1; i < sizes.length; ++i) {
            if (Math.abs(sizes[i] - side) < Math.abs(sizes[nearest] - side))
                nearest = i
        }
        return sizes[Math.max(0, nearest - 1)]
    }

    function _recognizeSelection() {
        const selection = canvas ? canvas.selection : null
        _handwriting.activate()
        _handwriting.addStroke(selection ? selection.models : [])
        const text = String(_handwriting.recognize() ?? "")
        if (text.length > 0) {
            const area = _handwriting.selectedRect
            editor.insertText(text, {
                x: area.x,
                y: area.y,
                width: area.width,
                textColor: _handwriting.strokeColor,
                "font.pixelSize": fontSizeFor(area)
            }, true)
        } else if (editor) {
            editor.openMediaWarning(qsTr("Unable to recognize the handwriting."))
        }
        _handwriting.deactivate()
    }

    function _fire(action) {
        if (analytics)
            analytics.fire(MVLDataCollection.B_TOOLBOX, action)
    }

    function _open(tool, action, switchesToPen) {
        const wasVisible = tool.visible
        activateTool(tool)
        if (!wasVisible)
            _fire(action)
        tool.readyToOpen()
        if (switchesToPen && editor)
            editor.mode = editor.lastPenMode
    }

    function _touched(tool) {
        if (editor)
            editor.closeAllPop()
        activateTool(tool)
    }

    MVLProtractor {
        id: _protractor
        objectName: "protractor"
        z: 0
        canvas: _toolsView.canvas
        editor: _toolsView.editor
        analytics: _toolsView.analytics
        someToolDrawing: _toolsView.someToolDrawing
        onTouchProtractor: _toolsView._touched(_protractor)
        onVisibleChanged: _toolsView.checkToolVisible()
    }

    MVLRuler {
        id: _ruler
        objectName: "ruler"
        z: 1
        canvas: _toolsView.canvas
        editor: _toolsView.editor
        someToolDrawing: _toolsView.someToolDrawing
        onTouchRuler: _toolsView._touched(_ruler)
        onVisibleChanged: _toolsView.checkToolVisible()
    }

    MVLCompass {
        id: _compass
        objectName: "compass"
        z: 2
        canvas: _toolsView.canvas
        editor: _toolsView.editor
        penColor: _toolsView.penColor
        someToolDrawing: _toolsView.someToolDrawing
        onTouchCompass: _toolsView._touched(_compass)
        onVisibleChanged: _toolsView.checkToolVisible()
    }

    MVLSetSquare {
        id: _setSquare
        objectName: "setSquare"
        z: 3
        canvas: _toolsView.canvas
        someToolDrawing: _toolsView.someToolDrawing
        onTouchSetSquare: _toolsView._touched(_setSquare)
        onVisibleChanged: _toolsView.checkToolVisible()
    }

    MVLCalculator {
        id: _calculator
        objectName: "calculator"
        z: 4
        canvas: _toolsView.canvas
        someToolDrawing: _toolsView.someToolDrawing
        onTouchCalculator: _toolsView._touched(_calculator)
        onVisibleChanged: _toolsView.checkToolVisible()
    }

    MVLMathInputControl {
        id: _mathInputControl

        onInserted: url => {
            if (String(url) !== "" && _toolsView.editor)
                _toolsView.editor.insertImages([url])
            _mathInputControl.hide()
            _mathInputControl.isOpened = false
            if (_toolsView.editor)
                _toolsView.editor.mode = MVLStyle.selectMode
        }
    }

    MVLHandwriting {
        id: _handwriting
    }

    MVLOcrTool {
        id: _ocrTool
    }
}
