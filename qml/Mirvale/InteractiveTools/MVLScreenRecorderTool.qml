import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import "qrc:/qml/Mirvale/MVLRecorderRules.js" as Rules

// The recorder widget: a small panel, shown while a recording or stream runs, with the running
// time and a stop button. It starts the recorder when the widgets view opens it, offers the
// recording in a save dialog when it ends, reports failures, and holds up quitting while it
// records.
MVLToolDialog {
    id: _tool

    readonly property alias recorder: _recorder
    readonly property alias audioDevices: _recorder.audioDevices
    readonly property alias isRecording: _recorder.isRecording
    readonly property alias isBusy: _recorder.isBusy
    readonly property string recorderInformation: Rules.timeText(isBusy, duration, qsTr("Waiting..."))
    // Milliseconds captured so far.
    readonly property alias duration: _clock.elapsed
    readonly property alias saveFileDialog: _saveDialog
    readonly property alias messageDialog: _message
    readonly property alias quitDialog: _quitQuestion
    property alias audioInput: _recorder.audioInput
    property alias type: _recorder.type
    property alias liveStreamKey: _recorder.liveStreamKey
    property alias liveStreamUrl: _recorder.liveStreamUrl
    property date startDate: new Date()
    property bool isQuiting: false
    readonly property bool isLive: type === Rules.LiveStream
    // What the main toolbar shows its record button by.
    readonly property bool isLiveStreaming: isLive && isRecording
    // In floating mode the floating workspace shows the messages and no busy bar.
    property bool isFloating: Mirvale.isFloating

    signal aboutToFinishRecording()

    isAvailable: _recorder.isAvailable
    minimizeEnabled: false
    isLargeView: false
    smallSize: Qt.size(Rules.toolSize(isLive).width * unit, Rules.toolSize(isLive).height * unit)
    visible: isRecording

    // The widgets view opens the widget once the countdown is over: that starts capturing.
    function open() {
        start()
    }

    // The panel stays small.
    function switchToLargeView() {
    }

    function start() {
        startDate = new Date()
        _clock.reset()
        _recorder.start()
    }

    function stop() {
        _recorder.stop()
    }

    function refreshDevicesInfo() {
        _recorder.refreshDevicesInfo()
    }

    // The application is quitting: ask first, and quit only once the recording is stopped (and
    // saved or dismissed).
    function quit() {
        Mirvale.isReadyToQuit = false
        _quitQuestion.contentText = isLive ? qsTr("Live streaming will stop.") : qsTr("Video recording will stop.")
        _quitQuestion.open()
    }

    // The stop button: stop, and count the run.
    function stopFromPanel() {
        const seconds = Rules.durationSeconds(duration)
        const live = isLive
        stop()
        if (live)
            MVLDataCollection.fire(MVLDataCollection.B_LIVE, MVLDataCollection.GO_LIVE_STOP, "popupbox", seconds)
        else
            MVLDataCollection.record(MVLDataCollection.RECORD_STOP, "popupbox", seconds)
    }

    function askForFile() {
        _saveDialog.folder = Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : _recorder.recordingsFolder()
        _saveDialog.openProposing(MVLContext.urlFolderResolved(_saveDialog.folder, Rules.recordFileName(startDate)))
    }

    function saveTo(file) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        if (_recorder.hasVideo()) {
            _recorder.saveVideo(file)
            if (!isFloating)
                MVLBusyView.open(MVLBusyView.Style.Bar)
        } else {
            console.warn("save failed, temp.mkv does not exist")
            showMessage(qsTr("Save failed."))
        }
        aboutToFinishRecording()
    }

    function dismissFile() {
        aboutToFinishRecording()
        if (isQuiting)
            Mirvale.quit()
    }

    function showMessage(text) {
        _message.contentText = text
        _message.open()
    }

    function _quitNow() {
        if (isQuiting)
            Mirvale.quit()
    }

    Component.onCompleted: refreshDevicesInfo()

    MVLScreenRecorder {
        id: _recorder

        onIsBusyChanged: {
            if (!isBusy && isRecording)
                _clock.begin()
        }
        onRecordStopped: _clock.halt()
        onAboutToSave: _tool.askForFile()
        onSaveFinished: {
            if (_tool.isFloating) {
                _tool._quitNow()
                return
            }
            MVLBusyView.resume(() => _tool._quitNow())
        }
        onErrorOccurred: reason => {
            const wasCounting = _clock.running
            _clock.halt()
            if (_tool.isFloating)
                return
            if (wasCounting)
                _tool.showMessage(reason)
            else
                MVLBusyView.resume(() => _tool.showMessage(reason))
        }
    }

    // The time captured, taken from a monotonic clock at each tick so that late ticks do not
    // make it fall behind.
    Timer {
        id: _clock

        property real elapsed: 0
        property real _startedAt: 0

        function reset() {
            stop()
            elapsed = 0
        }
        function begin() {
            _startedAt = MVLContext.monotonicTime()
            elapsed = 0
            start()
        }
        function halt() {
            if (running)
                elapsed = MVLContext.monotonicTime() - _startedAt
            stop()
        }

        interval: 1000
        repeat: true
        onTriggered: elapsed = MVLContext.monotonicTime() - _startedAt
    }

    content: Component {
        Item {
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 24 * _tool.unit
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12 * _tool.unit

                Row {
                    visible: _tool.isLive
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6 * _tool.unit

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12 * _tool.unit
                        height: width
                        radius: width / 2
                        color: Rules.recordingColor
                    }
                    Text {
                        text: qsTr("LIVE")
                        font.pixelSize: 20 * _tool.unit
                        font.bold: true
                        color: Rules.recordingColor
                    }
                }

                Text {
                    objectName: "recorderTimeText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: _tool.recorderInformation
                    font.pixelSize: 24 * _tool.unit
                    color: Rules.timeColor(_tool.isRecording, _tool.isBusy)
                }
            }

            XRoundColorButton {
                objectName: "recorderStopButton"
                anchors.right: parent.right
                anchors.rightMargin: 16 * _tool.unit
                anchors.verticalCenter: parent.verticalCenter
                width: 88 * _tool.unit
                height: 48 * _tool.unit
                text: qsTr("Stop")
                style: styles.defaultBlue
                enabled: Rules.stopEnabled(_tool.isRecording, _tool.isBusy)
                onClicked: _tool.stopFromPanel()
            }
        }
    }

    MVLFileDialog {
        id: _saveDialog

        objectName: "recordingSaveDialog"
        title: qsTr("Save Video File:")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("mkv files (*.mkv)")]
        onAccepted: _tool.saveTo(file)
        onRejected: _tool.dismissFile()
    }

    MVLCustomDialog {
        id: _message

        objectName: "recorderMessage"
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }

    MVLCustomDialog {
        id: _quitQuestion

        objectName: "recorderQuitQuestion"
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onRejected: close()
        onAccepted: {
            close()
            _tool.isQuiting = true
            const live = _tool.isLive
            _tool.stop()
            if (live)
                Mirvale.quit()
        }
    }
}
