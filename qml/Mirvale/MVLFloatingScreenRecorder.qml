import QtQuick
import Mirvale
import Mirvale.Controls
import "MVLRecorderRules.js" as Rules

// The recorder's panel in floating mode: the running time (and "LIVE" while streaming) of the
// recorder widget, and its stop button. The widget itself lives in the hidden main window.
MVLFloatingRectangle {
    id: _panel

    // The recorder widget of the widgets view.
    property var tool: null
    readonly property bool isLive: !!tool && tool.isLive === true
    readonly property bool isRecording: !!tool && tool.isRecording === true
    readonly property bool isBusy: !!tool && tool.isBusy === true
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property alias stopButton: _stop

    // The stop button was pressed; a recording hides the palette until its file is saved.
    signal stopped(bool wasLive)

    width: Rules.toolSize(isLive).width * unit
    height: Rules.toolSize(isLive).height * unit
    radius: 16 * unit
    backgroundColor: "#f3ffffff"
    title: "Mirvale recorder"

    function stop() {
        if (!tool)
            return
        const live = isLive
        tool.stopFromPanel()
        stopped(live)
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 24 * _panel.unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12 * _panel.unit

        Row {
            visible: _panel.isLive
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6 * _panel.unit

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 12 * _panel.unit
                height: width
                radius: width / 2
                color: Rules.recordingColor
            }
            Text {
                text: qsTr("LIVE")
                font.pixelSize: 20 * _panel.unit
                font.bold: true
                color: Rules.recordingColor
            }
        }

        Text {
            objectName: "floatingRecorderTime"
            anchors.verticalCenter: parent.verticalCenter
            text: _panel.tool ? _panel.tool.recorderInformation : ""
            font.pixelSize: 24 * _panel.unit
            color: Rules.timeColor(_panel.isRecording, _panel.isBusy)
        }
    }

    XRoundColorButton {
        id: _stop

        objectName: "floatingRecorderStop"
        anchors.right: parent.right
        anchors.rightMargin: 16 * _panel.unit
        anchors.verticalCenter: parent.verticalCenter
        width: 88 * _panel.unit
        height: 48 * _panel.unit
        text: qsTr("Stop")
        style: styles.defaultBlue
        enabled: Rules.stopEnabled(_panel.isRecording, _panel.isBusy)
        onClicked: _panel.stop()
    }
}
