import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The main toolbar's shared dialogs themselves, made by MVLToolBarDialogs when one is first
// needed; `owner` is that holder, which fills them in, opens them and runs what they wait for.
Item {
    id: _set

    property Item owner: null

    readonly property alias warning: _warning
    readonly property alias message: _message
    readonly property alias loadWarning: _loadWarning
    readonly property alias threeDWarning: _threeDWarning
    readonly property alias saveFileWarning: _saveFileWarning
    readonly property alias openCamera: _openCamera
    readonly property alias cloudSaveWarning: _cloudSaveWarning
    readonly property alias cloudFail: _cloudFail
    readonly property var all: [_warning, _message, _loadWarning, _threeDWarning, _saveFileWarning,
                                _openCamera, _cloudSaveWarning, _cloudFail]

    MVLCustomDialog {
        id: _warning

        objectName: "toolBarWarningDialog"
        property string details
        property bool showsDetails: false
        readonly property string text: contentText

        function openFor(showDetails) {
            showsDetails = showDetails
            open()
        }

        buttonList: showsDetails ? [{ title: qsTr("Learn more"), role: DialogButtonBox.RejectRole },
                                    { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
                                 : [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
        onRejected: {
            close()
            _set.owner.openMessage(details, Text.AlignLeft)
        }
    }

    MVLCustomDialog {
        id: _message

        objectName: "toolBarMessageDialog"
        readonly property string text: contentText

        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: {
            close()
            textAlignment = Text.AlignHCenter
        }
    }

    MVLCustomDialog {
        id: _loadWarning

        objectName: "toolBarLoadWarningDialog"
        property var callbacks: []
        readonly property string text: contentText

        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: {
            const waiting = callbacks
            callbacks = []
            close()
            waiting.forEach(callback => _set.owner._run(callback))
        }
        // Closed without an answer (by whoever dismisses it): nothing waits any more.
        onClosed: callbacks = []
    }

    MVLCustomDialog {
        id: _threeDWarning

        objectName: "toolBarThreeDWarningDialog"
        property var callback: null
        readonly property string text: contentText

        contentText: qsTr("Supported 3D images cannot be saved to Mirvale files.")
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: {
            const callback = _set.owner._take(_threeDWarning)
            close()
            _set.owner._run(callback)
        }
    }

    MVLCustomDialog {
        id: _saveFileWarning

        objectName: "toolBarSaveFileWarningDialog"
        property var callback: null
        readonly property string text: contentText

        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("Save as new file"), role: DialogButtonBox.AcceptRole }]
        onRejected: {
            _set.owner._take(_saveFileWarning)
            close()
        }
        onAccepted: {
            const callback = _set.owner._take(_saveFileWarning)
            close()
            _set.owner._run(callback)
        }
    }

    MVLCustomDialog {
        id: _openCamera

        objectName: "toolBarOpenCameraDialog"
        property var callback: null
        readonly property string text: contentText

        contentText: qsTr("Do you want to display external camera source?")
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onRejected: {
            _set.owner._take(_openCamera)
            close()
        }
        onAccepted: {
            const callback = _set.owner._take(_openCamera)
            close()
            _set.owner._run(callback)
        }
    }

    MVLCustomDialog {
        id: _cloudSaveWarning

        objectName: "toolBarCloudSaveWarningDialog"
        property var callback: null
        readonly property string text: contentText

        isSpecialCase: true
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("Don't Save"), role: DialogButtonBox.DestructiveRole },
                     { title: qsTr("Save"), role: DialogButtonBox.AcceptRole }]
        // Cancel abandons the room being opened.
        onRejected: {
            _set.owner._take(_cloudSaveWarning)
            close()
            if (_set.owner.cloud && typeof _set.owner.cloud.closeRoom === "function")
                _set.owner.cloud.closeRoom()
        }
        onDiscard: {
            const callback = _set.owner._take(_cloudSaveWarning)
            close()
            _set.owner._run(callback)
        }
        onAccepted: {
            const callback = _set.owner._take(_cloudSaveWarning)
            close()
            const scene = Mirvale.sceneModel
            const source = scene ? scene.sourceUrl.toString() : ""
            const suffix = source !== "" ? MVLContext.urlFileSuffix(source) : ""
            if (typeof _set.owner.saveScene === "function")
                _set.owner.saveScene("save", suffix, callback)
        }
    }

    MVLCustomDialog {
        id: _cloudFail

        objectName: "toolBarCloudFailDialog"
        readonly property string text: contentText

        buttonList: [{ title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }
}
