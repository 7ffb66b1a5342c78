import QtQuick

// What the media pops share: they open for one player and its view, sit at a point given in the
// view's coordinates and follow the view as the page pans and zooms (scaled with it), and take
// every touch that lands on them so that nothing reaches the canvas below.
Item {
    id: _self

    property var mediaObject: null
    property Item currentView: null
    property point targetPos: Qt.point(0, 0)
    // The pop's size at a view scale of 1.
    property size baseSize: Qt.size(0, 0)
    readonly property bool isOpened: currentView !== null

    property real _scaleX: 1
    property real _scaleY: 1

    visible: isOpened
    width: baseSize.width * _scaleX
    height: baseSize.height * _scaleY

    function openFor(mediaObject, view, position) {
        _self.mediaObject = mediaObject
        _self.targetPos = position
        _self.currentView = view
        follow()
    }

    function close() {
        currentView = null
        mediaObject = null
    }

    // Places the pop so that its bottom centre sits on targetPos in the view, scaled as the view
    // is scaled on screen.
    function follow() {
        if (!currentView || !parent)
            return
        const origin = currentView.mapToItem(parent, 0, 0)
        const unitX = currentView.mapToItem(parent, 1, 0)
        const unitY = currentView.mapToItem(parent, 0, 1)
        _scaleX = Math.max(0.01, Math.hypot(unitX.x - origin.x, unitX.y - origin.y))
        _scaleY = Math.max(0.01, Math.hypot(unitY.x - origin.x, unitY.y - origin.y))
        const anchor = currentView.mapToItem(parent, targetPos.x, targetPos.y)
        x = anchor.x - width / 2
        y = anchor.y - height
    }

    onCurrentViewChanged: follow()

    Connections {
        target: _self.isOpened ? _self.Window.window : null
        function onAfterAnimating() { _self.follow() }
    }

    Connections {
        target: _self.currentView
        function onVisibleChanged() {
            if (!_self.currentView.visible)
                _self.close()
        }
    }

    // Swallows presses, wheel turns and touches on the pop.
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }
}
