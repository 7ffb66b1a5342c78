import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import "qrc:/qml/Mirvale/MVLRecorderRules.js" as Rules

// The 3-2-1 before a recording or stream: a modal circle in the middle of the screen that cannot
// be dismissed, one digit a second. When the count is over it closes and `finished` asks the
// widgets view to start the recorder.
Item {
    id: _countdown

    readonly property bool isAvailable: true
    property int targetSeconds: 3
    // Whole seconds counted so far.
    property int elapsedSeconds: 0
    readonly property int digit: Rules.countdownDigit(targetSeconds, elapsedSeconds)
    readonly property alias popup: _popup
    readonly property real unit: MVLStyle.uiScaleFactor
    // The widgets view's card interface: the countdown is never a card to lift or shrink.
    readonly property bool isLargeView: true
    readonly property bool isEditView: false
    property size largeSize: Qt.size(400 * unit, 400 * unit)
    property size smallSize: Qt.size(0, 0)
    property size maxSmallSize: smallSize

    signal pressed()
    signal finished()

    // Only the popup shows, over everything.
    visible: false

    function open() {
        elapsedSeconds = 0
        _tick.restart()
        _popup.open()
    }

    function close() {
        _tick.stop()
        _popup.close()
    }

    Timer {
        id: _tick

        interval: 1000
        repeat: true
        onTriggered: {
            _countdown.elapsedSeconds += 1
            if (_countdown.digit <= 0) {
                stop()
                _popup.close()
            }
        }
    }

    Popup {
        id: _popup

        objectName: "recordCountdown"
        parent: T.Overlay.overlay
        modal: true
        closePolicy: Popup.NoAutoClose
        width: 400 * _countdown.unit
        height: 400 * _countdown.unit
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 0
        background: null
        onClosed: {
            if (_countdown.digit <= 0)
                _countdown.finished()
        }

        Rectangle {
            anchors.centerIn: parent
            width: 2 * 104.5 * _countdown.unit
            height: width
            radius: width / 2
            color: "#ccffffff"

            Text {
                objectName: "recordCountdownDigit"
                anchors.centerIn: parent
                visible: _countdown.digit > 0
                text: _countdown.digit
                font.pixelSize: 120 * _countdown.unit
                font.bold: true
                color: "#4a6ee4"
            }
        }
    }
}
