import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mirvale
import Mirvale.Controls

// The root window: a splash while the workspace builds, then the full-screen whiteboard or the
// floating tool; projects handed to the program, the screen-colour picker, and the unloading of
// the interface when the application quits. Closing the window by the system's means does
// nothing: only Mirvale.quit() ends the program.
ApplicationWindow {
    id: _root

    // Set once the workspace reports that the screens are settled; a project asked for before
    // then waits in urlToRead (the last one asked for wins).
    property bool readyToRead: false
    property url urlToRead
    // What the two loaders show; a test puts a workspace of its own in the window (empty: the
    // program's workspace).
    property url workspaceSource
    readonly property Component _otherWorkspace: workspaceSource.toString() === ""
                                                  ? null : Qt.createComponent(workspaceSource)
    property url floatingSource: Qt.resolvedUrl("MVLFloatingWorkspace.qml")
    property bool showsSplash: true
    // The program's workspace is by far the largest part of the interface: with a splash it is
    // compiled and built only once the splash is on screen, so the splash is not held back by it.
    property bool _buildsWorkspace: !showsSplash
    // The window's visibility before its last change.
    property int _lastVisibility: Window.Hidden
    // A document named at start is read while the window is still being built and drawn, on
    // the same processors: it shows its first page, and the loader holds the other pages until
    // the splash has gone and the window has drawn its first frame after that.
    property bool _holdsLaterPages: false
    // Set by the splash's last step, which always comes.
    property bool _splashGone: false
    readonly property Component _programWorkspace: _buildsWorkspace && !_otherWorkspace
                                                   ? Qt.createComponent("MVLWorkspace.qml") : null

    // Full screen on the style's screen, also where no window manager applies the full-screen state.
    x: MVLStyle.screenGeometry.x
    y: MVLStyle.screenGeometry.y
    width: MVLStyle.screenGeometry.width
    height: MVLStyle.screenGeometry.height
    color: "white"
    font.family: "sans-serif"
    visible: false
    title: Qt.application.displayName

    // Called by the program for a project named on the command line or handed over by the system.
    function openProject(url) {
        const cloud = Mirvale.cloud
        // 1: becoming a client, 3: becoming the host (the cloud's modes).
        if (cloud && (cloud.mode === 1 || cloud.mode === 3)) {
            console.info("[SKIP] a room is being set up; not opening", url)
            return
        }
        if (!Mirvale.isLocalEditing) {
            Mirvale.isFloating = false
            _leaveRoomDialog.callback = function() { _root._saveAndLoad(url) }
            _leaveRoomDialog.open()
            return
        }
        if (readyToRead) {
            Mirvale.isFloating = false
            _saveAndLoad(url)
            return
        }
        urlToRead = url
    }

    // Called when the application is about to quit: the floating workspace goes first, then the
    // main one, so both are gone before the engine.
    function release() {
        _releaseLaterPages()
        _keyboard.active = false
        _floatingLoader.active = false
        _floatingLoader.source = ""
        _mainLoader.active = false
    }

    function _saveAndLoad(url) {
        const editor = Mirvale.editor
        if (!editor) {
            console.warn("[FAIL] no editor to open", url)
            return
        }
        editor.openSaveWarning(function() { editor.loadScene(url) }, false)
    }

    function _screensSettled() {
        readyToRead = true
        _loadKeptUrl()
    }

    function _loadKeptUrl() {
        if (!readyToRead || urlToRead.toString() === "" || !Mirvale.editor)
            return
        const url = urlToRead
        urlToRead = ""
        _holdLaterPagesWhileStarting()
        Mirvale.editor.loadScene(url)
    }

    // Only while the splash is up: its going lets the pages go.
    function _holdLaterPagesWhileStarting() {
        const loader = Mirvale.editor.sceneLoader
        if (!showsSplash || _splashGone || !loader)
            return
        loader.laterPagesHeld = true
        _holdsLaterPages = true
    }

    function _releaseLaterPages() {
        if (!_holdsLaterPages)
            return
        _holdsLaterPages = false
        _laterPagesFallback.stop()
        const editor = Mirvale.editor
        if (editor && editor.sceneLoader)
            editor.sceneLoader.laterPagesHeld = false
    }

    function _setFloating(floating) {
        if (floating) {
            // The window hides only once the floating tool is up: a program without a window
            // could not be reached again. Without the tool, floating means minimised.
            const floatingOpened = Mirvale.usingFloatingTool && _openFloating()
            MVLContext.exitFullScreen()
            if (floatingOpened)
                _root.hide()
            else
                _root.showMinimized()
            MVLContext.hideScientificCalculator()
        } else {
            MVLContext.enterFullScreen()
            if (_floatingLoader.active && _floatingLoader.item)
                _floatingLoader.item.close()
            _root.requestActivate()
            Qt.callLater(function() {
                if (_mainLoader.item)
                    _mainLoader.item.forceActiveFocus()
            })
            MVLContext.showScientificCalculator()
        }
    }

    // Opens the floating tool; false when it did not open (its open() said false).
    function _openFloating() {
        _floatingLoader.active = true
        if (_floatingLoader.item && _floatingLoader.item.open() !== false)
            return true
        _floatingLoader.active = false
        return false
    }

    // Binds the style's screen to the screen the user prefers and goes full screen there.
    function _followPreferredScreen() {
        const screens = Qt.application.screens
        for (let i = 0; i < screens.length; ++i) {
            const screen = screens[i]
            if (screen.name !== MVLContext.preferredScreen)
                continue
            MVLStyle.screenGeometry = Qt.binding(function() {
                return Qt.rect(screen.virtualX, screen.virtualY, screen.width, screen.height)
            })
            _root.screen = screen
            MVLContext.enterFullScreen()
            return
        }
    }

    onReadyToReadChanged: _loadKeptUrl()

    onClosing: (close) => {
        close.accepted = Mirvale.isReadyToQuit
    }

    // Floating mode ends when the window comes back from hidden or minimised (the task bar, the
    // window manager). On its way into floating mode the window leaves full screen for the normal
    // state before it hides or minimises, and the notices of these changes reach this handler
    // only later, queued: so the window's state now counts, not the one the notice carries, and a
    // window that was never away does not end the mode it is entering.
    onVisibilityChanged: {
        const now = _root.visibility
        const wasAway = _lastVisibility === Window.Hidden || _lastVisibility === Window.Minimized
        _lastVisibility = now
        if (wasAway && now !== Window.Hidden && now !== Window.Minimized)
            Mirvale.isFloating = false
    }

    on_BuildsWorkspaceChanged: {
        if (_buildsWorkspace)
            _keyboardAfterWorkspace.start()
    }

    Component.onCompleted: {
        MVLBusyView.message = ""
        MVLDataCollection.fire(MVLDataCollection.A_START, MVLDataCollection.START)
        if (_buildsWorkspace)
            _keyboardAfterWorkspace.start()
    }

    // The window's first frame once the splash has gone lets the held pages go.
    Connections {
        target: _root
        enabled: _root._holdsLaterPages && _root._splashGone

        function onFrameSwapped() {
            _root._releaseLaterPages()
        }
    }

    // Started as the splash goes: a window whose frame does not come (never exposed) still gets
    // the whole document.
    Timer {
        id: _laterPagesFallback

        interval: 1000
        onTriggered: _root._releaseLaterPages()
    }

    // The workspace is built synchronously when asked for, so the next turn comes after it: the
    // editor is not held back by the keyboard's own large load.
    Timer {
        id: _keyboardAfterWorkspace

        property bool done: false

        interval: 0
        onTriggered: done = true
    }

    Connections {
        target: Mirvale

        function onIsFloatingChanged() {
            _root._setFloating(Mirvale.isFloating)
        }
    }

    Connections {
        target: MVLContext

        function onScreenDpiChanged() {
            if (Mirvale.isFloating) {
                if (Mirvale.usingFloatingTool && _floatingLoader.item)
                    _floatingLoader.item.open()
            } else {
                MVLContext.postUniqueLater(_root, "screenRefresh", 500, function() {
                    MVLContext.enterFullScreen()
                })
            }
        }

        function onPreferredScreenChanged() {
            MVLContext.postUniqueLater(_root, "screenChange", 1000, function() {
                _root._followPreferredScreen()
            })
        }
    }

    Loader {
        id: _mainLoader

        anchors.fill: parent
        focus: true
        sourceComponent: _root._otherWorkspace ? _root._otherWorkspace : _root._programWorkspace
    }

    // The program's workspace may settle its screens while it completes, before the loader hands
    // it out; it publishes itself in the application singleton before it asks about the screens,
    // so this connection is in place by then.
    Connections {
        target: _root._otherWorkspace ? null : Mirvale.workspace

        function onScreenDetected() {
            _root._screensSettled()
        }
    }

    Connections {
        target: _root._otherWorkspace ? _mainLoader.item : null
        ignoreUnknownSignals: true

        function onScreenDetected() {
            _root._screensSettled()
        }
    }

    Loader {
        id: _floatingLoader

        active: false
        source: _root.floatingSource
    }

    // The screen-colour picker: a nearly transparent full-screen window that reads the colour
    // under the pointer while it moves, and once more after it has hidden itself on release.
    Loader {
        id: _grabScreenColorView

        signal grabColorChanged(color color, bool isMoving)

        active: false
        sourceComponent: Window {
            id: _picker

            property color lastColor
            property bool hasColor: false

            flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
            opacity: 0.1
            color: "transparent"
            transientParent: null

            Component.onCompleted: showFullScreen()

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                cursorShape: Qt.CrossCursor

                onPositionChanged: (mouse) => {
                    const point = mapToGlobal(mouse.x, mouse.y)
                    const colour = MVLContext.grabScreenColor(Qt.point(Math.round(point.x), Math.round(point.y)))
                    if (_picker.hasColor && Qt.colorEqual(colour, _picker.lastColor))
                        return
                    _picker.lastColor = colour
                    _picker.hasColor = true
                    _grabScreenColorView.grabColorChanged(colour, true)
                }

                onReleased: (mouse) => {
                    const point = mapToGlobal(mouse.x, mouse.y)
                    _picker.hide()
                    MVLContext.postLater(_grabScreenColorView, 10, function() {
                        const colour = MVLContext.grabScreenColor(Qt.point(Math.round(point.x), Math.round(point.y)))
                        _grabScreenColorView.grabColorChanged(colour, false)
                        _grabScreenColorView.active = false
                    })
                }
            }
        }
    }

    Window {
        id: _splash

        readonly property real imageWidth: 680 * MVLStyle.uiScaleFactor
        readonly property real imageHeight: 414 * MVLStyle.uiScaleFactor

        objectName: "splash"
        flags: Qt.SplashScreen | Qt.FramelessWindowHint
        modality: Qt.ApplicationModal
        color: "transparent"
        transientParent: null
        width: imageWidth
        height: imageHeight
        x: MVLStyle.screenGeometry.x + (MVLStyle.screenGeometry.width - width) / 2
        y: MVLStyle.screenGeometry.y + (MVLStyle.screenGeometry.height - height) / 2

        Component.onCompleted: {
            if (!_root.showsSplash)
                return
            const screens = Qt.application.screens
            if (screens.length > 0)
                MVLContext.preferredScreen = screens[0].name
            _splash.show()
            _splashSteps.start()
        }

        onFrameSwapped: {
            if (!_root._buildsWorkspace)
                _workspaceAfterSplash.start()
        }

        // The next turn of the event loop, so the splash's frame reaches the screen before the
        // workspace takes the thread.
        Timer {
            id: _workspaceAfterSplash

            interval: 0
            onTriggered: _root._buildsWorkspace = true
        }

        // 120 ms after the splash shows, the busy message is cleared; 1000 ms later the window
        // goes full screen and the splash goes.
        Timer {
            id: _splashSteps

            property int step: 0

            interval: 120
            onTriggered: {
                if (step === 0) {
                    // Where no frame is ever shown, the workspace still comes.
                    _root._buildsWorkspace = true
                    MVLBusyView.message = ""
                    step = 1
                    interval = 1000
                    start()
                    return
                }
                MVLContext.enterFullScreen()
                // Without a context window (an engine of its own) the window shows itself.
                if (!_root.visible)
                    _root.showFullScreen()
                _splash.hide()
                _root._splashGone = true
                if (_root._holdsLaterPages)
                    _laterPagesFallback.start()
            }
        }

        Image {
            anchors.fill: parent
            source: "qrc:/image/slash_screen.png"
            fillMode: Image.PreserveAspectFit
            smooth: true

            Text {
                x: parent.width * 0.088
                y: parent.height * 0.429
                text: MVLContext.version
                font.pixelSize: 14 * MVLStyle.uiScaleFactor
                color: MVLStyle.splashVersionColor
            }

            Text {
                x: parent.width * 0.082
                y: parent.height * 0.833
                text: qsTr("initializing...")
                font.pixelSize: 12 * MVLStyle.uiScaleFactor
                color: MVLStyle.splashStateColor
            }
        }
    }

    MVLCustomDialog {
        id: _leaveRoomDialog

        objectName: "leaveRoomDialog"
        // Runs once after leaving the room, then is dropped.
        property var callback: null

        titleText: qsTr("About to leave Cloud Whiteboard?")
        contentText: qsTr("Can't open files while using Cloud Whiteboard, Do you want to leave?")
        textAlignment: Text.AlignLeft
        buttonList: [
            { title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
            { title: qsTr("Leave"), role: DialogButtonBox.AcceptRole }
        ]

        onAccepted: {
            const cloud = Mirvale.cloud
            const leave = function() {
                _leaveRoomDialog.close()
                const callback = _leaveRoomDialog.callback
                _leaveRoomDialog.callback = null
                if (callback)
                    callback()
            }
            if (cloud)
                cloud.quit(leave)
            else
                leave()
        }
        onRejected: {
            callback = null
            close()
        }
    }

    // The on-screen keyboard along the bottom, over everything, when it is this run's input method.
    Loader {
        id: _keyboard

        anchors.fill: parent
        z: 1000
        active: MVLContext.keyboardAvailable && _keyboardAfterWorkspace.done
        // By name, so the keyboard's types are loaded only where it is used.
        source: "MVLKeyboardPanel.qml"
    }
}
