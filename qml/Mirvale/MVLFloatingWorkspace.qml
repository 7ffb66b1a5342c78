import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Mirvale
import Mirvale.Controls
import Mirvale.InteractiveTools
import Mirvale.Models
import Mirvale.Views
import "MVLFloatingRules.js" as Rules
import "MVLRecorderRules.js" as RecorderRules

// Every window of floating mode: the floating tool (the palette), the transparent drawing overlay
// over the desktop with its own ink, pop-ups and the screen capture, the live-stream overlay with
// the stream settings, the countdown window, the message window and the recorder panel. The main
// window is hidden meanwhile. Made on the first entry and kept, so that the ink, colours and
// widths survive from one entry to the next.
//
// The windows need X11 with a window manager (to stay on top) and a compositor (to be
// transparent); without them open() reports false and the main window is minimised instead.
//
// Transient parents: Qt makes a window declared inside an item transient for that item's window,
// whatever `transientParent` says, and it does not show a window whose transient parent is
// hidden. Every window here lives in the main window, which hides in floating mode, so each one
// lets such a transient parent go again.
//
// Stacking: the palette has to stay above the drawing overlay, or it could not be tapped while
// the user draws. A request to raise it over a window that has just come up is not reliable (the
// window manager may handle it before that window is up), so the overlay sits in a lower layer:
// it is an ordinary window, above the other programs' windows yet below everything that stays on
// top. Nor does it take the focus: window managers put an undecorated window that covers the
// screen, while it has the focus, in their full-screen layer above everything. What takes typing
// there sits in a small window of its own that does take the focus (the colour pop-up's custom
// colour editor).
Item {
    id: _workspace

    // The editor the captured pictures go into, and the widgets view with the recorder widget.
    property Item editor: Mirvale.editor
    property var widgets: editor ? editor.widgetView : null
    // The application's module, on which the overlay's scene is made.
    property QtObject module: Mirvale.module
    property rect screenGeometry: MVLStyle.screenGeometry
    // The recorder widget; null where there is no widgets view.
    readonly property var recorder: widgets ? widgets.screenRecorder : null
    readonly property bool isRecorderUsable: !!recorder && recorder.isAvailable === true
    property bool isOpen: false
    property bool liveEnabled: true
    property bool recordEnabled: true
    // The palette is hidden from a stopped recording until its file is saved or dismissed.
    property bool _hiddenUntilSaved: false
    property bool _capturing: false
    property bool _countdownShown: false
    property bool _messageShown: false
    // The kind of the run in progress, kept for when it stops.
    property bool _runIsLive: false

    readonly property alias tool: _tool
    readonly property alias drawingOverlay: _overlay
    readonly property alias canvas: _canvas
    readonly property alias colorPop: _colorPop
    readonly property alias eraserPop: _eraserPop
    readonly property alias screenCapture: _capture
    readonly property alias liveOverlay: _liveOverlay
    readonly property alias joinLiveStreamPop: _joinLive
    readonly property alias countdownWindow: _countdownWindow
    readonly property alias countdown: _countdown
    readonly property alias warningDialog: _warning
    readonly property alias messageWindow: _messageWindow
    readonly property alias messageDialog: _message
    readonly property alias recorderPanel: _panel
    readonly property bool isDrawingOverlayShown: isOpen && (_tool.isDrawing || _tool.isUsingPointer || _tool.isErasing || _capturing)
    readonly property bool isLiveOverlayShown: isOpen && _tool.isLiveStreaming && liveEnabled
                                               && !(recorder && recorder.isRecording) && _joinLive.visible

    visible: false

    // Shows the palette in select mode; false, with a "[SKIP]" log, where the desktop cannot
    // show it.
    function open() {
        const missing = MVLFloatingDesktop.missingSupport()
        if (missing !== "") {
            console.info("[SKIP] floating tool not shown:", missing)
            return false
        }
        isOpen = true
        _hiddenUntilSaved = false
        _tool.resetToSelectMode()
        _joinLive.refresh()
        return true
    }

    function close() {
        isOpen = false
        closeAllPop()
        _capture.close()
        _countdownShown = false
        _messageShown = false
    }

    function closeAllPop() {
        _colorPop.close()
        _joinLive.close()
        _eraserPop.close()
    }

    // ---- sectors ----

    function _onSectorSelected(index) {
        switch (index) {
        case Rules.Highlighter:
        case Rules.Pen:
            _selectDrawing(index)
            break
        case Rules.LaserPointer:
            closeAllPop()
            MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_LASER)
            break
        case Rules.Eraser:
            _selectEraser()
            break
        case Rules.Select:
            closeAllPop()
            MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_CONTROL)
            break
        case Rules.Capture:
            MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_SCREENSHOT)
            _tool.aboutToScreenShot()
            break
        case Rules.Record:
            _selectRecord()
            break
        case Rules.LiveStream:
            _selectLive()
            break
        }
    }

    function _selectDrawing(index) {
        const wasOpen = _colorPop.visible
        closeAllPop()
        _colorPop.mode = index === Rules.Pen ? MVLFloatingColorPop.Mode.PEN : MVLFloatingColorPop.Mode.HIGHLIGHTER
        if (!_tool.toOpenPopup)
            MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, index === Rules.Pen
                                   ? MVLDataCollection.FLOATING_PEN : MVLDataCollection.FLOATING_HIGHLIGHTER)
        if (_tool.toOpenPopup && !wasOpen)
            _colorPop.open()
    }

    function _selectEraser() {
        const wasOpen = _eraserPop.visible
        closeAllPop()
        _eraserPop.mode = _eraserPop.lastEraserMode
        if (!_tool.toOpenPopup)
            MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_ERASER)
        if (_tool.toOpenPopup && !wasOpen)
            _eraserPop.open()
    }

    function _selectRecord() {
        _tool.resetToLastSelectMode()
        if (!isRecorderUsable || recorder.isBusy)
            return
        if (recorder.isRecording && recorder.isLive) {
            recordEnabled = false
            return
        }
        recorder.type = RecorderRules.Record
        _tool.aboutToRecord()
    }

    function _selectLive() {
        if (RecorderRules.canGoLive(Mirvale.liveStreamKey, Mirvale.isCustomLiveUrl, Mirvale.liveStreamUrl))
            _tool.resetToLastSelectMode()
        if (!isRecorderUsable || recorder.isBusy)
            return
        if (recorder.isRecording && !recorder.isLive) {
            liveEnabled = false
            return
        }
        if (!recorder.isRecording)
            recorder.type = RecorderRules.LiveStream
        closeAllPop()
        _tool.aboutToLive()
    }

    // ---- screen capture ----

    function _startCapture() {
        closeAllPop()
        _capturing = true
        _capture.open()
    }

    function _captured(url) {
        _capture.close()
        if (editor) {
            editor.insertImage(url)
            editor.mode = MVLStyle.selectMode
        }
        Mirvale.isFloating = false
    }

    function _captureClosed() {
        _capturing = false
        if (isOpen)
            _tool.resetToLastSelectMode()
    }

    // ---- recording ----

    function _record() {
        if (recorder.isRecording) {
            const seconds = RecorderRules.durationSeconds(recorder.duration)
            recorder.stop()
            liveEnabled = false
            recordEnabled = false
            _hiddenUntilSaved = true
            MVLDataCollection.record(MVLDataCollection.RECORD_STOP, "floatingtool", seconds)
            return
        }
        closeAllPop()
        liveEnabled = false
        if (_requestCountdown(qsTr("Video recording")))
            MVLDataCollection.record(MVLDataCollection.RECORD_START, "floatingtool")
    }

    function _goLive() {
        closeAllPop()
        recordEnabled = false
        if (_requestCountdown(qsTr("Live streaming")))
            MVLDataCollection.fire(MVLDataCollection.B_LIVE, MVLDataCollection.GO_LIVE_START, "floatingtool")
    }

    // The countdown, or the warning where the screen cannot be recorded. True when it runs.
    function _requestCountdown(kind) {
        _countdownShown = true
        _tool.showMask = true
        if (editor && typeof editor.finishEditing === "function")
            editor.finishEditing()
        if (!RecorderRules.screenSupported(screenGeometry.x, screenGeometry.y)) {
            _warning.contentText = qsTr("%1 is not supported").arg(kind)
            _warning.open()
            return false
        }
        _countdown.open()
        return true
    }

    function _closeWarning() {
        _warning.close()
        _countdownShown = false
        _tool.showMask = false
        liveEnabled = true
        recordEnabled = true
    }

    function _countdownClosed() {
        _countdownShown = false
        _tool.showMask = false
    }

    function _runningChanged() {
        if (recorder.isRecording) {
            _runIsLive = recorder.isLive
            return
        }
        // A recording waits for its save dialog; a stream is simply over.
        if (_runIsLive) {
            liveEnabled = true
            recordEnabled = true
        } else {
            liveEnabled = false
            recordEnabled = false
        }
    }

    function _finished() {
        liveEnabled = true
        recordEnabled = true
        _hiddenUntilSaved = false
    }

    function _showError(reason) {
        if (!isOpen)
            return
        _tool.showMask = true
        _message.contentText = reason
        _messageShown = true
        _message.open()
    }

    // A failed run has no save dialog to wait for: the buttons and the palette come back with
    // the message closed.
    function _closeMessage() {
        _message.close()
        _messageShown = false
        _tool.showMask = false
        if (recorder && !recorder.isRecording)
            _finished()
    }

    // Escape on the palette's mask closes what the mask stands for.
    function _maskEscaped() {
        if (_warning.opened)
            _closeWarning()
        else if (_messageShown)
            _closeMessage()
    }

    // ---- pop-up placement, in the overlay's coordinates ----

    function _toolRect() {
        return Qt.rect(_tool.x, _tool.y, _tool.width, _tool.height)
    }

    onModuleChanged: {
        if (module)
            _loader.reset()
    }

    Component.onCompleted: {
        // A run already going: the palette starts in select mode, the other kind disabled.
        if (isRecorderUsable && recorder.isRecording) {
            _runIsLive = recorder.isLive
            if (recorder.isLive)
                recordEnabled = false
            else
                liveEnabled = false
        }
    }

    Connections {
        target: _workspace.isRecorderUsable ? _workspace.recorder : null
        ignoreUnknownSignals: true

        function onIsBusyChanged() {
            if (!_workspace.recorder.isBusy)
                return
            if (_workspace.recorder.isLive)
                _workspace.recordEnabled = false
            else
                _workspace.liveEnabled = false
        }
        function onIsRecordingChanged() {
            _workspace._runningChanged()
        }
        function onAboutToFinishRecording() {
            _workspace._finished()
        }
    }

    Connections {
        target: _workspace.isRecorderUsable ? _workspace.recorder.recorder : null
        ignoreUnknownSignals: true

        function onErrorOccurred(reason) {
            if (Mirvale.isFloating)
                _workspace._showError(reason)
        }
    }

    // ---- the palette ----
    MVLFloatingTool {
        id: _tool

        objectName: "floatingTool"
        screenGeometry: _workspace.screenGeometry
        penColor: _colorPop.currentColor
        visible: _workspace.isOpen && !_workspace._capturing && !_workspace._hiddenUntilSaved
        recorderAvailable: _workspace.isRecorderUsable
        liveEnabled: _workspace.liveEnabled
        recordEnabled: _workspace.recordEnabled
        liveRunning: !!_workspace.recorder && _workspace.recorder.isRecording === true && _workspace.recorder.isLive === true
        recordRunning: !!_workspace.recorder && _workspace.recorder.isRecording === true && _workspace.recorder.isLive !== true
        onSectorSelected: (index) => _workspace._onSectorSelected(index)
        onAboutToClose: Mirvale.isFloating = false
        onAboutToScreenShot: _workspace._startCapture()
        onAboutToRecord: _workspace._record()
        onAboutToLive: {
            _joinLive.refresh()
            _joinLive.aboutToOpen()
        }
        onMaskEscaped: _workspace._maskEscaped()
        // The palette stays above the overlays that come up under it.
        onVisibleChanged: if (visible) raise()
    }

    // ---- the drawing overlay ----
    Window {
        id: _overlay

        objectName: "floatingDrawingOverlay"
        // See the note on stacking at the top.
        flags: Qt.FramelessWindowHint | Qt.NoDropShadowWindowHint | Qt.WindowDoesNotAcceptFocus
        transientParent: null
        // See the note on transient parents at the top.
        onTransientParentChanged: if (transientParent) transientParent = null
        color: "transparent"
        title: "Mirvale floating drawing"
        x: _workspace.screenGeometry.x
        y: _workspace.screenGeometry.y
        width: _workspace.screenGeometry.width
        height: _workspace.screenGeometry.height
        visible: _workspace.isDrawingOverlayShown
        onVisibleChanged: {
            if (visible && _tool.visible)
                _tool.raise()
        }

        MVLCommandStack {
            id: _commands
        }

        // The ink lives in a scene of its own, never in the document.
        MVLSceneLoader {
            id: _loader

            module: _workspace.module
            commandStack: _commands
            viewport: Qt.size(Math.max(1, _overlay.width), Math.max(1, _overlay.height))
            canvasSize: viewport
            onNewCompleted: (scene) => scene.insertPage(0, { backgroundColor: "transparent" })
            Component.onCompleted: {
                if (module)
                    reset()
            }
        }

        MVLCanvas {
            id: _canvas

            objectName: "floatingCanvas"
            anchors.fill: parent
            module: _workspace.module
            sceneModel: _loader.scene
            defaultBackgroundColor: "transparent"
            minScale: 1
            maxScale: 1
            isNavigationEnabled: false
            lineJoin: MVLShapeModel.LineJoinRound
            lineCap: _colorPop.mode === MVLFloatingColorPop.Mode.PEN ? MVLShapeModel.LineCapRound
                                                                      : MVLShapeModel.LineCapSquare
            lineWidth: _colorPop.currentWidth
            lineColor: {
                const c = MVLContext.asColor(_tool.penColor)
                return Qt.rgba(c.r, c.g, c.b, _colorPop.mode === MVLFloatingColorPop.Mode.PEN ? 1 : 0.3)
            }
            mode: _tool.isUsingPointer ? MVLCanvasView.ModeLaserPointer
                                       : (_tool.isErasing ? _eraserPop.mode : MVLCanvasView.ModePolyline)
            onUserInteraction: {
                if (_tool.isDrawing)
                    _workspace.closeAllPop()
            }
        }

        MVLFloatingColorPop {
            id: _colorPop

            objectName: "floatingColorPop"
            readonly property var place: Rules.colorPopPosition(_workspace._toolRect(), width, height, _workspace.screenGeometry)

            x: place.x - _workspace.screenGeometry.x
            y: place.y - _workspace.screenGeometry.y
        }

        // The editor's window had the focus: the palette is put back on top when it goes.
        Connections {
            target: _colorPop.customColorWindow

            function onVisibleChanged() {
                if (!_colorPop.customColorWindow.visible && _tool.visible)
                    _tool.raise()
            }
        }

        MVLFloatingToolEraserPop {
            id: _eraserPop

            objectName: "floatingEraserPop"
            readonly property var place: Rules.eraserPopPosition(_workspace._toolRect(), width, height, _workspace.screenGeometry)

            x: place.x - _workspace.screenGeometry.x
            y: place.y - _workspace.screenGeometry.y
            onClearAllRequested: {
                _canvas.deleteAllItems(true)
                _tool.tapSector(Rules.Pen)
                _workspace.closeAllPop()
            }
        }

        MVLFloatingScreenCapture {
            id: _capture

            objectName: "floatingScreenCapture"
            onCaptured: (url) => _workspace._captured(url)
            onClosed: _workspace._captureClosed()
        }
    }

    // ---- the live-stream overlay: a click beside the stream settings goes back to select ----
    Window {
        id: _liveOverlay

        objectName: "floatingLiveOverlay"
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
        transientParent: null
        // See the note on transient parents at the top.
        onTransientParentChanged: if (transientParent) transientParent = null
        color: "transparent"
        title: "Mirvale floating stream settings"
        x: _workspace.screenGeometry.x
        y: _workspace.screenGeometry.y
        width: _workspace.screenGeometry.width
        height: _workspace.screenGeometry.height
        visible: _workspace.isLiveOverlayShown
        // The stream settings take typing.
        onVisibleChanged: {
            if (!visible)
                return
            requestActivate()
            if (_tool.visible)
                _tool.raise()
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (!_tool.isLiveStreaming)
                    return
                _workspace.closeAllPop()
                _tool.resetToSelectMode()
            }
        }

        MVLFloatingJoinLiveStreamPop {
            id: _joinLive

            objectName: "floatingJoinLiveStreamPop"
            anchors.centerIn: parent
            recorder: _workspace.recorder
            onAboutToLive: _workspace._goLive()
            // The live sector goes back to where the user was; a sector already left stays.
            onStoppedRunning: (wasLive) => {
                if (_tool.isLiveStreaming)
                    _tool.resetToLastSelectMode()
            }
        }
    }

    // ---- the countdown and its warning ----
    Window {
        id: _countdownWindow

        objectName: "floatingCountdownWindow"
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
        transientParent: null
        // See the note on transient parents at the top.
        onTransientParentChanged: if (transientParent) transientParent = null
        color: "transparent"
        title: "Mirvale floating countdown"
        x: _workspace.screenGeometry.x
        y: _workspace.screenGeometry.y
        width: _workspace.screenGeometry.width
        height: _workspace.screenGeometry.height
        visible: _workspace._countdownShown

        MVLCountdownView {
            id: _countdown

            onFinished: {
                if (_workspace.widgets)
                    _workspace.widgets.openScreenRecorder()
            }
        }

        Connections {
            target: _countdown.popup

            function onClosed() {
                _workspace._countdownClosed()
            }
        }

        MVLCustomDialog {
            id: _warning

            objectName: "floatingRecordWarning"
            isFloating: true
            buttonList: [{ title: qsTr("Close"), role: DialogButtonBox.RejectRole }]
            onRejected: _workspace._closeWarning()
        }
    }

    // ---- recorder messages ----
    Window {
        id: _messageWindow

        objectName: "floatingMessageWindow"
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
        transientParent: null
        // See the note on transient parents at the top.
        onTransientParentChanged: if (transientParent) transientParent = null
        color: "transparent"
        title: "Mirvale floating message"
        x: _workspace.screenGeometry.x
        y: _workspace.screenGeometry.y
        width: _workspace.screenGeometry.width
        height: _workspace.screenGeometry.height
        visible: _workspace._messageShown

        MVLCustomDialog {
            id: _message

            objectName: "floatingRecorderMessage"
            isFloating: true
            buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
            onAccepted: _workspace._closeMessage()
        }
    }

    // ---- the recorder panel ----
    MVLFloatingScreenRecorder {
        id: _panel

        objectName: "floatingRecorderPanel"
        readonly property var place: Rules.recorderPanelPosition(_workspace.screenGeometry)

        tool: _workspace.recorder
        x: place.x
        y: place.y
        visible: _tool.visible && !!_workspace.recorder && _workspace.recorder.isRecording === true
        onStopped: (wasLive) => {
            if (!wasLive)
                _workspace._hiddenUntilSaved = true
        }
    }
}
