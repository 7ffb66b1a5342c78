import QtQuick

// The countdown card while it is not part of the program: the widgets view keeps its place
// and hides the controls that lead to it.
MVLToolDialog {
    title: qsTr("Countdown")
    isAvailable: false
}
