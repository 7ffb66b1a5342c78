import QtQuick
import Mirvale
import Mirvale.Views

// The floating tool's eraser pop-up: the wiping (finger) eraser, the stroke-deleting eraser and
// "Clear all", which empties the drawing overlay.
Rectangle {
    id: _pop

    // The canvas mode erasing uses: ModeEraser or ModeDeathray.
    property int mode: MVLCanvasView.ModeEraser
    property int lastEraserMode: mode
    readonly property real _unit: MVLStyle.uiScaleFactor

    // "Clear all" was chosen.
    signal clearAllRequested()

    width: 3 * 72 * _unit + 2 * 12 * _unit + 2 * 16 * _unit
    height: 72 * _unit + 2 * 16 * _unit
    radius: 16 * _unit
    color: "white"
    border.color: "#e5e5e5"
    visible: false

    function open() {
        visible = true
    }

    function close() {
        visible = false
    }

    function chooseMode(eraserMode) {
        mode = eraserMode
        lastEraserMode = eraserMode
        MVLDataCollection.fire(MVLDataCollection.B_ERASER, MVLDataCollection.ERASER,
                               eraserMode === MVLCanvasView.ModeEraser ? "area" : "line")
    }

    function clearAll() {
        MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_ERASER_CLEARALL)
        clearAllRequested()
    }

    // Nothing passes to the canvas below.
    MouseArea {
        anchors.fill: parent
    }

    Row {
        anchors.centerIn: parent
        spacing: 12 * _pop._unit

        Repeater {
            model: [
                { name: "free_eraser", tip: qsTr("Finger eraser"), mode: MVLCanvasView.ModeEraser },
                { name: "object_eraser", tip: qsTr("Strikethrough eraser"), mode: MVLCanvasView.ModeDeathray },
                { name: "eraser_all", tip: qsTr("Clear all"), mode: -1 }
            ]

            Rectangle {
                required property var modelData
                readonly property bool isCurrent: modelData.mode === _pop.mode

                objectName: "floatingEraser_" + modelData.name
                width: 72 * _pop._unit
                height: width
                radius: width / 2
                color: isCurrent ? "#294a6ee4" : (_area.pressed ? "#14000000" : "transparent")

                Image {
                    anchors.centerIn: parent
                    width: parent.width * 0.667
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: "qrc:/image/button/" + parent.modelData.name
                            + (parent.isCurrent ? "_select" : "_normal") + ".svg"
                }
                MouseArea {
                    id: _area

                    anchors.fill: parent
                    onClicked: {
                        if (parent.modelData.mode < 0)
                            _pop.clearAll()
                        else
                            _pop.chooseMode(parent.modelData.mode)
                    }
                }
            }
        }
    }
}
