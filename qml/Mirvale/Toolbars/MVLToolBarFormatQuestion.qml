import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The file flows' question on saving over an IWB file (IWB keeps less than the own format), made
// by MVLToolBarFileFlows when first asked; `flows` is that owner. It holds the waiting save.
MVLCustomDialog {
    id: _formatQuestion

    property Item flows: null
    // The save waiting for the answer: { saveType, type, callback, askName }; askName: the file
    // is still to be chosen (a new board, "saveAs").
    property var pending: null
    // The kinds of items on the board that an IWB file leaves out (type keys, "TypeMemo" ...),
    // taken when the question is asked, and their names as the question shows them.
    property var leftOutKinds: []
    readonly property var leftOutNames: {
        const names = []
        for (let i = 0; i < leftOutKinds.length; ++i)
            names.push(kindName(leftOutKinds[i]))
        return names
    }
    readonly property string baseText: qsTr("IWB format do not support complete features in this whiteboard. Please save as Mirvale format to keep all the content.")

    // What the board's items of a kind are called in the question.
    function kindName(kind) {
        switch (kind) {
        case "TypeVectorImage": return qsTr("vector images")
        case "TypeMemo": return qsTr("sticky notes")
        case "TypeAudio": return qsTr("sound clips")
        case "TypeBookmark": return qsTr("link cards")
        case "TypeYoutube": return qsTr("online videos")
        case "TypeSlides": return qsTr("slide shows")
        case "TypeTable": return qsTr("tables")
        case "TypeThreeD": return qsTr("3D models")
        case "TypeRevealer": return qsTr("revealers")
        }
        return qsTr("other items")
    }

    function ask(save) {
        pending = save
        const loader = flows ? flows.sceneLoader : null
        leftOutKinds = loader && loader.scene ? loader.iwbLeftOutKinds(loader.scene) : []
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
    contentText: leftOutNames.length === 0 ? baseText
                 : baseText + "\n\n" + qsTr("These items on this whiteboard will not be saved in the IWB file: %1.")
                                           .arg(leftOutNames.join(", "))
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
        if (save.askName) {
            save.type = "iwb"
            _formatQuestion.flows.askFileName(save, scene)
            return
        }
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
