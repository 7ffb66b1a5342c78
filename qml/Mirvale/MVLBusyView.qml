pragma Singleton
import QtQuick
import Mirvale.Controls

// The busy overlay over the workspace: an animation with a message while long work runs.
// open() while it shows is ignored, so the first caller's message and callback stay; close()
// lets the animation play its end and then hides the view and runs the callback once.
// Works without a workspace (before it completes and after it is released): nothing shows,
// callbacks still run.
Item {
    id: _busy

    enum Style {
        Normal = 0,
        Bar = 1
    }

    readonly property string defaultMessage: qsTr("Waiting...")
    property string message: defaultMessage
    property int style: MVLBusyView.Style.Normal
    property var callback: null
    // close() was asked and the end animation runs.
    property bool isClosing: false
    // The share of the work done, 0 to 1, shown as a bar under the message; below 0 while
    // unknown (no bar). Callers may bind it; closing the view drops the binding.
    property real progress: -1
    // The work already shows its result below: the view only keeps input away and shows the
    // progress, with no dimming and no animation in front.
    property bool revealed: false

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real screenWidth: MVLStyle.screenGeometry.width
    readonly property real screenHeight: MVLStyle.screenGeometry.height

    signal closed()

    function open(style, message, callback) {
        if (visible)
            return
        _busy.style = style === undefined || style === null ? MVLBusyView.Style.Normal : style
        _busy.message = message ? message : defaultMessage
        _busy.callback = typeof callback === "function" ? callback : null
        isClosing = false
        revealed = false
        visible = true
        currentAnimation().start()
    }

    // Lets what lies below show through while the work goes on (see revealed).
    function reveal() {
        if (!visible || revealed)
            return
        revealed = true
        // Nothing of the animation shows any more: it ends now, and close() then has nothing to
        // wait for.
        if (!isClosing)
            currentAnimation().stop()
    }

    // Closes, and runs fn (when given, in place of the callback of open) once closed.
    function resume(fn) {
        if (typeof fn === "function")
            callback = fn
        close()
    }

    function close() {
        if (!visible) {
            finish()
            return
        }
        if (isClosing)
            return
        isClosing = true
        _fallback.restart()
        currentAnimation().stop()
    }

    function currentAnimation() {
        return style === MVLBusyView.Style.Bar ? _barAnimation : _normalAnimation
    }

    function finish() {
        _fallback.stop()
        isClosing = false
        visible = false
        revealed = false
        progress = -1
        closed()
    }

    onClosed: {
        const fn = callback
        callback = null
        if (fn)
            fn()
    }

    parent: Mirvale.workspace
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 100
    visible: false

    // An end animation that never reports back must not keep the view up for good.
    Timer {
        id: _fallback
        interval: 3000
        onTriggered: _busy.finish()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.33
        visible: !_busy.revealed
    }

    // Swallows presses and touches meant for what lies below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }
    MultiPointTouchArea {
        anchors.fill: parent
    }

    Column {
        visible: _busy.style === MVLBusyView.Style.Normal && !_busy.revealed
        anchors.horizontalCenter: parent.horizontalCenter
        y: _busy.screenHeight * 0.287037

        MVLLottieView {
            id: _normalAnimation
            width: 382 * _busy.unit
            height: 310 * _busy.unit
            loopSource: "qrc:/image/lottie/loading_start_00.json"
            lastSource: "qrc:/image/lottie/loading_start_01.json"
            onStopped: {
                if (_busy.isClosing && _busy.style === MVLBusyView.Style.Normal)
                    _busy.finish()
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: _busy.message
            color: "white"
            font.pixelSize: 24 * _busy.unit
        }
    }

    Rectangle {
        visible: _busy.style === MVLBusyView.Style.Bar && !_busy.revealed
        anchors.horizontalCenter: parent.horizontalCenter
        y: _busy.screenHeight * 0.305555
        width: _busy.screenWidth * 0.26666
        height: _busy.screenHeight * 0.277777
        radius: 16 * _busy.unit
        color: "white"

        Column {
            anchors.centerIn: parent

            MVLLottieView {
                id: _barAnimation
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300 * _busy.unit
                height: 120 * _busy.unit
                loopSource: "qrc:/image/lottie/loading_bar_00_reading.json"
                lastSource: "qrc:/image/lottie/loading_bar_01_done.json"
                onStopped: {
                    if (_busy.isClosing && _busy.style === MVLBusyView.Style.Bar)
                        _busy.finish()
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: _busy.message
                color: MVLStyle.dialogTextColor
                font.pixelSize: 24 * _busy.unit
            }
        }
    }

    // ---- progress ----
    Rectangle {
        objectName: "busyProgressBar"
        visible: _busy.progress >= 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: _busy.screenHeight * 0.63
        width: _busy.screenWidth * 0.2
        height: 12 * _busy.unit
        radius: height / 2
        color: "#e6e6e6"

        Rectangle {
            objectName: "busyProgressFill"
            width: parent.width * Math.max(0, Math.min(1, _busy.progress))
            height: parent.height
            radius: parent.radius
            color: MVLStyle.mainVisualColor
        }
    }
}
