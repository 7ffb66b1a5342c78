import QtQuick
import Mirvale

// The side toolbar of a locked selection: its only way back is Unlock.
MVLSideBarFrame {
    id: _bar

    barHeight: 64 * unit
    width: 64 * unit

    MVLSideToolButton {
        objectName: "unlockButton"
        iconName: "unlock"
        tipText: qsTr("Unlock")
        onClicked: {
            if (Mirvale.editor.controlMenu)
                Mirvale.editor.controlMenu.hide()
            Mirvale.editor.unlockSelectedItems()
        }
    }
}
