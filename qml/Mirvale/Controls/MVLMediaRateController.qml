import QtQuick

// The playback-rate pop of the audio and video views: the rates in a white pill, the player's
// current one highlighted. Choosing one applies it without losing the play state, then closes.
MVLMediaPopBase {
    id: _self

    readonly property var rates: ["0.25", "0.5", "0.75", "1.0", "1.5", "2.0"]
    property string currentText: "1.0"

    baseSize: Qt.size(60, 216)

    function openFor(mediaObject, view, position) {
        currentText = rateText(mediaObject ? mediaObject.playbackRate : 1)
        _self.mediaObject = mediaObject
        _self.targetPos = position
        _self.currentView = view
        follow()
    }

    // The entry of `rates` for a playback rate; "1.0" for a rate not offered.
    function rateText(rate) {
        for (let i = 0; i < rates.length; ++i) {
            if (Math.abs(Number(rates[i]) - rate) < 1e-6)
                return rates[i]
        }
        return "1.0"
    }

    function choose(text) {
        currentText = text
        const player = mediaObject
        if (player) {
            const playing = player.playbackState === 1
            if (playing)
                player.pause()
            player.playbackRate = Number(text)
            if (playing)
                player.play()
        }
        close()
    }

    Rectangle {
        id: _pill
        anchors.fill: parent
        radius: width / 2
        color: "#ffffff"
        border.color: "#1a000000"
        border.width: 1

        Column {
            anchors.fill: parent
            anchors.topMargin: _pill.radius / 2
            anchors.bottomMargin: _pill.radius / 2
            Repeater {
                model: _self.rates
                delegate: Rectangle {
                    objectName: "rate_" + modelData
                    required property string modelData
                    readonly property bool highlighted: modelData === _self.currentText
                    width: _pill.width
                    height: (_pill.height - _pill.radius) / _self.rates.length
                    radius: height / 2
                    color: _rateArea.pressed ? "#4c000000"
                                             : (highlighted ? "#4ca5b7f2" : "transparent")
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        color: "#595959"
                        font.pixelSize: Math.max(1, parent.height * 0.45)
                    }
                    MouseArea {
                        id: _rateArea
                        anchors.fill: parent
                        onClicked: _self.choose(parent.modelData)
                    }
                }
            }
        }
    }
}
