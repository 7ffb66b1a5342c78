import QtQuick
import Mirvale

// The picture of one page: a still texture of the page view's content layer (in export form, of
// the whole page view), drawn over the page's background image. It never renders the page a
// second way: it shows what the canvas's own view of that page draws.
//
// The texture is redrawn once after each change that can alter the picture (a new page or view,
// becoming visible, completion); pages holding an image, video or 3D item wait a moment first so
// that their pictures have loaded. Callers that need the result (exports) call scheduleUpdate()
// and wait for scheduledUpdateCompleted.
ShaderEffectSource {
    id: _snapshot

    property Item pageView: null
    property QtObject pageModel: pageView ? pageView.model : null
    property bool isToExport: false
    property bool fitReferenceZone: false
    // The canvas whose size the page is fitted for in export form.
    property Item canvas: Mirvale.canvas
    // How long a page with media waits before its picture is taken.
    property int mediaDelay: 500

    readonly property size viewport: pageModel && pageModel.scene ? pageModel.scene.viewport
                                                                 : Qt.size(0, 0)
    // How many times the picture was taken (tests and benchmarks wait on it).
    property int refreshCount: 0
    // Whether this view is counted among the shown ones (Mirvale.shownSnapshotViews).
    property bool _counted: false

    live: false
    clip: true
    hideSource: false
    smooth: true
    textureSize: Qt.size(Math.max(1, Math.ceil(width * 2)), Math.max(1, Math.ceil(height * 2)))
    sourceItem: pageView ? (isToExport ? pageView : pageView.contentLayer) : null
    sourceRect: pictureRect()

    // The part of the source shown: the content, never magnified beyond 100 %, centred in the
    // view with the view's aspect.
    function pictureRect() {
        if (!pageModel || !pageView || width <= 0 || height <= 0
                || viewport.width <= 0 || viewport.height <= 0)
            return Qt.rect(0, 0, 0, 0)
        let r
        if (isToExport) {
            r = exportArea()
        } else {
            const content = pageModel.contentRect
            r = Qt.rect(content.x, content.y, content.width, content.height)
            if (!(r.width >= viewport.width && r.height >= viewport.height)) {
                // Small content is shown at most at 100 %: the default view, widened to keep any
                // content that reaches beyond it in one direction.
                r = unite(Qt.rect(0, 0, viewport.width, viewport.height), r)
            }
        }
        let s = Math.min(width / r.width, height / r.height)
        if (fitReferenceZone && pageModel.scale > 0)
            s *= pageModel.scale
        if (!(s > 0) || !isFinite(s))
            return Qt.rect(0, 0, 0, 0)
        const w = width / s
        const h = height / s
        return Qt.rect(r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h)
    }

    // In export form the source is the page view: the viewport's place in it (letterboxed).
    function exportArea() {
        const fit = Math.min(pageView.width / viewport.width, pageView.height / viewport.height)
        if (!(fit > 0))
            return Qt.rect(0, 0, viewport.width, viewport.height)
        const w = viewport.width * fit
        const h = viewport.height * fit
        return Qt.rect((pageView.width - w) / 2, (pageView.height - h) / 2, w, h)
    }

    function unite(a, b) {
        if (!(b.width > 0 && b.height > 0))
            return a
        const x = Math.min(a.x, b.x)
        const y = Math.min(a.y, b.y)
        return Qt.rect(x, y, Math.max(a.x + a.width, b.x + b.width) - x,
                       Math.max(a.y + a.height, b.y + b.height) - y)
    }

    // Whether the page holds an item whose picture arrives late (image, video, 3D model).
    function hasLateItems() {
        if (!pageModel || !pageModel.items)
            return false
        const items = pageModel.items.model
        for (let i = 0; i < items.length; ++i) {
            const t = items[i].type
            if (t === 8 || t === 9 || t === 17)  // video, image, 3D
                return true
        }
        return false
    }

    // Takes the picture once, soon: bursts of changes end in one refresh.
    function refresh() {
        if (!visible || !sourceItem)
            return
        if (isToExport && !fitReferenceZone && pageModel && canvas) {
            // The page as the canvas shows it at rest: the viewport at the origin, widened (and
            // so zoomed out) only where content reaches beyond it. Centring the content instead
            // would move every item of a page whose content is off-centre.
            const view = Qt.rect(0, 0, viewport.width, viewport.height)
            pageModel.fitToViewport(Qt.size(canvas.width, canvas.height), view, unite(view, pageModel.contentRect))
        }
        _refresh.interval = hasLateItems() ? mediaDelay : 0
        _refresh.waits = 0
        _refresh.restart()
    }

    // Whether a picture under `item` is still being read (images load in the background; a
    // slow disk or a large file can take longer than the media delay).
    function isStillLoading(item, depth) {
        if (!item || depth > 12)
            return false
        if (item.progress !== undefined && item.status === Image.Loading)
            return true
        // An item view that reads its picture itself (a download, a crop) says so.
        if (item.isLoading === true)
            return true
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            if (isStillLoading(children[i], depth + 1))
                return true
        }
        return false
    }

    Timer {
        id: _refresh

        // Pictures still loading are waited for this many more times before the shot is taken
        // anyway, so a picture that never loads cannot hold the refresh back for ever.
        property int waits: 0

        repeat: false
        onTriggered: {
            if (!_snapshot.sourceItem)
                return
            if (interval > 0 && waits < 20 && _snapshot.isStillLoading(_snapshot.sourceItem, 0)) {
                ++waits
                interval = 250
                restart()
                return
            }
            waits = 0
            ++_snapshot.refreshCount
            _snapshot.scheduleUpdate()
        }
    }

    // The page's background image, placed as on the page: centred in the viewport, at most the
    // viewport's size. The export form's page view paints it itself.
    Image {
        id: _background
        readonly property rect area: {
            const src = _snapshot.sourceRect
            if (!(src.width > 0) || status !== Image.Ready)
                return Qt.rect(0, 0, 0, 0)
            const vw = _snapshot.viewport.width
            const vh = _snapshot.viewport.height
            const k = Math.min(1, vw / implicitWidth, vh / implicitHeight)
            const w = implicitWidth * k
            const h = implicitHeight * k
            const m = _snapshot.width / src.width
            return Qt.rect(((vw - w) / 2 - src.x) * m, ((vh - h) / 2 - src.y) * m, w * m, h * m)
        }
        z: -1
        visible: !_snapshot.isToExport && status === Image.Ready
        asynchronous: true
        fillMode: Image.Stretch
        x: area.x
        y: area.y
        width: area.width
        height: area.height
        source: _snapshot.pageView && _snapshot.pageModel && !_snapshot.isToExport
                && _snapshot.pageModel.backgroundImage.toString() !== ""
                ? _snapshot.pageView.trustedBackgroundImage() : ""
    }

    // The textures the view redraws once are not updated by later edits; everything that can
    // change which picture is due asks again.
    onPageViewChanged: refresh()
    onPageModelChanged: refresh()
    onSourceRectChanged: refresh()
    onWidthChanged: refresh()
    onHeightChanged: refresh()
    onVisibleChanged: {
        _countShown(visible)
        refresh()
    }
    Component.onCompleted: {
        _countShown(visible)
        refresh()
    }
    Component.onDestruction: _countShown(false)

    // The page views hide what no picture should show (link badges, clone marks) while any
    // snapshot view shows: several can show at once (page strip, page picker), so the flag
    // follows their count rather than the last one that changed.
    function _countShown(shown) {
        if (shown === _counted)
            return
        _counted = shown
        Mirvale.shownSnapshotViews = Math.max(0, Mirvale.shownSnapshotViews + (shown ? 1 : -1))
        Mirvale.isOnSnapshotView = Mirvale.shownSnapshotViews > 0
    }
}
