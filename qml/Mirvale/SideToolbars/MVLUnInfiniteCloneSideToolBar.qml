import QtQuick
import Mirvale

// The side toolbar of an infinite-clone selection: its only way back is to cancel the clone.
MVLSideBarFrame {
    id: _bar

    barHeight: 64 * unit
    width: 64 * unit

    MVLSideToolButton {
        objectName: "cancelInfiniteCloneButton"
        source: "qrc:/image/button/infinite_clone_detach.svg"
        tipText: qsTr("Cancel MVCopy")
        onClicked: {
            if (Mirvale.editor.controlMenu)
                Mirvale.editor.controlMenu.hide()
            Mirvale.editor.makeSelectedItemsInfiniteClone(false)
        }
    }
}
