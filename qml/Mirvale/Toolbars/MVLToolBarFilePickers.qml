import QtQuick
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The file flows' file dialogs (saving under a name, opening a document), made by
// MVLToolBarFileFlows when it first asks for a file; `flows` is that owner.
Item {
    id: _pickers

    property Item flows: null

    readonly property alias saveDialog: _saveDialog
    readonly property alias openDialog: _openDialog

    MVLFileDialog {
        id: _saveDialog

        title: qsTr("Save Mirvale project:")
        fileMode: Platform.FileDialog.SaveFile
        onAccepted: _pickers.flows.saveTo(file)
        onRejected: {
            _pickers.flows.pendingSave = null
            _pickers.flows.saveCancelled()
        }
    }

    MVLFileDialog {
        id: _openDialog

        title: qsTr("Open Mirvale project:")
        fileMode: Platform.FileDialog.OpenFile
        onAccepted: _pickers.flows.openChosen(file)
    }
}
