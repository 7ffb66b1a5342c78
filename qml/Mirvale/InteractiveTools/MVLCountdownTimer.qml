import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.Multimedia
import PivraLottie 2.0
import "MVLClockRules.js" as Rules

// The countdown timer card: the set page with three number rings, then the running time with a
// ticking sound and animation in the last ten seconds and an alarm at the end. The time left is
// read from a deadline on a monotonic clock at every tick, so late ticks never make it run slow,
// and it ends at exactly 0.
MVLToolDialog {
    id: _timer


    property bool isSetting: true
    // The set time, kept while the application runs.
    property int targetHours: 0
    property int targetMinutes: 10
    property int targetSeconds: 0
    // Milliseconds left.
    property real remainingTimes: 0
    // Fixed at start: the set time was an hour or more (the text keeps its hour form).
    property bool isOverOneHour: false
    readonly property bool timeOut: remainingTimes === 0 && !isSetting
    readonly property bool isTicking: _tick.running
    readonly property string clockState: Rules.countdownState(isSetting, isTicking, remainingTimes)
    readonly property color countdownTextColor: Rules.countdownTextColor(clockState, remainingTimes)
    readonly property string countdownText: timeOut ? qsTr("Time's up")
                                                    : Rules.countdownText(remainingTimes,
                                                                          isOverOneHour)
    readonly property int setTime: Rules.setTime(targetHours, targetMinutes, targetSeconds)
    // The clock that the deadline lives on, in ms; tests hand in one of their own.
    property var clock: () => MVLContext.monotonicTime()

    property real _deadline: 0

    title: qsTr("Countdown")
    largeSize: Qt.size(648 * unit, 600 * unit)
    smallSize: Qt.size(230 * unit, 64 * unit)
    maxSmallSize: smallSize

    onClosed: stop()
    onIsLargeViewChanged: {
        // The pill shows the set time while nothing runs.
        if (!isLargeView && isSetting) {
            isOverOneHour = setTime >= Rules.hourMs
            remainingTimes = setTime
        }
    }
    onClockStateChanged: _enterState()

    function start() {
        if (setTime <= 0)
            return
        const run = Rules.startCountdown(clock(), setTime)
        _deadline = run.deadline
        isOverOneHour = run.isOverOneHour
        remainingTimes = run.remaining
        _tick.interval = Rules.nextTickInterval(remainingTimes)
        // Ticking before the set page goes, so the first state is the running one.
        _tick.start()
        isSetting = false
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TIMER, "start",
                               setTime / 1000)
    }

    // Reads the time left off the deadline; the run ends when it reaches 0.
    function tick() {
        if (isSetting || !_tick.running)
            return
        remainingTimes = Rules.remainingAt(_deadline, clock())
        if (remainingTimes === 0)
            _tick.stop()
        else
            _tick.interval = Rules.nextTickInterval(remainingTimes)
    }

    function pause() {
        if (!_tick.running)
            return
        remainingTimes = Rules.remainingAt(_deadline, clock())
        _tick.stop()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TIMER, "pause")
    }

    function resume() {
        if (_tick.running || isSetting || timeOut)
            return
        _deadline = clock() + remainingTimes
        _tick.interval = Rules.nextTickInterval(remainingTimes)
        _tick.start()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TIMER, "resume")
    }

    // Back to the set page.
    function stop() {
        _tick.stop()
        // The set page first: a run stopped early never passes through the time-out state.
        isSetting = true
        remainingTimes = 0
    }

    function reset() {
        stop()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TIMER, "reset")
    }

    function _enterState() {
        switch (clockState) {
        case "finalCountdown":
            _loopSound("qrc:/audio/tool/countdown_02_sfx.wav")
            break
        case "timeOut":
            _loopSound("qrc:/audio/tool/countdown_03_sfx.wav")
            switchToLargeView()
            break
        default:
            _loopSound("")
        }
    }

    Timer {
        id: _tick

        interval: Rules.tickInterval
        repeat: true
        onTriggered: _timer.tick()
    }

    // The player (and its audio output) is made on the first sound only.
    property QtObject _sound: null

    Component {
        id: _soundComponent

        Audio {
            loops: -1
        }
    }

    // Plays `source` in a loop; an empty source stops the sound.
    function _loopSound(source) {
        if (!_sound) {
            if (source === "")
                return
            _sound = _soundComponent.createObject(_timer)
        }
        if (_sound.source.toString() === source && _sound.playbackState === 1)
            return
        _sound.stop()
        _sound.source = source
        if (source !== "")
            _sound.play()
    }

    content: Item {
        Item {
            anchors.fill: parent
            visible: _timer.isLargeView

            // ---- set page ----
            Row {
                objectName: "setPage"
                visible: _timer.isSetting
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40 * _timer.unit
                spacing: 32 * _timer.unit

                Repeater {
                    model: [
                        { name: "hours", label: qsTr("HR"), maxima: 23 },
                        { name: "minutes", label: qsTr("MIN"), maxima: 59 },
                        { name: "seconds", label: qsTr("SEC"), maxima: 59 }
                    ]
                    delegate: Column {
                        required property var modelData
                        spacing: 8 * _timer.unit

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.label
                            color: "#595959"
                            font.pixelSize: 24 * _timer.unit
                        }
                        MVLNumberSelector {
                            objectName: modelData.name + "Selector"
                            width: 120 * _timer.unit
                            height: 300 * _timer.unit
                            maxima: modelData.maxima
                            fontSize: 56 * _timer.unit
                            // The last set time stays until the application ends.
                            Component.onCompleted: {
                                jumpTo(modelData.name === "hours" ? _timer.targetHours
                                       : modelData.name === "minutes" ? _timer.targetMinutes
                                       : _timer.targetSeconds)
                            }
                            onValueChanged: {
                                if (modelData.name === "hours")
                                    _timer.targetHours = value
                                else if (modelData.name === "minutes")
                                    _timer.targetMinutes = value
                                else
                                    _timer.targetSeconds = value
                            }
                        }
                    }
                }
            }

            // ---- running page ----
            LottieAnimation {
                id: _animation

                objectName: "countdownAnimation"
                visible: !_timer.isSetting
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24 * _timer.unit
                width: 200 * _timer.unit
                height: 200 * _timer.unit
                loops: -1
                autoPlay: false
                source: _timer.timeOut ? "qrc:/image/lottie/countdown_03timeup.json"
                        : _timer.remainingTimes <= Rules.finalCountdownMs
                          ? "qrc:/image/lottie/countdown_02tensec.json"
                          : "qrc:/image/lottie/countdown_01normal.json"
                readonly property bool shouldPlay: _timer.isTicking || _timer.timeOut
                onShouldPlayChanged: shouldPlay ? play() : pause()
                onSourceChanged: if (shouldPlay) start()
            }

            Text {
                objectName: "countdownText"
                visible: !_timer.isSetting
                anchors.horizontalCenter: parent.horizontalCenter
                y: 240 * _timer.unit
                text: _timer.countdownText
                color: _timer.countdownTextColor
                font.pixelSize: (_timer.timeOut ? 64 : 110) * _timer.unit
                font.bold: true
            }

            // ---- buttons ----
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 32 * _timer.unit
                spacing: 24 * _timer.unit

                MVLCardButton {
                    objectName: "startButton"
                    visible: _timer.isSetting
                    enabled: _timer.setTime > 0
                    text: qsTr("Start")
                    onClicked: _timer.start()
                }
                MVLCardButton {
                    objectName: "pauseButton"
                    visible: !_timer.isSetting && !_timer.timeOut
                    text: _timer.isTicking ? qsTr("Pause") : qsTr("Resume")
                    onClicked: _timer.isTicking ? _timer.pause() : _timer.resume()
                }
                MVLCardButton {
                    objectName: "stopButton"
                    visible: !_timer.isSetting && !_timer.timeOut
                    text: qsTr("Stop")
                    highlighted: false
                    onClicked: _timer.stop()
                }
                MVLCardButton {
                    objectName: "resetButton"
                    visible: _timer.timeOut
                    text: qsTr("Reset")
                    onClicked: _timer.reset()
                }
            }
        }

        Text {
            objectName: "pillText"
            visible: !_timer.isLargeView
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: _timer.countdownText
            color: _timer.countdownTextColor
            font.pixelSize: 32 * _timer.unit
            font.bold: true
        }
    }
}
