import QtQuick
import QtMultimedia as QM
import Qt5Compat.GraphicalEffects

// A video output seen through a brightness effect: `brightness` 1 lifts the picture by 0.35.
// The effect is drawn only while it changes something, so a plain output costs nothing extra.
Item {
    id: _self

    property real brightness: 0
    property alias fillMode: _output.fillMode
    property alias orientation: _output.orientation
    readonly property rect contentRect: _output.contentRect
    readonly property QM.VideoOutput videoOutput: _output
    readonly property var videoSink: _output.videoSink

    QM.VideoOutput {
        id: _output
        anchors.fill: parent
        visible: _self.brightness === 0
    }

    BrightnessContrast {
        anchors.fill: parent
        source: _output
        visible: _self.brightness !== 0
        brightness: 0.35 * _self.brightness
    }
}
