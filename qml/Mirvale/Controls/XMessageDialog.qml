import QtQuick
import QtQuick.Controls.Basic

// A message with one OK button; closing on OK, then emitting accepted().
XCustomDialog {
    id: _dialog

    property string text

    standardButtons: DialogButtonBox.Ok
    width: Math.max(600, implicitWidth)
    height: Math.max(260, implicitHeight)

    Text {
        width: 520
        topPadding: 40
        text: _dialog.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 18
    }
}
