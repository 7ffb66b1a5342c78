import QtQuick
import Mirvale
import Mirvale.Controls
import "qrc:/qml/Mirvale/MVLRecorderRules.js" as Rules

// The record button's pop: "Record video" starts the countdown of a recording, "Go live" leads
// to the stream settings (the toolbar opens them on `aboutToGoLive`).
MVLAnimatedItem {
    id: _pop

    property bool isReady: false
    // The widgets view, which owns the countdown and the recorder widget.
    property var widgets: null
    readonly property var recorder: widgets ? widgets.screenRecorder : null
    readonly property real _unit: MVLStyle.uiScaleFactor

    signal aboutToGoLive()

    width: 260 * _unit
    height: 160 * _unit
    z: 5

    function recordVideo() {
        close()
        if (!recorder || recorder.isRecording)
            return
        recorder.type = Rules.Record
        if (widgets.aboutToRecord(qsTr("Video recording")))
            MVLDataCollection.record(MVLDataCollection.RECORD_START, "menu")
    }

    function goLive() {
        aboutToGoLive()
    }

    Rectangle {
        anchors.fill: parent
        radius: 16 * _pop._unit
        color: "white"
        border.color: "#e5e5e5"
    }

    Column {
        anchors.centerIn: parent
        spacing: 16 * _pop._unit

        XRoundColorButton {
            objectName: "recordVideoButton"
            width: 220 * _pop._unit
            height: 44 * _pop._unit
            text: qsTr("Record video")
            style: styles.defaultBlue
            onClicked: _pop.recordVideo()
        }

        XRoundColorButton {
            objectName: "goLiveButton"
            width: 220 * _pop._unit
            height: 44 * _pop._unit
            text: qsTr("Go live")
            style: styles.defaultBlue
            onClicked: _pop.goLive()
        }
    }
}
