import QtQuick
import QtQuick.Controls
import Mirvale

// The main toolbar's menu: settings, export, open files, new whiteboard and exit. It owns the
// question "Do you want to save all pages?" that every command replacing the scene asks first.
Item {
    id: _menu

    // The editor whose scene the commands work on.
    property var editor: null
    property alias exportEnabled: _exportButton.enabled
    readonly property alias settings: _settingsView
    readonly property alias exportPop: _exportPop

    // One of "image", "pdf", "iwb", "mirvale", "qrcode" or "mail".
    signal aboutToExport(string type)

    // Ends any editing, then runs callback unless the user keeps the scene: at once when there
    // is nothing to undo, else after "Don't Save", or after "Save" once the save succeeded.
    // "Cancel" (not offered when notCancelable) drops the callback.
    function openSaveWarning(callback, notCancelable) {
        if (editor && editor.finishEditing)
            editor.finishEditing()
        var stack = editor ? editor.commandStack : null
        if (!stack || !stack.canUndo) {
            if (callback)
                callback()
            return
        }
        _saveQuestion.callback = callback || null
        _saveQuestion.cancelable = !notCancelable
        _saveQuestion.open()
    }

    function closeSubPops() {
        _exportPop.close()
    }

    width: 88
    height: _buttons.implicitHeight + 28
    visible: false

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
    }

    Column {
        id: _buttons

        anchors.centerIn: parent
        spacing: 4

        Button {
            id: _settingsButton

            objectName: "settingsButton"
            width: 60
            height: 60
            text: qsTr("Settings")
            onClicked: {
                _menu.closeSubPops()
                _settingsView.open()
            }
        }
        Button {
            id: _exportButton

            objectName: "exportButton"
            width: 60
            height: 60
            text: qsTr("Export")
            onClicked: _exportPop.opened ? _exportPop.close() : _exportPop.open()
        }
    }

    MVLExportPop {
        id: _exportPop

        startX: _menu.width
        endX: _menu.width + 8
        endY: _exportButton.y
        onAboutToExport: (type) => _menu.aboutToExport(type)
    }

    MVLSettingsView {
        id: _settingsView
    }

    Dialog {
        id: _saveQuestion

        property var callback: null
        property bool cancelable: true

        function finish(run) {
            var pending = callback
            callback = null
            close()
            if (run && pending)
                pending()
        }

        modal: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.NoAutoClose
        width: 720

        Label {
            text: qsTr("Do you want to save all pages?")
        }

        footer: Row {
            Button {
                objectName: "cancel"
                visible: _saveQuestion.cancelable
                text: qsTr("Cancel")
                onClicked: _saveQuestion.finish(false)
            }
            Button {
                objectName: "dontSave"
                text: qsTr("Don't Save")
                onClicked: _saveQuestion.finish(true)
            }
            Button {
                objectName: "save"
                text: qsTr("Save")
                onClicked: {
                    var pending = _saveQuestion.callback
                    _saveQuestion.callback = null
                    _saveQuestion.close()
                    var scene = _menu.editor.sceneLoader.scene
                    _menu.editor.saveScene("save", scene ? MVLContext.urlFileSuffix(scene.sourceUrl) : "",
                                           pending)
                }
            }
        }
    }
}
