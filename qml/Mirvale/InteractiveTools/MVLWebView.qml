import QtQuick

// The built-in browser window while it is not part of the program: it loads nothing and never
// opens. Every navigation says so in the log; a script asked to run answers nothing.
Item {
    id: _webView

    // The home page.
    property url url
    readonly property bool canGoBack: false
    readonly property bool canGoForward: false
    readonly property bool canGoHome: url.toString() !== ""
    readonly property bool canReload: false
    readonly property int loadProgress: 0
    readonly property bool loading: false
    readonly property bool loadingCompleted: true
    readonly property string title: ""
    property bool interactive: true
    property bool showScrollbars: true
    readonly property Item controlBar: null

    signal loadRequestChanged(var loadRequest)

    visible: false

    function open() {
        skip("open")
    }

    function close() {
        visible = false
    }

    function goBack() {
        skip("goBack")
    }

    function goForward() {
        skip("goForward")
    }

    function reload() {
        skip("reload")
    }

    function goHome() {
        skip("goHome")
    }

    function stop() {
    }

    function loadHtml(html, baseUrl) {
        skip("loadHtml")
    }

    // callback(result) learns that nothing ran.
    function runJavaScript(script, callback) {
        skip("runJavaScript")
        if (typeof callback === "function")
            callback(undefined)
    }

    function goTo(text) {
        skip("goTo")
    }

    function capture() {
        skip("capture")
    }

    function draw() {
        skip("draw")
    }

    function skip(name) {
        console.info("[SKIP] MVLWebView." + name + ": not built yet")
        return false
    }
}
