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

    // The stationery is made on first use (toolNow); each is null until then.
    readonly property Item protractor: _made.protractor
    readonly property Item ruler: _made.ruler
    readonly property Item compass: _made.compass
    readonly property Item setSquare: _made.setSquare
    readonly property Item calculator: _made.calculator
    readonly property alias mathInputControl: _mathInputControl
    // The scientific calculator is a desktop program started on demand; its button shows only
    // when one is installed.
    readonly property bool isScientificCalculatorAvailable: MVLContext.scientificCalculatorAvailable()
    readonly property alias handwriting: _handwriting
    // The name the application singleton reads the handwriting recogniser's default through.
    readonly property alias handwritingTool: _handwriting
    readonly property alias ocrTool: _ocrTool

    // The drawing views of the tools made so far, for the canvas: compass, protractor, set square,
    // ruler.
    readonly property var drawingToolViews: [
        _made.compass ? _made.compass.compassView : null,
        _made.protractor ? _made.protractor.protractorView : null,
        _made.setSquare ? _made.setSquare.setSquareView : null,
        _made.ruler ? _made.ruler.rulerView : null
    ].filter(view => !!view)

    // Stacking order of the tools made so far, back to front; the last activated tool comes last.
    property var zOrder: []
    property bool toolVisible: false
    readonly property bool someToolDrawing: [_made.ruler, _made.protractor, _made.compass, _made.setSquare]
                                            .some(tool => !!tool && tool.isDrawing)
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
        _open(toolNow("ruler"), MVLDataCollection.RULER, true)
    }

    function openProtractor() {
        _open(toolNow("protractor"), MVLDataCollection.HALFCIRCLE, true)
    }

    function openCompass() {
        _open(toolNow("compass"), MVLDataCollection.COMPASS, true)
    }

    function openSetSquare() {
        _open(toolNow("setSquare"), MVLDataCollection.SETSQUARE, true)
    }

    function openCalculator() {
        _open(toolNow("calculator"), MVLDataCollection.CALCULATOR, false)
    }

    // The tool called `name` ("ruler", "protractor", "compass", "setSquare", "calculator"), made
    // now when it does not exist yet. A new tool is hidden and lies behind the others.
    function toolNow(name) {
        const made = _made[name]
        if (made)
            return made
        const kind = _kinds[name]
        if (!kind) {
            console.warn("[FAIL] MVLToolsView.toolNow: no tool", name)
            return null
        }
        const component = Qt.createComponent(Qt.resolvedUrl(kind.file))
        const properties = { objectName: name, z: 0 }
        for (const key of kind.given)
            properties[key] = _toolsView[key]
        const tool = component.status === Component.Ready ? component.createObject(_toolsView, properties) : null
        if (!tool) {
            console.warn("[FAIL] MVLToolsView.toolNow:", component.errorString())
            return null
        }
        for (const key of kind.given)
            tool[key] = Qt.binding(() => _toolsView[key])
        tool.someToolDrawing = Qt.binding(() => _toolsView.someToolDrawing)
        tool[kind.touched].connect(() => _toolsView._touched(tool))
        tool.visibleChanged.connect(_toolsView, _toolsView.checkToolVisible)
        _made[name] = tool
        const order = [tool].concat(zOrder)
        for (let i = 0; i < order.length; ++i)
            order[i].z = i
        zOrder = order
        return tool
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
        if (!tool)
            return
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

    // Each tool's file, the host's properties it follows, and the signal of a press on it.
    readonly property var _kinds: ({
        protractor: { file: "MVLProtractor.qml", given: ["canvas", "editor", "analytics"], touched: "touchProtractor" },
        ruler: { file: "MVLRuler.qml", given: ["canvas", "editor"], touched: "touchRuler" },
        compass: { file: "MVLCompass.qml", given: ["canvas", "editor", "penColor"], touched: "touchCompass" },
        setSquare: { file: "MVLSetSquare.qml", given: ["canvas"], touched: "touchSetSquare" },
        calculator: { file: "MVLCalculator.qml", given: ["canvas"], touched: "touchCalculator" }
    })

    QtObject {
        id: _made

        property Item protractor: null
        property Item ruler: null
        property Item compass: null
        property Item setSquare: null
        property Item calculator: null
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
