import QtQuick
import QtQuick.Controls.Basic
import QtWebChannel
import QtWebEngine
import Mirvale
import Mirvale.Controls
import Mirvale.Models
import Mirvale.Views
import "MVLBrowserRules.js" as Rules

// The browser window over the board: a page, a bar below it (navigation, address field,
// annotation, screenshot, window buttons) and, once the pen is used, an annotation canvas over
// the page. The editor's loader holds it and gives it its geometry; the loader's functions
// (initialize, maxmize, minimize, resize) move and size it.
//
// Pages are strangers: the script that closes the on-screen keyboard and its web channel live in
// a world of their own, which the page's scripts cannot see, and the channel offers nothing but
// hideVirtualKeyboard. Downloads and the pages' requests for camera, microphone, location and
// notifications are refused.
Item {
    id: _webView

    // The home page; setting it loads it.
    property url url
    readonly property bool canGoBack: _engine.canGoBack
    readonly property bool canGoForward: _engine.canGoForward
    readonly property bool canGoHome: url.toString() !== ""
    readonly property bool canReload: true
    readonly property int loadProgress: _engine.loadProgress
    readonly property bool loading: _engine.loading
    readonly property string title: _engine.title
    property bool interactive: true
    // False while the last load is still in its started state.
    property bool loadingCompleted: false
    readonly property alias controlBar: _bar
    property bool showScrollbars: true

    property Item editor: Mirvale.editor
    // The editor's loader that places this window; null when the window stands alone.
    readonly property Item windowLoader: parent && typeof parent.maxmize === "function" ? parent : null
    // Where a search goes: the page takes the words under the key "q".
    property string searchPage: MVLContext.env("browser.search-page", "")
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real margin: 12 * unit
    // The page area, for screenshots and the annotation canvas.
    readonly property alias pageArea: _pageArea
    readonly property alias engineView: _engine
    // The annotation canvas; null until the pen is first used.
    readonly property var annotationCanvas: _annotation.item ? _annotation.item.canvas : null
    // The "Copy and Paste" menu.
    readonly property alias copyMenu: _copyMenu
    // True from "Copy and Paste" until the clipboard takes the copy, at most clipboardWait ms.
    readonly property alias isWaitingForClipboard: _clipboardWait.running
    property int clipboardWait: 2000
    // The file of the last screenshot.
    property url lastScreenshot
    // How long a screenshot waits at most for the page to report its first paint (ms); a page
    // that never does (a blank one) is pictured when the wait is over.
    property int paintWait: 2000
    // How long a screenshot waits at most, from the page's first paint on, for the page to show
    // more than the view's background in the window (ms); a page that is nothing but that
    // background is pictured when the wait is over.
    property int showWait: 3000

    signal loadRequestChanged(var loadRequest)
    // A screenshot was inserted into the board (`model` the picture's item).
    signal screenshotInserted(var model)

    visible: false
    clip: false

    onUrlChanged: {
        if (_completed)
            goHome()
    }

    function open() {
        _bar.mode = _bar.modes.navigatorMode
        visible = true
    }

    function close() {
        if (editor && typeof editor.activeFocusSelectBtn === "function")
            editor.activeFocusSelectBtn()
        _clipboardWait.stop()
        // A hidden page cannot be pictured: screenshots still waiting are dropped.
        _pendingPictures = []
        _paintCheck.stop()
        goHome()
        visible = false
    }

    function goBack() {
        _engine.goBack()
    }

    function goForward() {
        _engine.goForward()
    }

    function reload() {
        _engine.reload()
    }

    function goHome() {
        if (canGoHome)
            _engine.url = url
    }

    function stop() {
        _engine.stop()
    }

    function loadHtml(html, baseUrl) {
        _engine.loadHtml(html, baseUrl)
    }

    // Runs `script` in the page's own world; `callback(result)` when given.
    function runJavaScript(script, callback) {
        if (typeof callback === "function")
            _engine.runJavaScript(script, callback)
        else
            _engine.runJavaScript(script)
    }

    // Loads `text` when it reads as an address, else searches for it.
    function goTo(text) {
        const words = String(text).trim()
        _bar.mode = _bar.modes.navigatorMode
        if (words === "")
            return
        const address = Rules.addressFor(words, MVLContext.urlValid(words), searchPage)
        if (address === "") {
            console.warn("[FAIL] no search page is configured: cannot search for", words)
            return
        }
        _engine.url = address
    }

    // Puts a picture of the page on the board, next to the window where it is now. The picture
    // is taken once the page shows in this window (see _takeDuePictures).
    function capture() {
        if (!editor || _pageArea.width <= 0 || _pageArea.height <= 0)
            return false
        _pendingPictures.push({ place: _screenshotPlan(), file: _screenshotFile(),
                                until: Date.now() + paintWait })
        _paintCheck.start()
        _askWhetherPainted()
        return true
    }

    // Shows the annotation canvas over the page (made the first time).
    function draw() {
        if (!_annotation.active) {
            _annotation.active = true
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER, "pen")
        }
        _annotation.visible = true
        _bar.mode = _bar.modes.drawNoteMode
    }

    // Hides the annotation; its ink stays for the next time.
    function closeAnnotation() {
        _annotation.visible = false
        _bar.mode = _bar.modes.navigatorMode
    }

    // Called by the page's keyboard script when an input of the page loses focus: the keyboard
    // focus goes to the editor's select button (the on-screen keyboard closes), unless the
    // address field is being typed into.
    function hideVirtualKeyboard() {
        if (_bar.urlField.activeFocus)
            return
        if (editor && typeof editor.activeFocusSelectBtn === "function")
            editor.activeFocusSelectBtn()
    }

    // ---- screenshots ----

    // The counter makes two screenshots of one millisecond two files: each inserted picture
    // must keep showing its own page.
    property int _screenshotCount: 0

    function _screenshotFile() {
        _screenshotCount += 1
        const folder = String(MVLContext.tempFolder).replace(/\/$/, "")
        return folder + "/web_" + Date.now() + "_" + _screenshotCount + ".png"
    }

    // Screenshots asked for and not taken yet: { place, file, until (ms since the epoch),
    // painted (the page has reported its first paint since) }.
    property var _pendingPictures: []
    property bool _askingPage: false

    // The web contents reach this window as a texture that the scene graph takes from the
    // engine's compositor some frames after the page has loaded; a picture taken before holds
    // only the view's background. Two things must hold before the picture is taken. The page
    // tells that its first paint was presented: the question is asked in the browser's own
    // world, where the page's scripts cannot answer it. And the window must show more than the
    // background where the page is: the compositor may still hand over frames of the bare
    // background for a while (up to seconds on a busy machine with software rendering) after
    // the page reports its first paint, so the window is looked at again on every check until
    // the page's contents are there. A page that never paints is pictured when paintWait is
    // over, and one that is nothing but the background (a blank page) when showWait is.
    function _askWhetherPainted() {
        if (_askingPage || _pendingPictures.length === 0)
            return
        _askingPage = true
        _engine.runJavaScript("performance.getEntriesByType('paint').length > 0",
                              WebEngineScript.ApplicationWorld, painted => {
            _askingPage = false
            _takeDuePictures(painted === true)
        })
    }

    function _takeDuePictures(painted) {
        if (_pendingPictures.length === 0)
            return
        const now = Date.now()
        if (painted) {
            _pendingPictures.forEach(picture => {
                if (!picture.painted)
                    picture.until = Math.max(picture.until, now + showWait)
                picture.painted = true
            })
        }
        const late = picture => now >= picture.until
        // Looking at the window costs a grab of it: only when a picture could be taken now.
        const shown = painted && _pendingPictures.some(picture => !late(picture))
                      && !MVLItemPicture.showsOnly(_engine, _engine.backgroundColor)
        const due = _pendingPictures.filter(picture => shown || late(picture))
        if (due.length === 0)
            return
        _pendingPictures = _pendingPictures.filter(picture => !due.includes(picture))
        if (_pendingPictures.length === 0)
            _paintCheck.stop()
        due.forEach(picture => _takePicture(picture.file, picture.place))
    }

    Timer {
        id: _paintCheck

        interval: 50
        repeat: true
        onTriggered: {
            // A page that does not answer (busy or gone) still gets its picture in time.
            _webView._takeDuePictures(false)
            _webView._askWhetherPainted()
        }
    }

    // The page as the window shows it: the engine's own grab may lack the web contents (see
    // MVLItemPicture) and serves only for a part of the page outside the window.
    function _takePicture(file, place) {
        const started = _engine.grabToImage(function(result) {
            if (!MVLItemPicture.save(_engine, result.image, file)) {
                console.warn("[FAIL] cannot write the page's picture to", file)
                return
            }
            lastScreenshot = file
            const model = editor.insertImage(file, place)
            editor.mode = MVLStyle.selectMode
            editor.closeAllPop()
            screenshotInserted(model)
        })
        if (!started)
            console.warn("[FAIL] cannot take a picture of the page")
    }

    // The picture's rectangle on the page: beside the window when it is not maximised, the
    // editor's own place otherwise.
    function _screenshotPlan() {
        const canvas = editor.canvas
        const layer = canvas ? canvas.pageContentLayer() : null
        const page = canvas ? canvas.pageModel : null
        if (!layer || !page || (windowLoader && windowLoader.isMaximized))
            return {}
        const w = _pageArea.width, h = _pageArea.height
        const onPage = layer.mapFromItem(_pageArea, 0, 0, w, h)
        const at = (x, y) => layer.mapFromItem(_pageArea, x, y)
        const corners = { topLeft: at(0, 0), topRight: at(w, 0), bottomLeft: at(0, h),
                          bottomRight: at(w, h) }
        const place = Rules.screenshotPlace(corners, Qt.size(onPage.width, onPage.height),
                                            page.visibleRect)
        return { x: place.x, y: place.y, width: onPage.width, height: onPage.height }
    }

    // ---- "Copy and Paste" ----

    function _copyAndPaste(request) {
        if (request.isImage) {
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER, "copypic")
            _engine.triggerWebAction(MVLWebEngineView.CopyImageToClipboard)
        } else {
            _engine.triggerWebAction(MVLWebEngineView.Copy)
        }
        // A copy that never reaches the clipboard must not let a later, unrelated copy (in
        // another program) land on the board: the wait ends after clipboardWait ms.
        _clipboardWait.restart()
    }

    Timer {
        id: _clipboardWait
        interval: _webView.clipboardWait
    }

    Connections {
        target: MVLContext
        enabled: _clipboardWait.running

        function onClipboardChanged() {
            if (!MVLContext.hasClipboardContent())
                return
            _clipboardWait.stop()
            if (_webView.editor)
                _webView.editor.pasteFromClipboard()
        }
    }

    // ---- the page's keyboard script, in a world of its own ----

    QtObject {
        id: _keyboardBridge

        WebChannel.id: "mirvaleKeyboard"

        function hideVirtualKeyboard() {
            _webView.hideVirtualKeyboard()
        }
    }

    WebChannel {
        id: _channel
        registeredObjects: [_keyboardBridge]
    }

    function _injectScripts() {
        const channel = WebEngine.script()
        channel.name = "mirvaleWebChannel"
        channel.sourceUrl = "qrc:/qtwebchannel/qwebchannel.js"
        channel.injectionPoint = WebEngineScript.DocumentReady
        channel.worldId = WebEngineScript.ApplicationWorld
        const keyboard = WebEngine.script()
        keyboard.name = "mirvaleKeyboard"
        keyboard.sourceCode = `
            new QWebChannel(qt.webChannelTransport, function(channel) {
                var keyboard = channel.objects.mirvaleKeyboard;
                document.addEventListener('focusout', function(event) {
                    var name = event.target && event.target.tagName;
                    if (name === 'INPUT' || name === 'TEXTAREA')
                        keyboard.hideVirtualKeyboard();
                }, true);
            });`
        keyboard.injectionPoint = WebEngineScript.DocumentReady
        keyboard.worldId = WebEngineScript.ApplicationWorld
        _engine.userScripts.insert(channel)
        _engine.userScripts.insert(keyboard)
    }

    property bool _completed: false

    Component.onCompleted: {
        _injectScripts()
        _completed = true
        goHome()
    }

    // ---- the window ----

    Rectangle {
        id: _face

        anchors.fill: parent
        radius: 16 * _webView.unit
        color: "#ffffff"
        border.color: "#1a000000"
    }

    // The window is dragged by any part that the page and the bar leave; the wheel goes no
    // further than the window.
    MouseArea {
        objectName: "browserDragArea"
        anchors.fill: parent

        property point lastGlobal

        onPressed: mouse => { lastGlobal = mapToGlobal(mouse.x, mouse.y) }
        onPositionChanged: mouse => {
            const global = mapToGlobal(mouse.x, mouse.y)
            const loader = _webView.windowLoader
            if (loader)
                loader.moveBy(global.x - lastGlobal.x, global.y - lastGlobal.y)
            lastGlobal = global
        }
        onWheel: wheel => { wheel.accepted = true }
    }

    Item {
        id: _pageArea

        objectName: "browserPageArea"
        anchors.fill: parent
        anchors.margins: _webView.margin
        anchors.bottomMargin: _bar.height + _webView.margin
        clip: true

        MVLWebEngineView {
            id: _engine

            objectName: "browserEngineView"
            anchors.fill: parent
            enabled: _webView.interactive
            webChannel: _channel
            webChannelWorld: WebEngineScript.ApplicationWorld
            settings.playbackRequiresUserGesture: false
            settings.showScrollBars: _webView.showScrollbars
            settings.javascriptCanOpenWindows: true

            // New windows open here.
            onNewViewRequested: request => { _engine.url = request.requestedUrl }

            onLoadingChanged: loadRequest => {
                _bar.urlField.text = loadRequest.url.toString()
                _webView.loadingCompleted = loadRequest.status !== MVLWebEngineView.LoadStartedStatus
                _webView.loadRequestChanged(loadRequest)
            }

            onContextMenuRequested: request => {
                // Only pictures and selected text have a menu, and it is ours.
                request.accepted = true
                const isImage = request.mediaType === MVLWebEngineView.Image
                if (!isImage && request.selectedText === "")
                    return
                _copyMenu.request = { isImage: isImage }
                _copyMenu.popup(_engine, request.position.x, request.position.y)
            }

            onFeaturePermissionRequested: (securityOrigin, feature) => {
                console.info("[SKIP] a page's request for", feature, "is refused:", securityOrigin)
                _engine.grantFeaturePermission(securityOrigin, feature, false)
            }
        }

        Connections {
            target: _engine.profile

            function onDownloadRequested(download) {
                console.info("[SKIP] downloads are not accepted:", download.url)
                download.cancel()
            }
        }

        // In draw mode the page gets no pointer input: the annotation canvas takes it all.
        MouseArea {
            objectName: "browserDrawLayer"
            anchors.fill: parent
            enabled: _bar.mode === _bar.modes.drawNoteMode
            visible: enabled
            onWheel: wheel => { wheel.accepted = true }
        }

        Loader {
            id: _annotation

            anchors.fill: parent
            active: false
            visible: false
            sourceComponent: AnnotationPane {}
        }
    }

    MVLWebControlBar {
        id: _bar

        objectName: "browserControlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: _webView.margin
        webView: _webView
        canGoBack: _webView.canGoBack
        canGoForward: _webView.canGoForward
        loadProgress: _webView.loadProgress
        annotationCanvas: _webView.annotationCanvas

        onAboutToGoBack: _webView.goBack()
        onAboutToGoForward: _webView.goForward()
        onAboutToReload: _webView.reload()
        onAboutToGoHome: _webView.goHome()
        onAboutToGoTo: url => _webView.goTo(url)
        onAboutToCapture: {
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER,
                                   "screenshot")
            _webView.capture()
        }
        onAboutToDraw: _webView.draw()
        onAboutToCloseAnnotation: _webView.closeAnnotation()
        onAboutToMinimize: {
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER,
                                   "minimize")
            if (_webView.windowLoader)
                _webView.windowLoader.minimize()
        }
        onAboutToMaxmize: {
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.BUILT_IN_BROWSER,
                                   "fullscreen")
            if (_webView.windowLoader)
                _webView.windowLoader.maxmize()
        }
        onAboutToInitialize: {
            if (_webView.windowLoader)
                _webView.windowLoader.initialize()
        }
        onAboutToClose: {
            _webView.close()
            if (_webView.windowLoader)
                _webView.windowLoader.closeWindow()
        }
    }

    Menu {
        id: _copyMenu

        property var request: ({ isImage: false })

        objectName: "browserCopyMenu"

        MenuItem {
            objectName: "copyAndPasteItem"
            text: qsTr("Copy and Paste")
            onTriggered: _webView._copyAndPaste(_copyMenu.request)
        }
    }

    // The annotation over the page: a see-through canvas on a scene of its own, black lines as
    // wide on the screen as the board's, no pan or zoom.
    component AnnotationPane: Item {
        id: _pane

        readonly property alias canvas: _annotationCanvas

        clip: true

        MVLCommandStack {
            id: _annotationCommands
        }

        MVLSceneLoader {
            id: _annotationScene

            module: Mirvale.module
            commandStack: _annotationCommands
            viewport: Qt.size(Math.max(1, _pane.width), Math.max(1, _pane.height))
            canvasSize: viewport
            onNewCompleted: (scene) => scene.insertPage(0, { backgroundColor: "transparent" })
            Component.onCompleted: reset()
        }

        MVLCanvas {
            id: _annotationCanvas

            objectName: "browserAnnotationCanvas"
            anchors.fill: parent
            module: Mirvale.module
            sceneModel: _annotationScene.scene
            mode: MVLCanvasView.ModePolyline
            defaultBackgroundColor: "transparent"
            lineColor: "#000000"
            lineWidth: {
                const board = Mirvale.editor ? Mirvale.editor.canvas : null
                if (!board || board.width <= 0)
                    return MVLStyle.widthArray[0]
                return board.lineWidth * Screen.width / board.width
            }
            lineCap: MVLShapeModel.LineCapRound
            lineJoin: MVLShapeModel.LineJoinRound
            isNavigationEnabled: false
        }
    }
}
