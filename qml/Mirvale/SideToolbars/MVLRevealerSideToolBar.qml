import QtQuick
import Mirvale

// The vertical side toolbar of a revealer cover: fill the visible canvas, bring to front and
// delete. It shows only while the revealer asks for it.
MVLSideToolBarBase {
    id: _bar

    property real margin: 4 * unit
    readonly property real buttonWidthOuter: 52 * unit
    readonly property var canvas: Mirvale.canvas
    // The visible canvas in page coordinates, recomputed as the item moves or resizes.
    property rect canvasVisibleRect: Qt.rect(0, 0, 0, 0)
    readonly property bool fullScreen: !!model && canvasVisibleRect.width > 0
                                       && model.contains(canvasVisibleRect)
    readonly property bool isRevealerBar: true

    vertical: true
    compactInPresentation: false
    preferredWidth: 64 * unit
    preferredHeight: 180 * unit
    pillRadius: 100 * unit
    showLock: false
    showDelete: false
    showMore: false

    // The revealer asks for its bar; the flag is reset when the bar moves to another item.
    readonly property bool isActivated: !!model && model.sideToolBarActivated === true
    property var _previousModel: null

    onModelChanged: {
        if (_previousModel && _previousModel !== model)
            _previousModel.sideToolBarActivated = false
        _previousModel = model
        refreshVisibleRect()
    }

    function refreshVisibleRect() {
        const page = canvas ? canvas.pageModel : null
        if (!model || !page || !canvas) {
            canvasVisibleRect = Qt.rect(0, 0, 0, 0)
            return
        }
        canvasVisibleRect = page.mapVisibleRect(Qt.size(canvas.width, canvas.height), page.visibleRect)
    }

    function fillScreen() {
        refreshVisibleRect()
        if (fullScreen)
            return
        const target = canvasVisibleRect
        tryEdit("FillScreen Revealer", function (item) {
            item.tryFitToRect(target)
            return true
        })
    }

    Connections {
        target: _bar.model
        ignoreUnknownSignals: true
        function onXChanged() { _bar.refreshVisibleRect() }
        function onYChanged() { _bar.refreshVisibleRect() }
        function onWidthChanged() { _bar.refreshVisibleRect() }
        function onHeightChanged() { _bar.refreshVisibleRect() }
    }
    Connections {
        target: _bar.canvas ? (_bar.canvas.pageModel ?? null) : null
        ignoreUnknownSignals: true
        function onVisibleRectChanged() { _bar.refreshVisibleRect() }
    }

    MVLSideToolButton {
        objectName: "fillScreenButton"
        source: "qrc:/image/button/" + (_bar.fullScreen ? "fullscreen_select" : "fullscreen_normal") + ".svg"
        tipText: qsTr("Fill screen")
        enabled: !_bar.fullScreen
        opacity: 1
        onClicked: _bar.fillScreen()
    }
    MVLSideToolButton {
        objectName: "forwardButton"
        iconName: "forward"
        tipText: qsTr("Bring to front")
        onClicked: {
            if (Mirvale.editor)
                Mirvale.editor.flipSelectedItemsForward()
        }
    }
    MVLSideToolButton {
        objectName: "closeButton"
        iconName: "close"
        onClicked: {
            if (Mirvale.editor)
                Mirvale.editor.deleteSelectedItems()
        }
    }
}
