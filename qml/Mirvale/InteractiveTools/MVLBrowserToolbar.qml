import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.Views

// The browser's annotation bar: Pen with four colours, or Eraser with its kinds and "Clear all".
// It works on the annotation canvas, or on the board while there is none.
Rectangle {
    id: _toolbar

    // The annotation canvas.
    property var canvas: null
    property color lastPen: "#000000"
    property int lastEraser: MVLCanvasView.ModeEraser
    readonly property var target: canvas ? canvas : (Mirvale.editor ? Mirvale.editor.canvas : null)
    readonly property bool isPen: !!target && target.mode === MVLCanvasView.ModePolyline
    readonly property var colors: ["#000000", "#fd2e3a", "#00d9ff", "#85d91e"]
    readonly property real unit: MVLStyle.uiScaleFactor

    width: (isPen ? 362 : 306) * unit
    height: 60 * unit
    radius: height / 2
    color: "#ffffff"
    border.color: "#1a000000"

    function choosePen() {
        if (!target)
            return
        if (target.mode !== MVLCanvasView.ModePolyline)
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER, "pen")
        target.mode = MVLCanvasView.ModePolyline
        target.lineColor = lastPen
    }

    function chooseEraser() {
        if (!target)
            return
        if (target.mode !== lastEraser)
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER, "eraser")
        target.mode = lastEraser
    }

    function chooseColor(color) {
        if (!target)
            return
        lastPen = color
        target.lineColor = color
    }

    function chooseEraserKind(mode) {
        lastEraser = mode
        if (target)
            target.mode = mode
    }

    function clearAll() {
        if (target)
            target.deleteAllItems()
    }

    MouseArea {
        anchors.fill: parent
    }

    Row {
        anchors.centerIn: parent
        spacing: 6 * _toolbar.unit

        KindButton {
            objectName: "browserToolbarPen"
            pictureName: "button/split/pen"
            active: _toolbar.isPen
            tipText: qsTr("Pen")
            onClicked: _toolbar.choosePen()
        }

        Repeater {
            model: _toolbar.isPen ? _toolbar.colors : []
            delegate: MVLButton {
                required property string modelData
                required property int index
                readonly property bool chosen: !!_toolbar.target
                                               && Qt.colorEqual(_toolbar.target.lineColor, modelData)

                objectName: "browserToolbarColor" + index
                width: 44 * _toolbar.unit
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

        Repeater {
            model: _toolbar.isPen ? [] : [
                { name: "browserToolbarFingerEraser", text: qsTr("Finger eraser"),
                  picture: "button/free_eraser", mode: MVLCanvasView.ModeEraser },
                { name: "browserToolbarStrikethroughEraser", text: qsTr("Strikethrough eraser"),
                  picture: "button/object_eraser", mode: MVLCanvasView.ModeDeathray },
                { name: "browserToolbarClearAll", text: qsTr("Clear all"),
                  picture: "button/eraser_all", mode: -1 }
            ]
            delegate: KindButton {
                required property var modelData

                objectName: modelData.name
                pictureName: modelData.picture
                tipText: modelData.text
                active: !!_toolbar.target && modelData.mode === _toolbar.target.mode
                onClicked: {
                    if (modelData.mode < 0)
                        _toolbar.clearAll()
                    else
                        _toolbar.chooseEraserKind(modelData.mode)
                }
            }
        }

        KindButton {
            objectName: "browserToolbarEraser"
            pictureName: "button/split/eraser"
            active: !_toolbar.isPen
            tipText: qsTr("Eraser")
            onClicked: _toolbar.chooseEraser()
        }
    }

    component KindButton: MVLButton {
        property alias pictureName: _picture.pictureName
        property bool active: false

        width: 48 * MVLStyle.uiScaleFactor
        height: width
        radius: width / 2
        color: active || pressed ? "#e6ecfb" : "transparent"

        MVLIconImage {
            id: _picture
            anchors.centerIn: parent
            width: 28 * MVLStyle.uiScaleFactor
            height: width
            look: parent.active ? "select" : "normal"
        }
    }
}
