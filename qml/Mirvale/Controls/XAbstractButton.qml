import QtQuick
import QtQuick.Controls.Basic

// The base of the round button family: a plain button whose background fills its whole height.
Button {
    topInset: 0
    bottomInset: 0
}
