import QtQuick
import Mirvale
import "MVLClockRules.js" as Rules

// The stopwatch card: measures up to 59:59.999 on a monotonic clock (a change of the wall clock
// never makes it jump) and keeps split times with the longest and the shortest lap marked.
MVLToolDialog {
    id: _watch

    enum Order {
        Normal,
        First,
        Last
    }

    readonly property int timeLimit: Rules.stopwatchLimit

    property bool started: false
    property real startTime: 0
    property real pauseTime: 0
    property real currentTime: 0
    readonly property int min: Rules.stopwatchParts(currentTime).min
    readonly property int sec: Rules.stopwatchParts(currentTime).sec
    readonly property int ms: Rules.stopwatchParts(currentTime).ms
    readonly property bool isRunning: _tick.running
    property bool timeout: false
    // The split state: { laps (newest first, each { count, lapTime, splitTime, order }),
    // lapCount, lastSplitTime, orderFirstLap, orderLastLap, orderType }.
    property var lapState: Rules.emptyLaps()
    readonly property var laps: lapState.laps
    readonly property int lapCount: lapState.lapCount
    readonly property real lastSplitTime: lapState.lastSplitTime
    readonly property int orderType: lapState.orderType
    readonly property string mainText: Rules.stopwatchMainText(currentTime)
    readonly property string fractionText: Rules.stopwatchFractionText(currentTime)
    // The clock in ms; tests hand in one of their own.
    property var clock: () => MVLContext.monotonicTime()

    title: qsTr("Stopwatch")
    largeSize: Qt.size(648 * unit, 641 * unit)
    smallSize: Qt.size(230 * unit, 64 * unit)
    maxSmallSize: smallSize

    onClosed: _clear()

    // The left button: Start, Pause or Resume.
    function toggle() {
        if (timeout)
            return
        if (isRunning) {
            pauseTime = currentTime
            _tick.stop()
            MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.STOPWATCH, "pause")
            return
        }
        startTime = clock()
        _tick.start()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.STOPWATCH,
                               started ? "resume" : "start")
        started = true
    }

    function tick() {
        if (!isRunning)
            return
        const reading = Rules.stopwatchTime(clock(), startTime, pauseTime)
        currentTime = reading.time
        if (reading.timeout) {
            _tick.stop()
            timeout = true
        }
    }

    function splitLap() {
        if (!isRunning)
            return
        lapState = Rules.split(lapState, currentTime)
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.STOPWATCH, "split")
    }

    function reset() {
        _clear()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.STOPWATCH, "reset")
    }

    function _clear() {
        _tick.stop()
        started = false
        timeout = false
        startTime = 0
        pauseTime = 0
        currentTime = 0
        lapState = Rules.emptyLaps()
    }

    Timer {
        id: _tick

        interval: Rules.stopwatchTickInterval
        repeat: true
        onTriggered: _watch.tick()
    }

    content: Item {
        Item {
            anchors.fill: parent
            visible: _watch.isLargeView

            Row {
                id: _time

                anchors.horizontalCenter: parent.horizontalCenter
                y: 24 * _watch.unit

                Text {
                    id: _mainText

                    objectName: "mainText"
                    text: _watch.mainText
                    color: "#595959"
                    font.pixelSize: 100 * _watch.unit
                    font.bold: true
                }
                Text {
                    objectName: "fractionText"
                    // On the main time's baseline (a row places only horizontally).
                    y: _mainText.baselineOffset - baselineOffset
                    text: _watch.fractionText
                    color: "#595959"
                    font.pixelSize: 48 * _watch.unit
                    font.bold: true
                }
            }

            Row {
                id: _buttons

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: _time.bottom
                anchors.topMargin: 16 * _watch.unit
                spacing: 24 * _watch.unit

                MVLCardButton {
                    objectName: "startButton"
                    enabled: !_watch.timeout
                    text: _watch.isRunning ? qsTr("Pause")
                                           : _watch.started ? qsTr("Resume") : qsTr("Start")
                    onClicked: _watch.toggle()
                }
                MVLCardButton {
                    objectName: "splitButton"
                    enabled: _watch.started
                    highlighted: false
                    text: _watch.isRunning ? qsTr("Split") : qsTr("Reset")
                    onClicked: _watch.isRunning ? _watch.splitLap() : _watch.reset()
                }
            }

            Row {
                id: _header

                anchors.top: _buttons.bottom
                anchors.topMargin: 24 * _watch.unit
                x: 40 * _watch.unit
                Repeater {
                    model: [qsTr("Split Number"), qsTr("Lap Time"), qsTr("Split Time")]
                    Text {
                        required property string modelData
                        width: (_watch.width - 80 * _watch.unit) / 3
                        text: modelData
                        color: "#8c8c8c"
                        font.pixelSize: 22 * _watch.unit
                    }
                }
            }

            ListView {
                objectName: "lapList"
                anchors.top: _header.bottom
                anchors.topMargin: 8 * _watch.unit
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16 * _watch.unit
                x: 40 * _watch.unit
                width: _watch.width - 80 * _watch.unit
                clip: true
                model: _watch.laps
                delegate: Row {
                    required property var modelData
                    readonly property color textColor: Rules.lapColor(modelData.order)
                    height: 40 * _watch.unit
                    Repeater {
                        model: [qsTr("Lap ") + modelData.count, Rules.stopwatchText(modelData.lapTime),
                                Rules.stopwatchText(modelData.splitTime)]
                        Text {
                            required property string modelData
                            width: (_watch.width - 80 * _watch.unit) / 3
                            text: modelData
                            color: parent.textColor
                            font.pixelSize: 24 * _watch.unit
                        }
                    }
                }
            }
        }

        Text {
            objectName: "pillText"
            visible: !_watch.isLargeView
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: _watch.mainText + _watch.fractionText
            color: "#595959"
            font.pixelSize: 32 * _watch.unit
            font.bold: true
        }
    }
}
