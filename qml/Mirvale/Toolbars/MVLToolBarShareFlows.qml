import QtQuick
import Mirvale
import Mirvale.Controls

// The toolbar's share flows: export sharing (QR code, mail) and becoming the host of a room
// with the uploads that takes. The toolbar makes one and forwards to it.
Item {
    id: _flows

    // The toolbar hosting these flows: its editor and warning dialog.
    property Item toolBar: null
    readonly property var editor: toolBar ? toolBar.editor : null

    function handleBecomeHost() {
        console.info("[SKIP] MVLToolBar.handleBecomeHost: not built yet")
        return false
    }

    function handleBecomeHostFailed() {
        console.info("[SKIP] MVLToolBar.handleBecomeHostFailed: not built yet")
        return false
    }
}
