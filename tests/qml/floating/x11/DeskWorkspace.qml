import QtQuick

// The whiteboard's place in the main window: a white page. Its screens are settled at once.
Rectangle {
    signal screenDetected()

    objectName: "deskWorkspace"
    color: "white"
    Component.onCompleted: screenDetected()
}
