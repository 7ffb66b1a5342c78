import QtQuick

// A part made from its own file: it notes the frame count of `clock` when it is complete.
Rectangle {
    property var clock: null
    property int madeAtFrame: -1
    property string label: ""

    width: 10
    height: 10
    Component.onCompleted: madeAtFrame = clock ? clock.framesShown : -2
}
