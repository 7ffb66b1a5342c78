import QtQuick
import Qt.labs.lottieqt as Labs

// A Lottie animation. When the animation cannot be loaded (missing file, broken data) the item
// shows a still image instead, so that the place never stays empty.
//
// Qt's player stalls when it is asked to jump back to a frame once its render thread has filled
// its cache (a rewind never wakes that thread, which all players share), so every start() plays
// a fresh player instead, and a watchdog reports the end of a counted run that the player never
// finishes: whoever waits for finished() is never left waiting.
Item {
    id: _root

    enum Status {
        Null,
        Loading,
        Ready,
        Error
    }

    property url source
    property real frameRate: -1
    property bool autoPlay: true
    property int loops: 1
    property int quality: Labs.LottieAnimation.MediumQuality
    property int direction: Labs.LottieAnimation.Forward
    // Same numbering as LottieAnimation.Status.
    readonly property int status: _loader.item ? _loader.item.status : LottieAnimation.Null
    // What stands in for an animation that failed to load.
    property url stillSource: Qt.resolvedUrl("still.svg")
    readonly property bool isShowingStill: _still.visible
    readonly property bool isPlaying: _playOnLoad && status === LottieAnimation.Ready
    // The length of one run in milliseconds, known once loaded.
    readonly property real durationMs: status === LottieAnimation.Ready ? _runMs(_loader.item) : 0

    property bool _playOnLoad: autoPlay

    signal finished()

    implicitWidth: 100
    implicitHeight: 100

    Loader {
        id: _loader

        anchors.fill: parent
        // A start() made while this item is still being created (a binding that starts it as
        // the window's items are made) reaches a loader that makes its player only on its own
        // completion; the player may then be ready before the loader hands it out, so neither
        // start() nor the player's status change could arm the watchdog. The player is armed
        // once it is handed out.
        onLoaded: _root._armWatchdog()
        sourceComponent: Labs.LottieAnimation {
            source: _root.source
            autoPlay: _root._playOnLoad
            loops: _root.loops
            quality: _root.quality
            direction: _root.direction
            visible: status !== Labs.LottieAnimation.Error
            onFinished: _root._end()
            onStatusChanged: _root._armWatchdog()
            Component.onCompleted: {
                if (_root.frameRate > 0)
                    frameRate = _root.frameRate
            }
        }
    }

    Timer {
        id: _watchdog

        onTriggered: {
            if (_loader.item)
                _loader.item.stop()
            _root._end()
        }
    }

    Image {
        id: _still

        anchors.fill: parent
        visible: _root.status === LottieAnimation.Error
        source: visible ? _root.stillSource : ""
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        fillMode: Image.PreserveAspectFit
    }

    // Plays from the first frame, once loaded.
    function start() {
        _watchdog.stop()
        _playOnLoad = true
        _loader.active = false
        _loader.active = true
        _armWatchdog()
    }

    // Goes on from where pause() left it.
    function play() {
        if (_loader.item && status === LottieAnimation.Ready) {
            _playOnLoad = true
            _loader.item.play()
            _armWatchdog()
        } else {
            start()
        }
    }

    function pause() {
        if (_loader.item)
            _loader.item.pause()
    }

    function togglePause() {
        if (_loader.item)
            _loader.item.togglePause()
    }

    function stop() {
        _playOnLoad = false
        _watchdog.stop()
        if (_loader.item)
            _loader.item.stop()
    }

    function _end() {
        if (!_playOnLoad)
            return
        _watchdog.stop()
        _playOnLoad = false
        finished()
    }

    // A counted run gets its own length plus a margin to finish. The player's own status and
    // length are read here: this runs from the player's status change, before the bindings of
    // this item have seen it.
    function _armWatchdog() {
        _watchdog.stop()
        const player = _loader.item
        if (!_playOnLoad || !player || player.status !== Labs.LottieAnimation.Ready || loops <= 0)
            return
        const runMs = _runMs(player)
        if (!(runMs > 0))
            return
        _watchdog.interval = runMs * loops + 250
        _watchdog.start()
    }

    // One run of the player's animation in milliseconds, 0 while its frame rate is unknown.
    function _runMs(player) {
        return player && player.frameRate > 0 ? player.getDuration(true) * 1000 / player.frameRate : 0
    }

    function getDuration(inFrames) {
        return _loader.item ? _loader.item.getDuration(!!inFrames) : 0
    }
}
