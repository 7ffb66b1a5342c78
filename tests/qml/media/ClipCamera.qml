import QtQuick
import QtMultimedia as QM

// A camera for machines without one: the capture wrapper's face, whose picture is a clip played
// through the multimedia back-end into the video output it is given. With `busy` its start
// fails the way a camera held by another program does.
QtObject {
    id: _self

    property string deviceId
    property var videoOutput: null
    property url source
    property bool busy: false
    readonly property bool hasDevice: true
    readonly property string displayName: "Clip " + deviceId
    readonly property bool active: _player.playbackState === QM.MediaPlayer.PlayingState
    property int errorCode: 0

    signal errorOccurred(int code, string text)

    readonly property QM.MediaPlayer _player: QM.MediaPlayer {
        id: _player
        source: _self.source
        videoOutput: _self.videoOutput
        loops: QM.MediaPlayer.Infinite
    }

    function start() {
        if (busy) {
            errorCode = 1
            errorOccurred(1, "the device is busy")
            return
        }
        _player.play()
    }

    // Like a camera, a stopped clip leaves nothing on the output.
    function stop() { _player.stop() }

    function setCameraFormat() {}
}
