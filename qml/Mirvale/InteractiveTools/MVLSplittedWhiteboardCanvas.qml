import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// One pane of the split whiteboard: a canvas on a scene of its own, drawn with round black lines
// of the first width, without pan or zoom. Its pointer grabs are not exclusive, so that several
// pens and fingers draw at once, on this pane and on the others.
Item {
    id: _pane

    // Adds the question page's controls.
    property bool isQuizMode: false
    readonly property alias canvas: _canvas
    readonly property alias toolbar: _toolbar
    readonly property var sceneModel: _loader.scene
    readonly property bool hasItems: _canvas.pageModel !== null && _canvas.pageModel.items.count > 0
    property color backgroundColor: MVLStyle.defaultBgColor

    // The pane's items changed (drawn, erased, cleared).
    signal itemsChanged()
    // Someone drew or touched the pane: pop-ups close.
    signal userInteraction()
    signal closeAllPopsRequested()

    clip: true

    // The pane's picture without its toolbar, as `callback(image)`; a null image when it fails.
    function grabImage(callback) {
        _toolbar.closePops()
        _toolbar.visible = false
        const started = _canvas.grabToImage(function(result) {
            _toolbar.visible = true
            callback(result ? result.image : null)
        })
        if (!started) {
            _toolbar.visible = true
            callback(null)
        }
    }

    function setBackgroundColor(color) {
        backgroundColor = color
        _canvas.updateBackgroundColor(color)
    }

    // The background pop's way to colour a pane: the pane keeps the colour for its new pages
    // and the question page.
    function updateBackgroundColor(color) {
        setBackgroundColor(color)
    }

    // Every item of the pane, locked ones included.
    function deleteEverything() {
        _canvas.deleteAllItems(true)
    }

    MVLCommandStack {
        id: _commands
    }

    // Strokes drawn, erased or split, and clearing, all change the number of items.
    Connections {
        target: _canvas.pageModel ? _canvas.pageModel.items : null
        function onCountChanged() {
            _pane.itemsChanged()
        }
    }

    MVLSceneLoader {
        id: _loader

        module: Mirvale.module
        commandStack: _commands
        viewport: Qt.size(Math.max(1, _pane.width), Math.max(1, _pane.height))
        canvasSize: viewport
        onNewCompleted: (scene) => scene.insertPage(0, { backgroundColor: _pane.backgroundColor })
    }

    Component.onCompleted: _loader.reset()

    MVLCanvas {
        id: _canvas

        anchors.fill: parent
        module: Mirvale.module
        sceneModel: _loader.scene
        mode: MVLCanvasView.ModePolyline
        defaultBackgroundColor: _pane.backgroundColor
        lineColor: "#000000"
        lineWidth: MVLStyle.widthArray[0]
        lineCap: MVLShapeModel.LineCapRound
        lineJoin: MVLShapeModel.LineJoinRound
        isNavigationEnabled: false
        nonExclusivePointerGrabMode: true
        onUserInteraction: _pane.userInteraction()
    }

    MVLSplittedWhiteboardToolbar {
        id: _toolbar

        canvas: _canvas
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * MVLStyle.uiScaleFactor
        onCloseAllPopsRequested: _pane.closeAllPopsRequested()
    }
}
