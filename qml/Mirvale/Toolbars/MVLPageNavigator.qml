import QtQuick
import Mirvale
import Mirvale.Controls

// The current page in small: the page's bounding area (grown to take in the visible part when
// that reaches beyond it) with the visible part outlined. Dragging the outline pans the canvas;
// a tap without any movement centres the view on the tapped point.
//
// While busy (a drag here, or the canvas's wheel zoom) the miniature keeps the area it showed
// when the gesture began, so the picture under the finger does not slide away.
Rectangle {
    id: _navigator

    property Item canvas: Mirvale.canvas
    readonly property QtObject pageModel: canvas ? canvas.pageModel : null
    readonly property Item pageView: canvas ? canvas.pageView : null
    readonly property size canvasSize: canvas ? Qt.size(canvas.width, canvas.height) : Qt.size(0, 0)
    readonly property size viewport: pageModel && pageModel.scene ? pageModel.scene.viewport
                                                                 : Qt.size(1920, 1080)
    readonly property rect canvasBoundingRect: pageModel ? pageModel.boundingRect : Qt.rect(0, 0, 0, 0)
    readonly property rect canvasVisibleRect: pageModel && canvasSize.width > 0 && canvasSize.height > 0
                                              ? pageModel.mapVisibleRect(canvasSize, pageModel.visibleRect)
                                              : Qt.rect(0, 0, 0, 0)
    property bool isBusy: false
    // Smaller shifts (in miniature units) are ignored.
    property real tolerance: 2
    // The scene's viewport fitted into the parent, centred.
    readonly property rect thumbRect: {
        const pw = parent ? parent.width : 0
        const ph = parent ? parent.height : 0
        if (!(viewport.width > 0 && viewport.height > 0))
            return Qt.rect(0, 0, pw, ph)
        const k = Math.min(pw / viewport.width, ph / viewport.height)
        const w = viewport.width * k
        const h = viewport.height * k
        return Qt.rect((pw - w) / 2, (ph - h) / 2, w, h)
    }
    // The visible rectangle the picture is laid out for: the live one, or while busy the one
    // remembered when the gesture began.
    readonly property rect layoutVisibleRect: isBusy && _held.width > 0 ? _held : canvasVisibleRect
    // The page area the miniature shows (page units).
    readonly property rect sourceRect: sourceRectFor(layoutVisibleRect, canvasBoundingRect)
    // The visible rectangle in miniature units.
    readonly property rect outlineRect: toMiniature(canvasVisibleRect)
    readonly property alias touchArea: _touch
    readonly property alias picture: _picture

    property rect _held
    property point _last
    property point _previous
    property point _pressPoint
    property real _moved: 0

    signal previewMoved()

    x: thumbRect.x
    y: thumbRect.y
    width: thumbRect.width
    height: thumbRect.height
    color: pageModel ? pageModel.backgroundColor : "white"
    border.width: 1
    border.color: MVLStyle.lightGrayColor
    clip: true

    onIsBusyChanged: _held = isBusy ? canvasVisibleRect : Qt.rect(0, 0, 0, 0)

    function contains(outer, inner) {
        return inner.x >= outer.x && inner.y >= outer.y
                && inner.x + inner.width <= outer.x + outer.width
                && inner.y + inner.height <= outer.y + outer.height
    }

    function scaledAbout(r, k) {
        const cx = r.x + r.width / 2
        const cy = r.y + r.height / 2
        return Qt.rect(cx - r.width * k / 2, cy - r.height * k / 2, r.width * k, r.height * k)
    }

    // b when it holds v; otherwise b grown about its centre until it reaches v on every side.
    function sourceRectFor(v, b) {
        if (!(b.width > 0 && b.height > 0))
            return v.width > 0 ? v : Qt.rect(0, 0, viewport.width, viewport.height)
        if (!(v.width > 0 && v.height > 0) || contains(b, v))
            return b
        const left = Math.max(0, b.x - v.x)
        const top = Math.max(0, b.y - v.y)
        const right = Math.max(0, v.x + v.width - b.x - b.width)
        const bottom = Math.max(0, v.y + v.height - b.y - b.height)
        const w = b.width + 2 * Math.max(left, right)
        const h = b.height + 2 * Math.max(top, bottom)
        return scaledAbout(b, Math.max(w / b.width, h / b.height))
    }

    function toMiniature(r) {
        const s = sourceRect
        if (!(s.width > 0 && s.height > 0))
            return Qt.rect(0, 0, 0, 0)
        const kx = width / s.width
        const ky = height / s.height
        return Qt.rect((r.x - s.x) * kx, (r.y - s.y) * ky, r.width * kx, r.height * ky)
    }

    function toPage(x, y) {
        const s = sourceRect
        return Qt.point(s.x + x * s.width / Math.max(width, 1e-9),
                        s.y + y * s.height / Math.max(height, 1e-9))
    }

    // The bounding rectangle grows about its centre to the visible rectangle's size when it is
    // not larger in both directions, so the visible part has room to move.
    function growBoundingRect() {
        const b = canvasBoundingRect
        const v = canvasVisibleRect
        if (!pageModel || !(b.width > 0 && b.height > 0) || !(v.width > 0 && v.height > 0))
            return
        if (b.width > v.width && b.height > v.height)
            return
        const k = Math.max(v.width / b.width, v.height / b.height)
        if (k > 1)
            pageModel.boundingRect = scaledAbout(b, k)
    }

    // Shows r (page units) on the canvas, kept inside the bounding rectangle.
    function showRect(r) {
        if (!pageModel)
            return
        const b = pageModel.boundingRect
        let x = r.x
        let y = r.y
        if (r.width <= b.width)
            x = Math.min(Math.max(x, b.x), b.x + b.width - r.width)
        else
            x = b.x + (b.width - r.width) / 2
        if (r.height <= b.height)
            y = Math.min(Math.max(y, b.y), b.y + b.height - r.height)
        else
            y = b.y + (b.height - r.height) / 2
        pageModel.visibleRect = pageModel.bestVisibleRect(canvasSize, Qt.rect(x, y, r.width, r.height))
    }

    // Moves the visible part by (dx, dy) miniature units.
    function shiftBy(dx, dy) {
        growBoundingRect()
        const s = sourceRect
        const v = canvasVisibleRect
        showRect(Qt.rect(v.x + dx * s.width / width, v.y + dy * s.height / height, v.width, v.height))
    }

    // Centres the visible part on a page point.
    function centreOn(p) {
        growBoundingRect()
        const v = canvasVisibleRect
        showRect(Qt.rect(p.x - v.width / 2, p.y - v.height / 2, v.width, v.height))
    }

    // The page view's content as a still picture, retaken when the page or the part shown
    // changes and after each edit (at most a few times a second). A live texture would redraw the
    // page's content on every frame of a pan, which only moves the outline.
    ShaderEffectSource {
        id: _picture
        anchors.fill: parent
        sourceItem: _navigator.pageView ? _navigator.pageView.contentLayer : null
        sourceRect: _navigator.sourceRect
        live: false
        hideSource: false
        smooth: true
        textureSize: Qt.size(Math.max(1, Math.ceil(_navigator.width * 2)),
                             Math.max(1, Math.ceil(_navigator.height * 2)))
        // How many times the picture was retaken (tests wait on it).
        property int refreshCount: 0

        onSourceItemChanged: _navigator.refreshPicture()
        onSourceRectChanged: _navigator.refreshPicture()
        onTextureSizeChanged: _navigator.refreshPicture()

        // The page's background image, placed as on the page.
        Image {
            readonly property rect area: {
                const s = _navigator.sourceRect
                if (!(s.width > 0) || status !== Image.Ready)
                    return Qt.rect(0, 0, 0, 0)
                const vw = _navigator.viewport.width
                const vh = _navigator.viewport.height
                const k = Math.min(1, vw / implicitWidth, vh / implicitHeight)
                const w = implicitWidth * k
                const h = implicitHeight * k
                const mx = _navigator.width / s.width
                const my = _navigator.height / s.height
                return Qt.rect(((vw - w) / 2 - s.x) * mx, ((vh - h) / 2 - s.y) * my, w * mx, h * my)
            }
            z: -1
            asynchronous: true
            x: area.x
            y: area.y
            width: area.width
            height: area.height
            visible: status === Image.Ready
            source: _navigator.pageView && _navigator.pageModel
                    && _navigator.pageModel.backgroundImage.toString() !== ""
                    ? _navigator.pageView.trustedBackgroundImage() : ""
        }
    }

    // Asks for a new picture: the first change is drawn at once, later ones within the same
    // moment are gathered into one retake when the moment ends.
    function refreshPicture() {
        if (!visible)
            return
        if (_pictureThrottle.running) {
            _pictureThrottle.pending = true
            return
        }
        _retakePicture()
        _pictureThrottle.start()
    }

    function _retakePicture() {
        ++_picture.refreshCount
        _picture.scheduleUpdate()
    }

    Timer {
        id: _pictureThrottle
        property bool pending: false
        interval: 150
        onTriggered: {
            if (!pending)
                return
            pending = false
            _navigator._retakePicture()
            restart()
        }
    }

    // Edits of the page reach the picture through the history; pictures that finish loading and
    // edits made outside it (a room's members) through a slow periodic retake.
    Connections {
        target: _navigator.pageModel && _navigator.pageModel.scene
                ? _navigator.pageModel.scene.commandStack : null
        function onChanged() { _navigator.refreshPicture() }
    }
    Connections {
        target: _navigator.pageModel
        function onItemsChanged() { _navigator.refreshPicture() }
        function onBackgroundsChanged() { _navigator.refreshPicture() }
    }
    Timer {
        interval: 1000
        repeat: true
        running: _navigator.visible && !_navigator.isBusy
        onTriggered: _navigator.refreshPicture()
    }
    onVisibleChanged: refreshPicture()

    // The visible part.
    Rectangle {
        objectName: "navigatorOutline"
        x: _navigator.outlineRect.x
        y: _navigator.outlineRect.y
        width: _navigator.outlineRect.width
        height: _navigator.outlineRect.height
        color: "#334a6ee4"
        border.width: 4
        border.color: MVLStyle.mainVisualColor
    }

    MouseArea {
        id: _touch
        anchors.fill: parent
        enabled: !!_navigator.canvas && _navigator.canvas.isNavigationEnabled !== false
                 && !!_navigator.pageModel

        onPressed: (mouse) => {
            _navigator.growBoundingRect()
            _navigator.isBusy = true
            _navigator._pressPoint = _navigator.toPage(mouse.x, mouse.y)
            _navigator._last = Qt.point(mouse.x, mouse.y)
            _navigator._previous = Qt.point(mouse.x, mouse.y)
            _navigator._moved = 0
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            _navigator._moved += Math.abs(mouse.x - _navigator._previous.x)
                                 + Math.abs(mouse.y - _navigator._previous.y)
            _navigator._previous = Qt.point(mouse.x, mouse.y)
            const dx = mouse.x - _navigator._last.x
            const dy = mouse.y - _navigator._last.y
            if (Math.abs(dx) < _navigator.tolerance && Math.abs(dy) < _navigator.tolerance)
                return
            _navigator.shiftBy(dx, dy)
            _navigator._last = Qt.point(mouse.x, mouse.y)
        }
        onReleased: {
            MVLDataCollection.fire(MVLDataCollection.C_PREVIEWCANVAS,
                                   MVLDataCollection.PREVIEWCANVAS_MOVE)
            if (_navigator._moved === 0)
                _navigator.centreOn(_navigator._pressPoint)
            _navigator.isBusy = false
            _navigator.previewMoved()
        }
        onCanceled: _navigator.isBusy = false
    }
}
