import QtQuick
import Mirvale.Controls

// The parts of the editor hub that media views call, recording what they are asked: the real
// media pops, the media warning, the toolbar's import error, snapshots and the command stack.
Item {
    id: _editor
    anchors.fill: parent
    // Above the views, as the editor's pops are above the canvas.
    z: 100

    property var warnings: []
    property var snapshots: []
    property var discarded: []
    // The page navigator or a thumbnail strip is open; hidePageNavigators() closes them.
    property bool isPageNavigatorShown: false
    property int navigatorHides: 0
    readonly property alias mediaRateController: _rate
    readonly property alias mediaVolumeController: _volume
    readonly property QtObject toolBar: QtObject {
        property bool hasImportError: false
        // Whether one of the toolbar's pops is open.
        property bool isBarOpened: false
    }
    readonly property QtObject commandStack: QtObject {
        function discard(command) { _editor.discarded = _editor.discarded.concat([command]) }
    }

    function openMediaWarning(message) { warnings = warnings.concat([message]) }
    function takeItemSnapshot(item) { snapshots = snapshots.concat([item]) }
    function hidePageNavigators() {
        ++navigatorHides
        isPageNavigatorShown = false
    }

    MVLMediaRateController {
        id: _rate
        z: 10
    }
    MVLMediaVolumeController {
        id: _volume
        z: 10
    }
}
