import QtQuick
import QtMultimedia

// A media player with an audio output of its own. Views hold one per item and talk to this face
// only, so the player's module names stay in one place.
QtObject {
    id: _self

    property url source
    property alias volume: _output.volume
    property alias muted: _output.muted
    property alias playbackRate: _player.playbackRate
    property alias loops: _player.loops
    readonly property int status: _player.mediaStatus
    readonly property int playbackState: _player.playbackState
    readonly property int duration: _player.duration
    readonly property int position: _player.position
    readonly property bool hasAudio: _player.hasAudio
    readonly property bool seekable: _player.seekable
    readonly property int errorCode: _player.error
    readonly property string errorString: _player.errorString
    readonly property MediaPlayer player: MediaPlayer {
        id: _player
        source: _self.source
        audioOutput: AudioOutput {
            id: _output
        }
        onErrorOccurred: (error, errorString) => _self.error(error, errorString)
    }

    signal error(int error, string errorString)

    function play() { _player.play() }
    function pause() { _player.pause() }
    function stop() { _player.stop() }
    function seek(position) { _player.setPosition(Math.max(0, position)) }
}
