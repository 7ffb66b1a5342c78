import QtQuick
import QtQuick.Controls

// Stops a document conversion while its pages are made; made by MVLToolBarImportFlows for the
// first conversion, `flows` is that owner.
Popup {
    id: _cancelPop

    property Item flows: null

    objectName: "cancelConversion"
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height * 0.7 : 0
    z: 200
    modal: false
    closePolicy: Popup.NoAutoClose

    Button {
        text: qsTr("Cancel")
        onClicked: _cancelPop.flows.cancelConversion()
    }
}
