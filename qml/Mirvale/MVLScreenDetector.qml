import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls

// Chooses the screen the application shows on. checkScreen() asks, when more than one screen
// is attached, whether to use the second; afterwards a screen plugged in while running brings
// a notice that a restart is needed to use it (once per burst of screen changes).
Item {
    id: _detector

    // The screens counted; tests hand in their own list (an X server cannot plug screens).
    property var screens: Qt.application.screens
    // The number of screens at the last count.
    property int screenCount: 1
    // Set by the first checkScreen(); before it, screen changes are not watched.
    property bool isWatching: false
    // How long a burst of screen changes is waited out before the screens are counted again.
    property int plugDelay: 1000

    readonly property alias monitorQuestion: _question
    readonly property alias plugNotice: _plugNotice

    signal checkFinished()

    function checkScreen() {
        screenCount = screens.length
        isWatching = true
        if (screenCount > 1) {
            _question.open()
            return
        }
        checkFinished()
    }

    function prefer(index) {
        const count = _detector.screens.length
        if (count === 0)
            return
        MVLContext.preferredScreen = _detector.screens[Math.min(index, count - 1)].name
    }

    function recount() {
        const count = screens.length
        if (count > screenCount)
            _plugNotice.open()
        screenCount = count
    }

    onScreensChanged: {
        if (isWatching)
            MVLContext.postUniqueLater(_detector, "screenPlug", plugDelay, _detector.recount)
    }

    MVLCustomDialog {
        id: _question

        contentText: qsTr("Do you want to display Mirvale6 on the second monitor?")
        buttonList: [
            { title: qsTr("No"), role: DialogButtonBox.NoRole },
            { title: qsTr("Yes"), role: DialogButtonBox.YesRole }
        ]
        onNo: {
            _detector.prefer(0)
            close()
        }
        onYes: {
            _detector.prefer(1)
            close()
        }
        onClosed: _detector.checkFinished()
    }

    MVLCustomDialog {
        id: _plugNotice

        contentText: qsTr("Extra monitor plugged, restart if you want to display on second monitor.")
        buttonList: [
            { title: qsTr("Accept"), role: DialogButtonBox.AcceptRole }
        ]
        onAccepted: close()
    }
}
