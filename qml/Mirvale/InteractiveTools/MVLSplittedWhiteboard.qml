import QtQuick

// The split whiteboard while it is not part of the program. Nothing opens it yet (its chooser is
// not built either); a loaded one shows no panes and takes no touch. finish() ends it as the
// exit button would.
Item {
    id: _splittedWhiteboard

    // Two or three panes.
    property int splittedNumber: 2
    readonly property bool isDirty: false

    signal minimized()
    signal finished()

    function finish() {
        finished()
    }
}
