import QtQuick
import QtMultimedia

// A video output with a player and an audio output of its own. `resolution` is the clip's picture
// size as its metadata tells it, taken once; a clip whose metadata has none is shown as 800 × 450.
VideoOutput {
    id: _self

    property alias source: _player.source
    property alias volume: _output.volume
    property alias muted: _output.muted
    property alias playbackRate: _player.playbackRate
    property alias loops: _player.loops
    readonly property var metaData: _player.metaData
    readonly property int playbackState: _player.playbackState
    readonly property int status: _player.mediaStatus
    readonly property int duration: _player.duration
    readonly property int position: _player.position
    readonly property bool hasVideo: _player.hasVideo
    readonly property bool seekable: _player.seekable
    readonly property int error: _player.error
    readonly property string errorString: _player.errorString
    // Whether `resolution` came from the metadata rather than the fallback.
    readonly property bool hasResolution: _resolutionTaken
    readonly property size resolution: _resolution
    readonly property MediaPlayer player: MediaPlayer {
        id: _player
        videoOutput: _self
        audioOutput: AudioOutput {
            id: _output
        }
        onMetaDataChanged: _self._takeResolution()
        onErrorOccurred: (error, errorString) => _self.errorOccurred(error, errorString)
    }

    property bool _resolutionTaken: false
    property size _resolution: Qt.size(800, 450)

    signal errorOccurred(int error, string errorString)

    function play() { _player.play() }
    function pause() { _player.pause() }
    function stop() { _player.stop() }
    function seek(position) { _player.setPosition(Math.max(0, position)) }

    function _takeResolution() {
        if (_resolutionTaken)
            return
        const size = _player.metaData.value(MediaMetaData.Resolution)
        if (size && size.width > 0 && size.height > 0) {
            _resolution = size
            _resolutionTaken = true
        }
    }

    onSourceChanged: {
        _resolutionTaken = false
        _resolution = Qt.size(800, 450)
    }
}
