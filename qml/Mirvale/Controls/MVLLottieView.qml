import QtQuick
import PivraLottie 2.0

// Plays loopSource over and over from start(). stop() lets the running loop end, then plays
// lastSource once, hides the view and emits stopped(); without a last animation it stops at once.
// Whoever calls stop() can rely on stopped() coming: on a view that is not playing it comes at
// once, and an animation that cannot play (failed to load) never holds the view back.
Item {
    id: _view

    property url loopSource
    property url lastSource
    readonly property bool isRunning: _running
    readonly property alias loopAnimation: _loop
    readonly property alias lastAnimation: _last

    property bool _running: false
    property bool _stopRequested: false
    property bool _playingLast: false

    signal stopped()

    LottieAnimation {
        id: _loop

        anchors.fill: parent
        source: _view.loopSource
        autoPlay: false
        loops: 1
        opacity: _view._playingLast ? 0 : 1
        onFinished: _view._loopEnded()
        onStatusChanged: {
            // A loop that cannot play has no end to wait for.
            if (status === LottieAnimation.Error && _view._stopRequested)
                _view._switchToLast()
        }
    }

    LottieAnimation {
        id: _last

        anchors.fill: parent
        source: _view.lastSource
        autoPlay: false
        loops: 1
        opacity: _view._playingLast ? 1 : 0
        onFinished: {
            if (_view._playingLast)
                _view._finish()
        }
        onStatusChanged: {
            if (_view._playingLast && status === LottieAnimation.Error)
                _view._finish()
        }
    }

    // The last animation takes over a moment after the loop's end.
    Timer {
        id: _switchTimer

        interval: 10
        onTriggered: _view._playLast()
    }

    function start() {
        _switchTimer.stop()
        _stopRequested = false
        _playingLast = false
        _last.stop()
        _running = true
        visible = true
        _loop.start()
    }

    function stop() {
        if (_stopRequested)
            return
        if (!_running || lastSource.toString() === "") {
            _finish()
            return
        }
        _stopRequested = true
        // Only a playing loop has an end to wait for.
        if (_loop.status === LottieAnimation.Error || _loop.status === LottieAnimation.Null)
            _switchToLast()
    }

    function _loopEnded() {
        if (!_running || _playingLast)
            return
        if (_stopRequested)
            _switchToLast()
        else
            _loop.start()
    }

    function _switchToLast() {
        if (!_switchTimer.running)
            _switchTimer.start()
    }

    function _playLast() {
        if (!_running)
            return
        _loop.stop()
        _playingLast = true
        if (_last.status === LottieAnimation.Error || _last.status === LottieAnimation.Null)
            _finish()
        else
            _last.start()
    }

    function _finish() {
        _switchTimer.stop()
        _loop.stop()
        _last.stop()
        _running = false
        _stopRequested = false
        _playingLast = false
        visible = false
        stopped()
    }
}
