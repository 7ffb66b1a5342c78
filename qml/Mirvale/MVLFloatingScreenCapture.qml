import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import "MVLScreenCaptureRules.js" as Rules

// Frames a rectangle of the desktop and puts a screenshot of it into the whiteboard (`captured`)
// or into an image file. It fills a full-screen transparent window: the screen outside the frame
// is darkened, eight handles resize the frame, one finger moves it and four fingers span it. The
// frame and its buttons are hidden a moment before grabbing so that they are not in the picture.
Item {
    id: _capture

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real cornerSize: 120 * unit
    readonly property real minSize: 2 * cornerSize + 16 * unit
    readonly property real barSpacing: 80 * unit
    property rect frame: Qt.rect(0, 0, 0, 0)
    property bool addToCanvas: false
    property string captureUrl: ""
    property bool isFullScreen: false
    // The frame, its handles and the button bar show (hidden while grabbing).
    property bool isFrameShown: true
    readonly property alias buttonBar: _bar
    readonly property alias saveDialog: _saveDialog
    readonly property alias messageDialog: _message
    readonly property string saveFailedText: qsTr("Save failed.")
    readonly property string grabFailedText: qsTr("The screenshot could not be taken.")

    signal captured(url url)
    signal closed()

    anchors.fill: parent
    visible: false

    function open() {
        isFullScreen = false
        addToCanvas = false
        isFrameShown = true
        _setFrame(Rules.defaultFrame(width, height, unit))
        visible = true
    }

    function close() {
        if (!visible)
            return
        _grabTimer.stop()
        _saveTimer.stop()
        visible = false
        closed()
    }

    function dragHandle(handle, dx, dy) {
        const next = Rules.dragHandle(_frameObject(), handle, dx, dy, minSize, width, height)
        if (next)
            _setFrame(next)
    }

    function toggleFullScreen() {
        _setFrame(Rules.toggledFrame(isFullScreen, width, height, unit))
        isFullScreen = !isFullScreen
        MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_SCREENSHOT_SELECTAREA,
                               isFullScreen ? "fullscreen" : "partial")
    }

    function toWhiteboard() {
        addToCanvas = true
        isFrameShown = false
        MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_SCREENSHOT_IMPORT_TO_WB)
        _grabTimer.restart()
    }

    function askForFile() {
        _saveDialog.folder = Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation)
        _saveDialog.open()
    }

    function saveTo(file) {
        isFrameShown = false
        MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_SCREENSHOT_SAVE)
        _saveTimer.file = file
        _saveTimer.restart()
    }

    // The frame in the screen's coordinates, as the screen is grabbed.
    function screenRect() {
        const global = mapToGlobal(frame.x, frame.y)
        return Qt.rect(global.x - Screen.virtualX, global.y - Screen.virtualY, frame.width, frame.height)
    }

    function _grabForWhiteboard() {
        const area = screenRect()
        const url = MVLContext.screenshot(area.x, area.y, area.width, area.height)
        if (url.toString() === "") {
            // Nothing to insert: the user gets the frame back to try again.
            addToCanvas = false
            isFrameShown = true
            _showMessage(grabFailedText)
            return
        }
        captureUrl = url.toString()
    }

    function _grabToFile(file) {
        const area = screenRect()
        const url = MVLContext.screenshot(area.x, area.y, area.width, area.height, file)
        if (url.toString() === "")
            _showMessage(saveFailedText)
        else
            captureUrl = url.toString()
        isFrameShown = true
        close()
    }

    function _showMessage(text) {
        _message.contentText = text
        _message.open()
    }

    function _frameObject() {
        return { x: frame.x, y: frame.y, width: frame.width, height: frame.height }
    }

    function _setFrame(f) {
        frame = Qt.rect(f.x, f.y, f.width, f.height)
    }

    onCaptureUrlChanged: {
        if (captureUrl === "")
            return
        const url = captureUrl
        if (addToCanvas) {
            addToCanvas = false
            captured(url)
        } else {
            isFrameShown = true
        }
        captureUrl = ""
    }

    Timer {
        id: _grabTimer
        interval: 500
        onTriggered: _capture._grabForWhiteboard()
    }

    Timer {
        id: _saveTimer

        property url file
        interval: 100
        onTriggered: _capture._grabToFile(file)
    }

    // The darkened screen around the frame.
    Item {
        anchors.fill: parent
        visible: _capture.isFrameShown

        Rectangle { x: 0; y: 0; width: parent.width; height: _capture.frame.y; color: "#99000000" }
        Rectangle {
            x: 0; y: _capture.frame.y + _capture.frame.height
            width: parent.width; height: parent.height - y; color: "#99000000"
        }
        Rectangle {
            x: 0; y: _capture.frame.y; width: _capture.frame.x; height: _capture.frame.height
            color: "#99000000"
        }
        Rectangle {
            x: _capture.frame.x + _capture.frame.width; y: _capture.frame.y
            width: parent.width - x; height: _capture.frame.height; color: "#99000000"
        }
    }

    // Touch: one finger inside the frame moves it, four span it; a fifth starts over.
    MultiPointTouchArea {
        id: _touch

        property var last: null
        property bool moving: false

        anchors.fill: parent
        enabled: _capture.isFrameShown
        minimumTouchPoints: 1
        maximumTouchPoints: 5
        mouseEnabled: false

        function pressedPoints() {
            return touchPoints.filter(p => p.pressed).map(p => Qt.point(p.x, p.y))
        }

        onPressed: points => {
            const all = pressedPoints()
            if (all.length === 1) {
                const p = all[0]
                const f = _capture.frame
                moving = p.x >= f.x && p.x <= f.x + f.width && p.y >= f.y && p.y <= f.y + f.height
                last = p
            } else {
                moving = false
            }
        }
        onUpdated: points => {
            const all = pressedPoints()
            if (all.length === 4) {
                _capture._setFrame(Rules.fourPointFrame(all, _capture.minSize, _capture.width, _capture.height))
            } else if (all.length === 1 && moving && last) {
                const p = all[0]
                _capture._setFrame(Rules.moveFrame(_capture._frameObject(), p.x - last.x, p.y - last.y,
                                                   _capture.width, _capture.height))
                last = p
            }
        }
        onReleased: points => {
            moving = false
            last = null
        }
    }

    // The dashed outline.
    Canvas {
        id: _outline

        x: _capture.frame.x
        y: _capture.frame.y
        width: Math.max(1, _capture.frame.width)
        height: Math.max(1, _capture.frame.height)
        visible: _capture.isFrameShown
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = "white"
            ctx.lineWidth = 2 * _capture.unit
            ctx.setLineDash([6, 4])
            ctx.strokeRect(1, 1, width - 2, height - 2)
        }
    }

    Repeater {
        model: ["topLeft", "top", "topRight", "right", "bottomRight", "bottom", "bottomLeft", "left"]

        delegate: Rectangle {
            id: _handle

            required property string modelData
            readonly property var edges: Rules.handleEdges(modelData)
            readonly property real size: 28 * _capture.unit

            objectName: "captureHandle_" + modelData
            visible: _capture.isFrameShown
            width: size
            height: size
            radius: size / 2
            color: "white"
            border.color: "#4a6ee4"
            border.width: 3 * _capture.unit
            x: (edges.left ? _capture.frame.x
                           : edges.right ? _capture.frame.x + _capture.frame.width
                                         : _capture.frame.x + _capture.frame.width / 2) - size / 2
            y: (edges.top ? _capture.frame.y
                          : edges.bottom ? _capture.frame.y + _capture.frame.height
                                         : _capture.frame.y + _capture.frame.height / 2) - size / 2

            MouseArea {
                property point last

                // The grip is larger than the dot, as fingers and pens are.
                anchors.centerIn: parent
                width: _capture.cornerSize / 2
                height: width
                onPressed: mouse => { last = mapToItem(_capture, mouse.x, mouse.y) }
                onPositionChanged: mouse => {
                    const p = mapToItem(_capture, mouse.x, mouse.y)
                    _capture.dragHandle(_handle.modelData, p.x - last.x, p.y - last.y)
                    last = p
                }
            }
        }
    }

    Row {
        id: _bar

        readonly property var place: Rules.barPlacement(_capture._frameObject(), width, height,
                                                        _capture.cornerSize, _capture.barSpacing,
                                                        _capture.width, _capture.height)

        objectName: "captureButtonBar"
        visible: _capture.isFrameShown
        x: place.x
        y: place.y
        spacing: 16 * _capture.unit

        XRoundColorButton {
            objectName: "captureCancelButton"
            width: 140 * _capture.unit
            height: 56 * _capture.unit
            text: qsTr("Cancel")
            onClicked: _capture.close()
        }
        XRoundColorButton {
            objectName: "captureFullScreenButton"
            width: 140 * _capture.unit
            height: 56 * _capture.unit
            text: _capture.isFullScreen ? qsTr("Area") : qsTr("Full screen")
            onClicked: _capture.toggleFullScreen()
        }
        XRoundColorButton {
            objectName: "captureToWhiteboardButton"
            width: 180 * _capture.unit
            height: 56 * _capture.unit
            text: qsTr("To whiteboard")
            style: styles.defaultBlue
            onClicked: _capture.toWhiteboard()
        }
        XRoundColorButton {
            objectName: "captureSaveButton"
            width: 140 * _capture.unit
            height: 56 * _capture.unit
            text: qsTr("Save")
            style: styles.defaultBlue
            onClicked: _capture.askForFile()
        }
    }

    MVLFileDialog {
        id: _saveDialog

        objectName: "captureSaveDialog"
        title: qsTr("Save to image:")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("Image files (*.jpg *.png)")]
        onAccepted: _capture.saveTo(file)
    }

    MVLCustomDialog {
        id: _message

        objectName: "captureMessage"
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }
}
