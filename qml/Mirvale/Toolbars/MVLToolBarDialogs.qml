import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The main toolbar's shared dialogs. Each answer that continues something runs the waiting
// callback at most once; a dialog closed another way drops it. `shown` is the dialog opened
// last, for whoever needs to see or dismiss what the toolbar says at the moment.
Item {
    id: _dialogs

    // Saving the scene, for the cloud save warning's "Save": (saveType, type, callback).
    property var saveScene: null
    // The room view whose room the cloud save warning's "Cancel" closes.
    property var cloud: Mirvale.cloud

    property QtObject shown: _loadWarning
    readonly property var _all: [_warning, _message, _loadWarning, _threeDWarning, _saveFileWarning,
                                 _openCamera, _cloudSaveWarning, _cloudFail]
    // What the toolbar says at the moment: the text of the dialog opened last, whether any shared
    // dialog is open, and a close() that dismisses them all (dropping what they wait for).
    readonly property QtObject current: QtObject {
        readonly property string text: _dialogs.shown ? _dialogs.shown.text : ""
        readonly property bool opened: _dialogs._all.some(dialog => dialog.opened)
        readonly property bool visible: _dialogs._all.some(dialog => dialog.visible)

        function close() {
            _dialogs._all.forEach(dialog => dialog.close())
        }
    }

    readonly property alias warningDialog: _warning
    readonly property alias messageDialog: _message
    readonly property alias loadWarningDialog: _loadWarning
    readonly property alias threeDWarningDialog: _threeDWarning
    readonly property alias saveFileWarningDialog: _saveFileWarning
    readonly property alias openCameraDialog: _openCamera
    readonly property alias cloudSaveWarningDialog: _cloudSaveWarning
    readonly property alias cloudFailDialog: _cloudFail

    // A message, with "Learn more" showing `details` in the message dialog when given.
    function openWarning(message, details) {
        _warning.contentText = message
        _warning.details = details || ""
        _warning.openFor(_warning.details !== "")
        shown = _warning
    }

    function openMessage(message, alignment) {
        _message.contentText = message
        _message.textAlignment = alignment === undefined ? Text.AlignHCenter : alignment
        _message.open()
        shown = _message
    }

    // A load or save problem. While the warning shows, a further message replaces the text and
    // its callback waits with the first: OK runs them all, once.
    function openLoadWarning(message, callback) {
        _loadWarning.contentText = message
        if (typeof callback === "function")
            _loadWarning.callbacks.push(callback)
        if (!_loadWarning.visible)
            _loadWarning.open()
        shown = _loadWarning
    }

    function openThreeDWarning(callback) {
        _threeDWarning.callback = typeof callback === "function" ? callback : null
        _threeDWarning.open()
        shown = _threeDWarning
    }

    // The failed save's question; "Save as new file" runs `saveAsNew`.
    function openSaveFileWarning(message, saveAsNew) {
        _saveFileWarning.contentText = message
        _saveFileWarning.callback = typeof saveAsNew === "function" ? saveAsNew : null
        _saveFileWarning.open()
        shown = _saveFileWarning
    }

    function openCameraQuestion(callback) {
        _openCamera.callback = typeof callback === "function" ? callback : null
        _openCamera.open()
        shown = _openCamera
    }

    function openCloudSaveWarning(message, callback) {
        _cloudSaveWarning.contentText = message
        _cloudSaveWarning.callback = typeof callback === "function" ? callback : null
        _cloudSaveWarning.open()
        shown = _cloudSaveWarning
    }

    function openCloudFail(message) {
        _cloudFail.contentText = message
        _cloudFail.open()
        shown = _cloudFail
    }

    // Hands out the waiting callback of `dialog` and forgets it, so that it runs once.
    function _take(dialog) {
        const callback = dialog.callback
        dialog.callback = null
        return callback
    }

    function _run(callback) {
        if (typeof callback === "function")
            callback()
    }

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
            _dialogs.openMessage(details, Text.AlignLeft)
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
            waiting.forEach(callback => _dialogs._run(callback))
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
            const callback = _dialogs._take(_threeDWarning)
            close()
            _dialogs._run(callback)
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
            _dialogs._take(_saveFileWarning)
            close()
        }
        onAccepted: {
            const callback = _dialogs._take(_saveFileWarning)
            close()
            _dialogs._run(callback)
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
            _dialogs._take(_openCamera)
            close()
        }
        onAccepted: {
            const callback = _dialogs._take(_openCamera)
            close()
            _dialogs._run(callback)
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
            _dialogs._take(_cloudSaveWarning)
            close()
            if (_dialogs.cloud && typeof _dialogs.cloud.closeRoom === "function")
                _dialogs.cloud.closeRoom()
        }
        onDiscard: {
            const callback = _dialogs._take(_cloudSaveWarning)
            close()
            _dialogs._run(callback)
        }
        onAccepted: {
            const callback = _dialogs._take(_cloudSaveWarning)
            close()
            const scene = Mirvale.sceneModel
            const source = scene ? scene.sourceUrl.toString() : ""
            const suffix = source !== "" ? MVLContext.urlFileSuffix(source) : ""
            if (typeof _dialogs.saveScene === "function")
                _dialogs.saveScene("save", suffix, callback)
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
