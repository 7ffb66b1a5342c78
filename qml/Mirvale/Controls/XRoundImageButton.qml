import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// A round colour button showing an image in its middle, which can spin (one turn per 3000 ms),
// and a tooltip while hovered.
XRoundColorButton {
    id: _button

    property url image
    property size imageSize: Qt.size(0, 0)
    property bool isImageRotating: false
    property string tipText

    contentItem: Item {
        implicitWidth: _image.implicitWidth
        implicitHeight: _image.implicitHeight

        Image {
            id: _image

            anchors.centerIn: parent
            source: _button.image
            sourceSize: _button.imageSize.width > 0 ? _button.imageSize : undefined
            fillMode: Image.PreserveAspectFit

            RotationAnimation on rotation {
                running: _button.isImageRotating
                from: 0
                to: 360
                duration: 3000
                loops: Animation.Infinite
                onRunningChanged: {
                    if (!running)
                        _image.rotation = 0
                }
            }
        }
    }

    MVLToolTip {
        contentText: _button.tipText
        visible: _button.hovered && !_button.pressed && _button.tipText !== ""
    }
}
