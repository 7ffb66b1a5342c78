import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.Views

// A split-whiteboard pane's pen bar: Pen (with three widths), Eraser (finger, strikethrough, clear
// all) and four colours. A line under Pen or Eraser marks the active kind.
Rectangle {
    id: _toolbar

    required property Item canvas
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property var colors: ["#000000", "#fd2e3a", "#00d9ff", "#85d91e"]
    readonly property var widths: MVLStyle.widthArray.slice(0, 3)
    readonly property bool isPen: canvas.mode === MVLCanvasView.ModePolyline
    // The eraser kind the Eraser button comes back to.
    property int lastEraserMode: MVLCanvasView.ModeEraser
    readonly property alias penPop: _penPop
    readonly property alias eraserPop: _eraserPop

    // Asks the view to close every pop-up of all panes (this bar's too).
    signal closeAllPopsRequested()

    width: _buttons.implicitWidth + 32 * unit
    height: 72 * unit
    radius: height / 2
    color: "#ffffff"
    border.color: "#1a000000"

    function closePops() {
        _penPop.visible = false
        _eraserPop.visible = false
    }

    function choosePen() {
        const open = _penPop.visible
        closeAllPopsRequested()
        canvas.mode = MVLCanvasView.ModePolyline
        _penPop.visible = !open
    }

    function chooseEraser() {
        const open = _eraserPop.visible
        closeAllPopsRequested()
        canvas.mode = lastEraserMode
        _eraserPop.visible = !open
    }

    function chooseColor(color) {
        closeAllPopsRequested()
        canvas.mode = MVLCanvasView.ModePolyline
        canvas.lineColor = color
    }

    function clearAll() {
        closePops()
        canvas.deleteAllItems()
        canvas.mode = MVLCanvasView.ModePolyline
    }

    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: _buttons

        anchors.centerIn: parent
        spacing: 8 * _toolbar.unit

        KindButton {
            id: _penButton

            objectName: "panePenButton"
            pictureName: "button/split/pen"
            active: _toolbar.isPen
            onClicked: _toolbar.choosePen()
        }
        KindButton {
            id: _eraserButton

            objectName: "paneEraserButton"
            pictureName: "button/split/eraser"
            active: !_toolbar.isPen
            onClicked: _toolbar.chooseEraser()
        }
        Repeater {
            model: _toolbar.colors
            delegate: MVLButton {
                required property string modelData
                required property int index
                readonly property bool chosen: _toolbar.isPen
                                               && Qt.colorEqual(_toolbar.canvas.lineColor, modelData)

                objectName: "paneColor" + index
                width: 48 * _toolbar.unit
                height: width
                radius: width / 2
                color: "transparent"
                border.color: chosen ? MVLStyle.mainVisualColor : "transparent"
                border.width: 3 * _toolbar.unit
                onClicked: _toolbar.chooseColor(modelData)

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 14 * _toolbar.unit
                    height: width
                    radius: width / 2
                    color: parent.modelData
                }
            }
        }
    }

    // The line under the active kind slides between Pen and Eraser.
    Rectangle {
        objectName: "activeKindLine"
        width: 32 * _toolbar.unit
        height: 4 * _toolbar.unit
        radius: height / 2
        color: MVLStyle.mainVisualColor
        y: parent.height - height - 6 * _toolbar.unit
        x: _buttons.x + (_toolbar.isPen ? _penButton.x : _eraserButton.x) + (_penButton.width - width) / 2
        Behavior on x { NumberAnimation { duration: 200 } }
    }

    Pop {
        id: _penPop

        objectName: "panePenPop"
        anchorX: _buttons.x + _penButton.x + _penButton.width / 2
        Repeater {
            model: _toolbar.widths
            delegate: MVLButton {
                required property real modelData
                required property int index
                objectName: "paneWidth" + index
                width: 56 * _toolbar.unit
                height: width
                radius: width / 2
                color: Math.abs(_toolbar.canvas.lineWidth - modelData) < 0.01 ? "#e6ecfb" : "transparent"
                onClicked: _toolbar.canvas.lineWidth = modelData

                Rectangle {
                    anchors.centerIn: parent
                    width: Math.max(4, parent.modelData * 2) * _toolbar.unit
                    height: width
                    radius: width / 2
                    color: "#595959"
                }
            }
        }
    }

    Pop {
        id: _eraserPop

        objectName: "paneEraserPop"
        anchorX: _buttons.x + _eraserButton.x + _eraserButton.width / 2
        Repeater {
            model: [
                { name: "paneFingerEraser", text: qsTr("Finger eraser"), mode: MVLCanvasView.ModeEraser },
                { name: "paneStrikethroughEraser", text: qsTr("Strikethrough eraser"),
                  mode: MVLCanvasView.ModeDeathray },
                { name: "paneClearAll", text: qsTr("Clear all"), mode: -1 }
            ]
            delegate: MVLButton {
                required property var modelData
                objectName: modelData.name
                width: _label.implicitWidth + 32 * _toolbar.unit
                height: 56 * _toolbar.unit
                radius: 12 * _toolbar.unit
                color: modelData.mode === _toolbar.canvas.mode ? "#e6ecfb" : "transparent"
                onClicked: {
                    if (modelData.mode < 0) {
                        _toolbar.clearAll()
                        return
                    }
                    _toolbar.lastEraserMode = modelData.mode
                    _toolbar.canvas.mode = modelData.mode
                }

                Text {
                    id: _label
                    anchors.centerIn: parent
                    text: parent.modelData.text
                    color: "#595959"
                    font.pixelSize: 22 * _toolbar.unit
                }
            }
        }
    }

    // Inline components do not see this file's ids.
    component KindButton: MVLButton {
        property alias pictureName: _picture.pictureName
        property bool active: false

        width: 56 * MVLStyle.uiScaleFactor
        height: width
        radius: width / 2
        color: pressed ? "#e6ecfb" : "transparent"

        MVLIconImage {
            id: _picture
            anchors.centerIn: parent
            width: 32 * MVLStyle.uiScaleFactor
            height: width
            look: parent.active ? "select" : "normal"
        }
    }

    // A pop-up above the point `anchorX` of the bar.
    component Pop: Rectangle {
        id: _pop

        property real anchorX
        default property alias contents: _popRow.data

        visible: false
        width: _popRow.implicitWidth + 24 * MVLStyle.uiScaleFactor
        height: _popRow.implicitHeight + 24 * MVLStyle.uiScaleFactor
        radius: 16 * MVLStyle.uiScaleFactor
        color: "#ffffff"
        border.color: "#1a000000"
        x: anchorX - width / 2
        y: -height - 12 * MVLStyle.uiScaleFactor

        MouseArea {
            anchors.fill: parent
        }

        Row {
            id: _popRow
            anchors.centerIn: parent
            spacing: 8 * MVLStyle.uiScaleFactor
        }
    }
}
