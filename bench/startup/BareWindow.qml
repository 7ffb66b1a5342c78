import QtQuick
import QtQuick.Controls

// The smallest root the program could have: the baseline of the start-up benchmark.
ApplicationWindow {
    width: 1280
    height: 720
    visible: true
    color: "white"

    function openProject(url) {
    }

    function release() {
    }
}
