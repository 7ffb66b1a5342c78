import QtQuick
import QtQuick.Controls

// The root window. It stands until the workspace shell replaces its content.
ApplicationWindow {
    id: _root

    width: 1280
    height: 720
    visible: true
    title: Qt.application.displayName

    property url pendingProject

    // Called by the program for a project named on the command line or handed over by the system.
    function openProject(url) {
        pendingProject = url
    }

    // Called when the application is about to quit: unloads the views before the engine goes.
    function release() {
        _content.active = false
    }

    Loader {
        id: _content
        anchors.fill: parent
        sourceComponent: Rectangle {
            color: "white"
        }
    }
}
