import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects

// The page navigator pop: the current page in miniature (MVLPageNavigator) over a row of view
// buttons: fit the content, reset the view (not for room members, whose view follows the room),
// and zoom out and in by quarter steps with the current zoom between them.
MVLAnimatedItem {
    id: _view

    property Item canvas: Mirvale.canvas
    // Where fitted content goes, in canvas coordinates (the editor sets it above its toolbar);
    // empty: the whole viewport.
    property rect preferredCanvasRect: Qt.rect(0, 0, 0, 0)
    property alias isBusy: _miniature.isBusy
    readonly property alias miniature: _miniature
    readonly property QtObject pageModel: canvas ? canvas.pageModel : null
    readonly property size canvasSize: canvas ? Qt.size(canvas.width, canvas.height) : Qt.size(0, 0)
    readonly property bool canNavigate: !!canvas && canvas.isNavigationEnabled !== false
    // The page scale in percent, rounded (100 without a page).
    readonly property int zoomPercent: pageModel ? Math.round(pageModel.scale * 100) : 100
    readonly property bool isRoomClient: !!Mirvale.cloud
                                         && (Mirvale.cloud.mode === 1 || Mirvale.cloud.mode === 2)
    readonly property real _s: MVLStyle.uiScaleFactor

    width: 480 * _s
    height: 352 * _s

    // The wheel zoom of the canvas holds the miniature's layout like a drag does.
    Connections {
        target: _view.canvas
        ignoreUnknownSignals: true
        function onMouseWheelActiveChanged() {
            _miniature.isBusy = _view.canvas.mouseWheelActive
        }
    }

    // The scale the zoom buttons ask for: quarter steps from the rounded percentage.
    function zoomOutScale() {
        return 0.25 * (Math.round(zoomPercent / 25) - 1)
    }

    function zoomInScale() {
        return zoomPercent < 25 ? 0.25 : 0.25 * (Math.round(zoomPercent / 25) + 1)
    }

    function zoomTo(scale) {
        if (!pageModel || !canNavigate)
            return
        pageModel.visibleRect = pageModel.bestVisibleRectForScale(canvasSize, scale)
    }

    function zoomOut() {
        zoomTo(zoomOutScale())
        MVLDataCollection.fire(MVLDataCollection.C_PREVIEWCANVAS,
                               MVLDataCollection.PREVIEWCANVAS_ZOOM, "zoom_out")
    }

    function zoomIn() {
        zoomTo(zoomInScale())
        MVLDataCollection.fire(MVLDataCollection.C_PREVIEWCANVAS,
                               MVLDataCollection.PREVIEWCANVAS_ZOOM, "zoom_in")
    }

    // Fits the page's content into the preferred rectangle (or the whole viewport).
    function fitToScreen() {
        if (!pageModel || !canNavigate || pageModel.isEmpty)
            return
        const r = preferredCanvasRect
        if (r.width > 0 && r.height > 0)
            pageModel.fitToViewport(canvasSize, canvas.mapToViewport(r.x, r.y, r.width, r.height))
        else
            pageModel.fitToViewport(canvasSize)
        MVLDataCollection.fire(MVLDataCollection.C_PREVIEWCANVAS,
                               MVLDataCollection.PREVIEWCANVAS_FITTOSCREEN)
    }

    // Back to the page's default view.
    function resetView() {
        if (!pageModel || !canNavigate || isRoomClient)
            return
        pageModel.resetVisibleRect()
        MVLDataCollection.fire(MVLDataCollection.C_PREVIEWCANVAS,
                               MVLDataCollection.PREVIEWCANVAS_RESET)
    }

    // A button of the row, labelled with its text or, with a picture name, with that picture.
    component NavButton: MVLButton {
        id: _navButton
        property alias text: _label.text
        property string pictureName
        width: Math.max(56 * MVLStyle.uiScaleFactor, _label.implicitWidth + 24 * MVLStyle.uiScaleFactor)
        height: 48 * MVLStyle.uiScaleFactor
        radius: 8 * MVLStyle.uiScaleFactor
        color: !enabled ? "#f3f3f3" : pressed ? MVLStyle.buttonPressedColor : "#eef1fb"
        opacity: enabled ? 1 : 0.5
        Text {
            id: _label
            anchors.centerIn: parent
            visible: _navButton.pictureName === ""
            font.pixelSize: 16 * MVLStyle.uiScaleFactor
            color: MVLStyle.dialogTextColor
        }
        // Grey like the labels, on the light face and on the pressed orange.
        MVLIconImage {
            anchors.centerIn: parent
            width: 28 * MVLStyle.uiScaleFactor
            height: width
            visible: _navButton.pictureName !== ""
            pictureName: _navButton.pictureName
        }
    }

    Rectangle {
        id: _panel
        anchors.fill: parent
        radius: 16 * _view._s
        color: "white"
    }
    DropShadow {
        anchors.fill: _panel
        source: _panel
        z: -1
        radius: 12
        verticalOffset: 2
        color: "#33000000"
    }

    // The miniature's frame: the page's viewport is fitted into it.
    Item {
        id: _frame
        x: 16 * _view._s
        y: 16 * _view._s
        width: parent.width - 32 * _view._s
        height: parent.height - 100 * _view._s

        MVLPageNavigator {
            id: _miniature
            canvas: _view.canvas
        }
    }

    Row {
        id: _buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18 * _view._s
        spacing: 12 * _view._s

        NavButton {
            objectName: "fitButton"
            text: qsTr("Fit to screen")
            tipText: text
            enabled: _view.canNavigate && !!_view.pageModel && !_view.pageModel.isEmpty
            onClicked: _view.fitToScreen()
        }
        NavButton {
            objectName: "resetButton"
            text: qsTr("Reset")
            tipText: text
            visible: !_view.isRoomClient
            enabled: _view.canNavigate && !!_view.pageModel
            onClicked: _view.resetView()
        }
        NavButton {
            objectName: "zoomOutButton"
            pictureName: "button/control/zoom_out"
            tipText: qsTr("Zoom out")
            enabled: _view.canNavigate && !!_view.pageModel
            onClicked: _view.zoomOut()
        }
        Text {
            objectName: "zoomText"
            width: 72 * _view._s
            height: 48 * _view._s
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 18 * _view._s
            color: MVLStyle.dialogTextColor
            text: _view.zoomPercent + "%"
        }
        NavButton {
            objectName: "zoomInButton"
            pictureName: "button/control/zoom_in"
            tipText: qsTr("Zoom in")
            enabled: _view.canNavigate && !!_view.pageModel
            onClicked: _view.zoomIn()
        }
    }
}
