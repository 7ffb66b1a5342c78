import QtQml
import QtQuick

// Holds the editor's speech engine. Making the engine loads the speech module and connects to the
// speech service, which the first screen does not need: it is made once the window has shown its
// next frame, or at once by now() for a caller that needs it before then. The engine is null
// until made; it goes with the holder.
Item {
    id: _holder

    readonly property QtObject engine: _instantiator.object

    // The window whose next frame is awaited; null when not waiting.
    property var _window: null

    // The engine, made now if it is not made yet.
    function now() {
        _stopWaiting()
        if (!_instantiator.delegate)
            _instantiator.delegate = Qt.createComponent(Qt.resolvedUrl("MVLSpeechEngine.qml"))
        _instantiator.active = true
        return _instantiator.object
    }

    function _frameShown() {
        _holder.now()
    }

    function _stopWaiting() {
        if (!_window)
            return
        _window.frameSwapped.disconnect(_holder, _holder._frameShown)
        _window = null
    }

    // An editor made before it is put in a window waits for the window, then for its frame.
    Window.onWindowChanged: _watch(Window.window)
    Component.onCompleted: _watch(Window.window)

    function _watch(window) {
        if (_instantiator.active || _window === window)
            return
        _stopWaiting()
        if (!window)
            return
        _window = window
        window.frameSwapped.connect(_holder, _holder._frameShown)
        // A window that has already shown its first frame may have no reason to show another.
        window.update()
    }

    Component.onDestruction: _stopWaiting()

    Instantiator {
        id: _instantiator

        active: false
    }
}
