import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Mirvale
import Mirvale.Controls
import "MVLWidgetRules.js" as Rules

// The editor's classroom widgets: the one container that owns them, opens them, keeps their
// stacking (pills above large cards, the last lifted on top) and finds a free place along the
// right edge for a widget's pill. The children's order is their first stacking order.
//
// Widgets that are not part of the program yet stand here with the faces the editor and the
// toolbars read and `isAvailable` false: the controls leading to them hide, and an open call
// says so in the log and reports failure.
Item {
    id: _widgets

    // The view itself works; each widget says whether it does through its own `isAvailable`.
    readonly property bool isAvailable: true

    property Item editor: Mirvale.editor
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isPortrait: height > width
    readonly property point widgetsTopRight: Qt.point(width - 16 * unit,
                                                      16 * unit + (isPortrait ? 96 * unit : 0))
    readonly property real layoutSpacing: 16 * unit
    // The canvas's rectangle in this view: cards are dragged within it.
    readonly property rect canvasRect: {
        const canvas = editor ? editor.canvas : null
        if (!canvas || canvas.width <= 0 || canvas.height <= 0)
            return Qt.rect(0, 0, width, height)
        return mapFromItem(canvas, 0, 0, canvas.width, canvas.height)
    }

    readonly property alias draw: _draw
    readonly property alias stopWatch: _stopWatch
    readonly property alias countdownTimer: _countdownTimer
    readonly property alias countdownView: _countdownView
    readonly property alias scoreboard: _scoreBoard
    readonly property alias cameraView: _cameraView
    readonly property alias screenRecorder: _screenRecorder
    readonly property alias triSplit: _triSplit
    readonly property alias browser: _browser
    readonly property alias spinnerWheel: _spinnerWheel
    readonly property alias aiFunction: _aiFunction
    readonly property alias transparentCanvas: _transparentCanvas

    // The widgets in their first stacking order.
    readonly property var tools: [_draw, _stopWatch, _countdownTimer, _countdownView, _scoreBoard,
                                  _cameraView, _screenRecorder, _triSplit, _browser, _spinnerWheel,
                                  _aiFunction, _transparentCanvas]

    // ---- opening ----

    // Opens `tool` (`isActivated`: it is already showing): a hidden tool opens large and gets a
    // free small place; a shown one returns to large view at its remembered place.
    function activateTool(tool, isActivated) {
        if (!isActivated) {
            tool.open()
            autoSetSmallLayoutRect(tool)
        } else if (tool.isLargeView) {
            tool.open()
        } else {
            tool.switchToLargeView()
        }
        liftToolZOrder(tool)
    }

    function liftToolZOrder(tool) {
        const index = tools.indexOf(tool)
        if (index < 0)
            return
        const zs = Rules.liftedZ(tools.map(t => t.z), index, tool.isLargeView === true)
        tools.forEach((t, i) => { t.z = zs[i] })
    }

    function autoSetSmallLayoutRect(tool) {
        const others = tools.filter(t => t !== tool && t.visible && t.smallViewPos !== undefined
                                         && t.maxSmallSize !== undefined)
                            .map(t => ({ x: t.smallViewPos.x, y: t.smallViewPos.y,
                                         width: t.maxSmallSize.width, height: t.maxSmallSize.height }))
        const size = tool.maxSmallSize
        const place = Rules.smallPlace(others, { width: size.width, height: size.height },
                                       widgetsTopRight, layoutSpacing, height)
        tool.smallViewPos = Qt.point(place.x, place.y)
    }

    function closeAllTools() {
        tools.forEach(t => {
            if (typeof t.close === "function")
                t.close()
        })
    }

    function openDraw() {
        return _openCounted(_draw, MVLDataCollection.DRAW, "openDraw")
    }

    function openStopWatch() {
        return _openCounted(_stopWatch, MVLDataCollection.STOPWATCH, "openStopWatch")
    }

    function openCountdownTimer() {
        return _openCounted(_countdownTimer, MVLDataCollection.TIMER, "openCountdownTimer")
    }

    function openScoreBoard() {
        return _openCounted(_scoreBoard, MVLDataCollection.SCOREBOARD, "openScoreBoard")
    }

    function openCamera(deviceId) {
        if (!_cameraView.isAvailable)
            return skip("openCamera")
        _finishEditing()
        if (!_cameraView.visible)
            MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_LAUNCH)
        _cameraView.deviceId = deviceId === undefined ? "" : deviceId
        activateTool(_cameraView, _cameraView.visible)
        return true
    }

    function openScreenRecorder() {
        if (!_screenRecorder.isAvailable)
            return skip("openScreenRecorder")
        activateTool(_screenRecorder, _screenRecorder.visible)
        return true
    }

    function openTriSplit() {
        if (!_triSplit.isAvailable)
            return skip("openTriSplit")
        if (!_triSplit.visible)
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST, "open")
        const split = editor ? editor.splittedWhiteboard : null
        activateTool(_triSplit, !!split && split.active)
        return true
    }

    function openBrowser() {
        if (!_browser.isAvailable)
            return skip("openBrowser")
        const browserLoader = editor ? editor.browser : null
        activateTool(_browser, !!browserLoader && browserLoader.active)
        return true
    }

    function openSpinnerWheel() {
        if (!_spinnerWheel.isAvailable)
            return skip("openSpinnerWheel")
        activateTool(_spinnerWheel, _spinnerWheel.visible)
        if (editor)
            editor.mode = editor.lastPenMode
        return true
    }

    // The image tools for the picture at `sourceUrl` of `imageSize`.
    function openAIFunction(sourceUrl, imageSize) {
        if (!_aiFunction.isAvailable)
            return skip("openAIFunction")
        activateTool(_aiFunction, _aiFunction.visible)
        _aiFunction.sourceUrl = sourceUrl
        _aiFunction.imageSize = imageSize
        _aiFunction.resetPage()
        return true
    }

    function openTransparentCanvas() {
        if (!_transparentCanvas.isAvailable)
            return skip("openTransparentCanvas")
        activateTool(_transparentCanvas, _transparentCanvas.visible)
        _transparentCanvas.reset()
        return true
    }

    // Before a recording or live stream (`type` names it in the refusal): only a screen at the
    // desktop's origin can be captured.
    function aboutToRecord(type) {
        _finishEditing()
        if (Screen.virtualX !== 0 || Screen.virtualY !== 0) {
            _notSupported.text = qsTr("%1 is not supported").arg(type)
            _notSupported.open()
            return false
        }
        if (!_countdownView.isAvailable || !_screenRecorder.isAvailable)
            return skip("aboutToRecord")
        _countdownView.open()
        return true
    }

    function skip(name) {
        console.info("[SKIP] MVLWidgetsView." + name + ": not built yet")
        return false
    }

    function _finishEditing() {
        if (editor && typeof editor.finishEditing === "function")
            editor.finishEditing()
    }

    // The four widgets whose opening and minimising are counted.
    function _openCounted(tool, event, name) {
        if (!tool.isAvailable)
            return skip(name)
        _finishEditing()
        if (!tool.visible)
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, event, "open")
        activateTool(tool, tool.visible)
        return true
    }

    // Every change of presentation lifts the widget; minimising a counted one is reported.
    function _watchPresentation(tool, event) {
        const changed = () => {
            liftToolZOrder(tool)
            if (event !== undefined && tool.visible && !tool.isLargeView && !tool.isEditView)
                MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, event, "minimize")
        }
        tool.isLargeViewChanged.connect(changed)
        tool.isEditViewChanged.connect(changed)
    }

    Component.onCompleted: {
        tools.forEach((t, i) => {
            t.z = i
            t.pressed.connect(() => liftToolZOrder(t))
        })
        _watchPresentation(_draw, MVLDataCollection.DRAW)
        _watchPresentation(_stopWatch, MVLDataCollection.STOPWATCH)
        _watchPresentation(_countdownTimer, MVLDataCollection.TIMER)
        _watchPresentation(_scoreBoard, MVLDataCollection.SCOREBOARD)
        for (const t of [_countdownView, _cameraView, _screenRecorder, _triSplit, _browser,
                         _spinnerWheel, _aiFunction, _transparentCanvas])
            _watchPresentation(t)
    }

    // ---- the widgets, in their first stacking order ----

    // The draw tool (random numbers).
    MVLInteractiveDrawTool {
        id: _draw
        dragBounds: _widgets.canvasRect
    }
    MVLStopWatchView {
        id: _stopWatch
        dragBounds: _widgets.canvasRect
    }
    MVLCountdownTimer {
        id: _countdownTimer
        dragBounds: _widgets.canvasRect
    }
    // The 3-2-1 before a recording; the recorder starts when it is over.
    MVLCountdownView {
        id: _countdownView
        onFinished: _widgets.openScreenRecorder()
    }
    MVLScoreBoardView {
        id: _scoreBoard
        dragBounds: _widgets.canvasRect
    }
    // The camera view's adapter: always large, no pill; opening hands the remembered device to
    // the view and puts it in the middle of the screen.
    Item {
        id: _cameraView

        property string deviceId
        readonly property bool isAvailable: true
        readonly property bool isLargeView: true
        readonly property bool isEditView: false
        property point smallViewPos
        readonly property size maxSmallSize: Qt.size(0, 0)
        readonly property alias view: _camera

        signal pressed()

        anchors.fill: parent
        visible: false

        function open() {
            _camera.defaultDeviceId = deviceId
            visible = true
            _camera.open()
            _camera.resetPosition()
        }

        function close() {
            _camera.close()
        }

        function switchToLargeView() {
        }

        MVLCameraView {
            id: _camera

            objectName: "cameraView"
            editor: _widgets.editor
            onPressed: _cameraView.pressed()
            // The view hides itself when closed: the adapter hides with it.
            onVisibleChanged: {
                if (!visible)
                    _cameraView.visible = false
            }
        }
    }
    // The recorder widget; a stand-in that never records where recording is not available.
    MVLScreenRecorderTool {
        id: _screenRecorder
        dragBounds: _widgets.canvasRect
    }
    MVLTriSplitWidgetView {
        id: _triSplit
        dragBounds: _widgets.canvasRect
    }
    // The pill of the minimised browser.
    MVLBrowserPill {
        id: _browser
        editor: _widgets.editor
        dragBounds: _widgets.canvasRect
    }
    MVLSpinnerWheelView {
        id: _spinnerWheel
        dragBounds: _widgets.canvasRect
    }
    // The image tools (style transfer, background removal); available where a model is installed.
    MVLAIFunctionView {
        id: _aiFunction
        dragBounds: _widgets.canvasRect
    }
    // The see-through sheet.
    MVLTransparentCanvas {
        id: _transparentCanvas
        dragBounds: _widgets.canvasRect
    }

    XMessageDialog {
        id: _notSupported

        objectName: "recordNotSupportedDialog"
        standardButtons: DialogButtonBox.Close
        anchors.centerIn: parent
    }
}
