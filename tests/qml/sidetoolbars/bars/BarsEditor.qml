import QtQuick
import Mirvale

// The real editor with the registry the workspace makes, set up as the application singleton
// sees it, with the test's recording coordinator on the canvas.
Item {
    id: _root

    property alias editor: _editor
    readonly property var canvas: _editor.canvas
    readonly property var page: _editor.canvas.pageModel
    readonly property var commands: _editor.commandStack

    anchors.fill: parent

    MirvaleModule {
        id: _module
    }

    MVLEditor {
        id: _editor

        anchors.fill: parent
        module: _module
    }

    Component.onCompleted: {
        Mirvale.module = _module
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
        _editor.canvas.coordinator = probe.coordinator
    }
    Component.onDestruction: {
        if (Mirvale.editor === _editor) {
            Mirvale.editor = null
            Mirvale.canvas = null
            Mirvale.selection = null
        }
    }

    // The page's newest item.
    function lastItem() {
        const items = page.items
        return items.count > 0 ? items.get(items.count - 1) : null
    }
}
