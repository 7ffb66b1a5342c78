import QtQuick
import Mirvale

// The spotlight while it is not part of the program. Its toolbox button is hidden and the editor
// closes a loaded one at once (the editor's spotlight loader says `isAvailable` false); meanwhile
// it darkens nothing and takes no touch. It keeps the values the editor hands in and gives them
// back unchanged when it closes.
Item {
    id: _spotlight

    enum Mode {
        Spotlight,
        Revealer
    }

    enum Shape {
        Circle,
        Square
    }

    readonly property real contourMargin: 10 * MVLStyle.uiScaleFactor
    property rect validRange
    property real opacityValue: 0.8
    property bool fixedRatio: true
    property int widthValue: 400
    property int heightValue: 400
    property bool isRevealer: false
    property int shapeType: MVLSpotlightView.Shape.Circle

    signal aboutToClose(real opacity, bool fixedRatio, int widthValue, int heightValue,
                        bool revealerMode, int shapeType)

    function resetValue(holeRange, opacity, fixedRatio, width, height, isRevealer, shapeType) {
        validRange = holeRange
        opacityValue = opacity
        _spotlight.fixedRatio = fixedRatio
        widthValue = width
        heightValue = height
        _spotlight.isRevealer = isRevealer
        _spotlight.shapeType = shapeType
    }

    // Closing as the close button would: the editor learns the values to remember.
    function close() {
        aboutToClose(opacityValue, fixedRatio, widthValue, heightValue, isRevealer, shapeType)
    }
}
