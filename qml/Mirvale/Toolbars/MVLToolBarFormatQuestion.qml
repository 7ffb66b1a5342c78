import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The file flows' question on saving over an IWB file (IWB keeps less than the own format), made
// by MVLToolBarFileFlows when first asked; `flows` is that owner. It holds the waiting save.
MVLCustomDialog {
    id: _formatQuestion

    property Item flows: null
    // The save waiting for the answer: { saveType, type, callback }.
    property var pending: null

    function ask(save) {
        pending = save
        open()
    }

    function take() {
        const save = pending
        pending = null
        close()
        return save
    }

    objectName: "formatQuestion"
    isSpecialCase: true
    contentText: qsTr("IWB format do not support complete features in this whiteboard. Please save as Mirvale format to keep all the content.")
    buttonList: [
        { title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
        { title: qsTr("Save as IWB"), role: DialogButtonBox.NoRole },
        { title: qsTr("Save as Mirvale"), role: DialogButtonBox.YesRole }
    ]
    onRejected: {
        take()
        _formatQuestion.flows.saveCancelled()
    }
    onNo: {
        const save = take()
        const scene = _formatQuestion.flows.sceneLoader ? _formatQuestion.flows.sceneLoader.scene : null
        if (!save || !scene)
            return
        _formatQuestion.flows.completeSave(scene.sourceUrl, save.saveType, "iwb", save.callback)
    }
    onYes: {
        const save = take()
        const scene = _formatQuestion.flows.sceneLoader ? _formatQuestion.flows.sceneLoader.scene : null
        if (!save || !scene)
            return
        save.type = "mirvale"
        _formatQuestion.flows.askFileName(save, scene)
    }
}
