import QtQml
import QtQuick

// An item that is not needed for the window's first frame: after prepare() it is made in the
// engine's idle time once its window has shown a frame, or at once by get() when something needs
// it before then. Making it earlier would compete with the first frame for the same idle time. An
// engine without idle-time control (a window made by hand) never gets to it: finishDelay after
// the frame it is finished at once, and so it is when the window shows no frame for a while. The
// item's parent is parentItem, so it stacks and finds its way up as if it had been declared there.
//
// The item comes from `component`, or from the file at `source` (give it absolute, e.g. through
// Qt.resolvedUrl): such a file is only read and compiled once prepare() asks for it, on the
// engine's loading thread, or at once by get(). `properties` are the item's initial properties;
// a Qt.binding() among them stays a binding.
QtObject {
    id: _lazy

    property Component component: null
    property url source
    property var properties: ({})
    property Item parentItem: null
    property int finishDelay: 1000
    // The made item; null until it is complete.
    readonly property Item item: _item

    property Item _item: null
    property var _incubator: null
    // The component loaded from `source`; null until asked for.
    property Component _loaded: null
    // Making waits for _loaded to finish loading.
    property bool _awaitsLoad: false
    // Making failed once; it is not tried again.
    property bool _failed: false
    // The window whose next frame is awaited before making starts; null when not waiting.
    property var _window: null
    // How many times the finisher has let a visible window take longer for its frame.
    property int _patience: 0
    property Timer _finisher: Timer {
        interval: _lazy.finishDelay
        onTriggered: _lazy._finish()
    }

    // Starts making the item without blocking; it appears in `item` once complete.
    function prepare() {
        if (_item || _incubator || _window || _failed)
            return
        _load()
        const window = parentItem ? parentItem.Window.window : null
        if (!window) {
            _startInIdleTime()
            return
        }
        _window = window
        window.frameSwapped.connect(_lazy, _lazy._frameShown)
        // A window that has already shown its first frame may have no reason to show another.
        window.update()
        _patience = 0
        _finisher.start()
    }

    function _frameShown() {
        _stopWaiting()
        _startInIdleTime()
    }

    function _stopWaiting() {
        if (!_window)
            return
        _window.frameSwapped.disconnect(_lazy, _lazy._frameShown)
        _window = null
    }

    function _startInIdleTime() {
        _start(Qt.Asynchronous)
        if (!_item)
            _finisher.restart()
    }

    // A visible window still busy with its first frame gets more time; anything else is finished.
    function _finish() {
        if (_window && _window.visible && _patience < 10) {
            ++_patience
            _finisher.restart()
            return
        }
        get()
    }

    // The item, made now (or finished now) when it does not exist yet.
    function get() {
        if (_item)
            return _item
        _stopWaiting()
        _finisher.stop()
        _start(Qt.Synchronous)
        const incubator = _incubator
        if (incubator) {
            incubator.forceCompletion()
            if (_incubator === incubator)
                _take(incubator, _usedComponent(Qt.Synchronous))
        }
        return _item
    }

    // Starts loading the source file in the background, once.
    function _load() {
        if (component || _loaded || _isEmpty(source))
            return
        _loaded = Qt.createComponent(source, Component.Asynchronous, _lazy)
        _loaded.statusChanged.connect(_lazy, _lazy._loadedStatusChanged)
    }

    function _isEmpty(url) {
        return url.toString() === ""
    }

    function _loadedStatusChanged() {
        if (_awaitsLoad && _loaded.status !== Component.Loading) {
            _awaitsLoad = false
            _start(Qt.Asynchronous)
        }
    }

    // The component to make the item from: null while the source is still loading without `mode`
    // asking to wait for it (making then starts once it has loaded).
    function _usedComponent(mode) {
        if (component || _isEmpty(source))
            return component
        _load()
        if (_loaded.status !== Component.Loading)
            return _loaded
        if (mode !== Qt.Synchronous) {
            _awaitsLoad = true
            return null
        }
        // The engine finishes loading a file from the resources or the disk on the spot when it
        // is asked for synchronously.
        _loaded.statusChanged.disconnect(_lazy, _lazy._loadedStatusChanged)
        _loaded = Qt.createComponent(source, Component.PreferSynchronous, _lazy)
        _awaitsLoad = false
        return _loaded.status === Component.Loading ? null : _loaded
    }

    function _fail(component) {
        _failed = true
        console.warn("[FAIL] MVLLazyItem:", component.errorString())
    }

    function _start(mode) {
        if (_item || _incubator || _failed || !parentItem)
            return
        const component = _usedComponent(mode)
        if (!component)
            return
        if (component.status === Component.Error) {
            _fail(component)
            return
        }
        const incubator = component.incubateObject(parentItem, properties || {}, mode)
        if (!incubator) {
            _fail(component)
            return
        }
        if (incubator.status !== Component.Loading) {
            _take(incubator, component)
            return
        }
        _incubator = incubator
        incubator.onStatusChanged = function(status) {
            if (status !== Component.Loading)
                _lazy._take(incubator, component)
        }
    }

    // An item still being made when its maker goes has no one to hold it: it goes too. It is
    // finished at once rather than left to idle time, which may never come again: an engine
    // destroyed with the making unfinished leaks the half-made item.
    Component.onDestruction: {
        _stopWaiting()
        _finisher.stop()
        const incubator = _incubator
        _incubator = null
        if (!incubator)
            return
        incubator.onStatusChanged = function(status) {}
        incubator.forceCompletion()
        if (incubator.status === Component.Ready && incubator.object)
            incubator.object.destroy()
    }

    function _take(incubator, component) {
        if (_incubator === incubator)
            _incubator = null
        if (incubator.status === Component.Ready)
            _item = incubator.object
        else
            _fail(component)
    }
}
