import QtQuick
import QtQuick.Controls.Basic

// The volume pop of the audio and video views: a vertical slider from 0 to 1 bound to the
// player's volume. Letting go of it tells the view (which reports the final volume).
MVLMediaPopBase {
    id: _self

    baseSize: Qt.size(48, 164)

    Rectangle {
        id: _pill
        anchors.fill: parent
        radius: width / 2
        color: "#ffffff"
        border.color: "#1a000000"
        border.width: 1

        Slider {
            id: _slider
            objectName: "volumeSlider"
            anchors.fill: parent
            anchors.topMargin: _pill.radius
            anchors.bottomMargin: _pill.radius
            orientation: Qt.Vertical
            from: 0
            to: 1
            value: _self.mediaObject ? _self.mediaObject.volume : 0
            onMoved: {
                if (_self.mediaObject)
                    _self.mediaObject.volume = value
            }
            onPressedChanged: {
                if (!pressed && _self.currentView && _self.currentView.volumeChangeEnded)
                    _self.currentView.volumeChangeEnded(value)
            }
            background: Item {
                x: _slider.leftPadding + (_slider.availableWidth - width) / 2
                y: _slider.topPadding
                width: 4
                height: _slider.availableHeight
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: "#d9d9d9"
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: _slider.position * parent.height
                    radius: 2
                    color: "#595959"
                }
            }
            handle: Rectangle {
                x: _slider.leftPadding + (_slider.availableWidth - width) / 2
                y: _slider.topPadding + _slider.visualPosition * (_slider.availableHeight - height)
                width: 12
                height: 12
                radius: 6
                color: "#595959"
            }
        }
    }
}
