import QtQuick
import Mirvale

// The main toolbar's shared dialogs. Each answer that continues something runs the waiting
// callback at most once; a dialog closed another way drops it. `shown` is the dialog opened
// last, for whoever needs to see or dismiss what the toolbar says at the moment.
//
// The dialogs are made together when the first of them is needed (dialogsNow()); until then
// `dialogSet` and the names of the single dialogs are null.
Item {
    id: _dialogs

    // Saving the scene, for the cloud save warning's "Save": (saveType, type, callback).
    property var saveScene: null
    // The room view whose room the cloud save warning's "Cancel" closes.
    property var cloud: Mirvale.cloud

    property QtObject shown: null
    // The made dialogs (MVLToolBarDialogSet); null until one is needed.
    readonly property Item dialogSet: _made
    property Item _made: null
    readonly property var _all: _made ? _made.all : []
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

    readonly property QtObject warningDialog: _made ? _made.warning : null
    readonly property QtObject messageDialog: _made ? _made.message : null
    readonly property QtObject loadWarningDialog: _made ? _made.loadWarning : null
    readonly property QtObject threeDWarningDialog: _made ? _made.threeDWarning : null
    readonly property QtObject saveFileWarningDialog: _made ? _made.saveFileWarning : null
    readonly property QtObject openCameraDialog: _made ? _made.openCamera : null
    readonly property QtObject cloudSaveWarningDialog: _made ? _made.cloudSaveWarning : null
    readonly property QtObject cloudFailDialog: _made ? _made.cloudFail : null

    // The dialogs, made now when they do not exist yet.
    function dialogsNow() {
        if (_made)
            return _made
        const component = Qt.createComponent(Qt.resolvedUrl("MVLToolBarDialogSet.qml"))
        const made = component.status === Component.Ready ? component.createObject(_dialogs, { owner: _dialogs })
                                                          : null
        if (!made)
            console.warn("[FAIL] MVLToolBarDialogs.dialogsNow:", component.errorString())
        _made = made
        return made
    }

    // A message, with "Learn more" showing `details` in the message dialog when given.
    function openWarning(message, details) {
        const warning = dialogsNow().warning
        warning.contentText = message
        warning.details = details || ""
        warning.openFor(warning.details !== "")
        shown = warning
    }

    function openMessage(message, alignment) {
        const dialog = dialogsNow().message
        dialog.contentText = message
        dialog.textAlignment = alignment === undefined ? Text.AlignHCenter : alignment
        dialog.open()
        shown = dialog
    }

    // A load or save problem. While the warning shows, a further message replaces the text and
    // its callback waits with the first: OK runs them all, once.
    function openLoadWarning(message, callback) {
        const warning = dialogsNow().loadWarning
        warning.contentText = message
        if (typeof callback === "function")
            warning.callbacks.push(callback)
        if (!warning.visible)
            warning.open()
        shown = warning
    }

    function openThreeDWarning(callback) {
        const warning = dialogsNow().threeDWarning
        warning.callback = typeof callback === "function" ? callback : null
        warning.open()
        shown = warning
    }

    // The failed save's question; "Save as new file" runs `saveAsNew`.
    function openSaveFileWarning(message, saveAsNew) {
        const warning = dialogsNow().saveFileWarning
        warning.contentText = message
        warning.callback = typeof saveAsNew === "function" ? saveAsNew : null
        warning.open()
        shown = warning
    }

    function openCameraQuestion(callback) {
        const question = dialogsNow().openCamera
        question.callback = typeof callback === "function" ? callback : null
        question.open()
        shown = question
    }

    function openCloudSaveWarning(message, callback) {
        const warning = dialogsNow().cloudSaveWarning
        warning.contentText = message
        warning.callback = typeof callback === "function" ? callback : null
        warning.open()
        shown = warning
    }

    function openCloudFail(message) {
        const dialog = dialogsNow().cloudFail
        dialog.contentText = message
        dialog.open()
        shown = dialog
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
}
