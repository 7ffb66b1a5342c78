import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLRecorderRules.js" as Rules

// The stream settings of floating mode: the same questions as the main toolbar's stream pop,
// shown as a plain panel on the live-stream overlay. With complete stored settings the stream is
// set up at once without showing the panel.
Rectangle {
    id: _pop

    // The recorder widget of the widgets view.
    property var recorder: null
    readonly property alias form: _form
    readonly property alias goLiveButton: _goLive
    readonly property real _unit: MVLStyle.uiScaleFactor

    // The recorder is set up for the stream: the workspace starts the countdown.
    signal aboutToLive()
    // A running recording or stream was stopped from here.
    signal stoppedRunning(bool wasLive)

    width: 480 * _unit
    height: 418 * _unit
    radius: 16 * _unit
    color: "white"
    border.color: "#e5e5e5"
    visible: false

    function open() {
        visible = true
    }

    function close() {
        visible = false
    }

    // The stored settings, shown again.
    function refresh() {
        _form.load()
    }

    // Stops what runs; otherwise goes live with the stored settings when they are complete, or
    // asks for them.
    function aboutToOpen() {
        if (!recorder)
            return
        if (recorder.isRecording) {
            const seconds = Rules.durationSeconds(recorder.duration)
            const live = recorder.isLive
            recorder.stop()
            if (live)
                MVLDataCollection.fire(MVLDataCollection.B_LIVE, MVLDataCollection.GO_LIVE_STOP, "floatingtool", seconds)
            else
                MVLDataCollection.record(MVLDataCollection.RECORD_STOP, "floatingtool", seconds)
            stoppedRunning(live)
            return
        }
        if (!Rules.canGoLive(Mirvale.liveStreamKey, Mirvale.isCustomLiveUrl, Mirvale.liveStreamUrl)) {
            _form.load()
            open()
            return
        }
        recorder.type = Rules.LiveStream
        recorder.liveStreamKey = Mirvale.liveStreamKey
        recorder.liveStreamUrl = Rules.streamUrl(Mirvale.isCustomLiveUrl, Mirvale.liveStreamUrl,
                                                 Mirvale.defaultLiveStreamUrl)
        aboutToLive()
    }

    function goLive() {
        if (!_form.isComplete)
            return
        close()
        if (!recorder || recorder.isRecording)
            return
        const key = _form.key.trim()
        recorder.type = Rules.LiveStream
        recorder.liveStreamKey = key
        Mirvale.liveStreamKey = key
        recorder.liveStreamUrl = Rules.streamUrl(_form.isCustom, _form.url, Mirvale.defaultLiveStreamUrl)
        if (_form.isCustom)
            Mirvale.liveStreamUrl = _form.url.trim()
        Mirvale.isCustomLiveUrl = _form.isCustom
        aboutToLive()
    }

    // Presses on the panel stay on the panel.
    MouseArea {
        anchors.fill: parent
    }

    Text {
        x: 24 * _pop._unit
        y: 24 * _pop._unit
        text: qsTr("Stream settings")
        font.pixelSize: 24 * _pop._unit
        font.bold: true
        color: "#333333"
    }

    MVLStreamSettingsForm {
        id: _form

        x: 24 * _pop._unit
        y: 72 * _pop._unit
        width: parent.width - 48 * _pop._unit
    }

    XRoundColorButton {
        id: _goLive

        objectName: "floatingGoLiveButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * _pop._unit
        width: 298 * _pop._unit
        height: 56 * _pop._unit
        text: qsTr("Go live")
        style: styles.defaultBlue
        enabled: _form.isComplete
        onClicked: _pop.goLive()
    }
}
