import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The main toolbar's menu, a vertical pop with the global commands: settings, export, open
// files, new whiteboard and exit. It owns the question "Do you want to save all pages?" that
// every command replacing the scene asks first.
Item {
    id: _menu

    // The editor whose scene the commands work on.
    property var editor: Mirvale.editor
    property alias exportEnabled: _exportButton.enabled
    // The settings dialog, made in idle time after start-up or by settingsNow(); null until then.
    readonly property var settings: _settingsLazy.item ? _settingsLazy.item.view : null
    readonly property alias exportPop: _exportPop
    readonly property alias saveQuestion: _saveQuestion
    readonly property alias leaveQuestion: _leaveQuestion
    readonly property bool opened: visible

    // The cloud view's mode of a member who joined someone else's room.
    readonly property int modeClient: 2
    readonly property bool isRoomClient: !!Mirvale.cloud && Mirvale.cloud.mode === modeClient

    readonly property real _unit: MVLStyle.uiScaleFactor

    // A 60-unit round button with a picture (qrc:/image/button/menu_{iconName}_normal.svg, or
    // _select.svg while pressed) and a tooltip.
    component MenuButton: MVLButton {
        id: _menuButton

        property string iconName

        width: 60 * _menu._unit
        height: 60 * _menu._unit
        radius: width / 2
        color: pressed ? MVLStyle.buttonDefaultColor : (hovered ? "#f0f0f0" : "white")
        opacity: enabled ? 1 : 0.4

        Image {
            anchors.centerIn: parent
            width: 32 * _menu._unit
            height: width
            sourceSize: Qt.size(width, height)
            source: "qrc:/image/button/menu_" + _menuButton.iconName
                    + (_menuButton.pressed ? "_select" : "_normal") + ".svg"
        }
    }

    // One of "image", "pdf", "iwb", "mirvale", "qrcode" or "mail".
    signal aboutToExport(string type)

    function open() {
        visible = true
    }

    function close() {
        closeSubPops()
        visible = false
    }

    function closeSubPops() {
        _exportPop.close()
    }

    // Ends any editing, then runs callback unless the user keeps the scene: at once when there
    // is nothing to undo, else after "Don't Save", or after "Save" once the save succeeded.
    // "Cancel" (not offered when notCancelable) drops the callback.
    function openSaveWarning(callback, notCancelable) {
        if (editor && editor.finishEditing)
            editor.finishEditing()
        const stack = editor ? editor.commandStack : null
        if (!stack || !stack.canUndo) {
            if (callback)
                callback()
            return
        }
        _saveQuestion.ask(callback, !notCancelable)
    }

    // Leaves the application: at once while editing alone, else after leaving the room.
    function exitApp() {
        Mirvale.isAppExiting = true
        if (Mirvale.isLocalEditing || !Mirvale.cloud) {
            Mirvale.quit()
            return
        }
        Mirvale.cloud.quit(function() { Mirvale.quit() })
    }

    // The exit button: a room member without control leaves without saving; anyone else is
    // asked to save first.
    function requestExit() {
        MVLDataCollection.fire(MVLDataCollection.A_EXIT, MVLDataCollection.EXIT)
        closeSubPops()
        if (isRoomClient && !Mirvale.isUserControlled)
            _leaveQuestion.open()
        else
            openSaveWarning(exitApp)
    }

    function newWhiteboard() {
        MVLDataCollection.fire(MVLDataCollection.A_NEWWHITEBOARD, MVLDataCollection.NEWWHITEBOARD)
        closeSubPops()
        openSaveWarning(function() { _menu.editor.resetScene() })
    }

    function openFiles() {
        closeSubPops()
        openSaveWarning(function() { _menu.editor.openScene() })
    }

    function openSettings() {
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.SETTINGS)
        closeSubPops()
        settingsNow().open()
    }

    // The settings dialog, made now if it does not exist yet.
    function settingsNow() {
        return _settingsLazy.get().view
    }

    // The editor's save under the scene's current name and type.
    function _saveCurrentScene(callback) {
        const loader = editor ? editor.sceneLoader : null
        const scene = loader ? loader.scene : null
        const suffix = scene ? MVLContext.urlFileSuffix(scene.sourceUrl) : ""
        const saver = editor && editor.saveScene ? editor : (editor ? editor.toolBar : null)
        if (!saver) {
            console.warn("[FAIL] MVLMenuToolBar: no editor to save the scene")
            return
        }
        saver.saveScene("save", suffix, callback)
    }

    visible: false
    width: 60 * _unit + 2 * 14 * _unit
    height: _buttons.height + 2 * 14 * _unit

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
        border.color: "#14000000"
    }

    Column {
        id: _buttons

        x: 14 * _menu._unit
        y: 14 * _menu._unit
        spacing: 4 * _menu._unit

        MenuButton {
            id: _settingsButton

            objectName: "settingsButton"
            iconName: "settings"
            tipText: qsTr("Settings")
            onClicked: _menu.openSettings()

            // An update is offered.
            Rectangle {
                objectName: "updateDot"
                width: 12 * _menu._unit
                height: width
                radius: width / 2
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6 * _menu._unit
                color: "#e74646"
                border.color: "white"
                border.width: 2 * _menu._unit
                visible: !!Mirvale.appUpdate && Mirvale.appUpdate.needUpdate()
            }
        }
        MenuButton {
            id: _exportButton

            objectName: "exportButton"
            iconName: "export"
            tipText: qsTr("Export")
            onClicked: _exportPop.opened ? _exportPop.close() : _exportPop.open()
        }
        MenuButton {
            objectName: "openFilesButton"
            iconName: "open_files"
            tipText: qsTr("Open files")
            visible: !_menu.isRoomClient
            enabled: Mirvale.isLocalEditing
            onClicked: _menu.openFiles()
        }
        MenuButton {
            objectName: "newWhiteboardButton"
            iconName: "new_whiteboard"
            tipText: qsTr("New whiteboard")
            visible: !_menu.isRoomClient
            onClicked: _menu.newWhiteboard()
        }
        MenuButton {
            objectName: "exitButton"
            iconName: "exit"
            tipText: qsTr("Exit")
            onClicked: _menu.requestExit()
        }
    }

    MVLExportPop {
        id: _exportPop

        startX: _menu.width
        startY: _exportButton.y
        endX: _menu.width + 8 * _menu._unit
        endY: _exportButton.y + _buttons.y
        // Over a toolbar at the bottom the menu's foot rests on the bar: the pop stays above it.
        floorY: (_menu.editor?.isPortrait ?? MVLStyle.isPortrait) ? Infinity : _menu.height
        onAboutToExport: (type) => _menu.aboutToExport(type)
    }

    MVLLazyItem {
        id: _settingsLazy

        parentItem: _menu
        // A popup is no item: the holder makes it belong to the menu like the others.
        source: Qt.resolvedUrl("MVLSettingsViewHolder.qml")
    }

    Component.onCompleted: _settingsLazy.prepare()

    MVLCustomDialog {
        id: _saveQuestion

        // The command waiting for the answer.
        property var callback: null
        property bool cancelable: true

        function ask(pending, withCancel) {
            callback = pending || null
            cancelable = withCancel
            open()
        }

        function take() {
            const pending = callback
            callback = null
            close()
            return pending
        }

        isSpecialCase: true
        contentText: qsTr("Do you want to save all pages?")
        buttonList: (cancelable ? [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole }] : []).concat([
            { title: qsTr("Don't Save"), role: DialogButtonBox.DestructiveRole },
            { title: qsTr("Save"), role: DialogButtonBox.AcceptRole }
        ])

        onRejected: take()
        onDiscard: {
            const pending = take()
            if (pending)
                pending()
        }
        onAccepted: _menu._saveCurrentScene(take())
    }

    MVLCustomDialog {
        id: _leaveQuestion

        titleText: qsTr("About to leave Mirvale Room?")
        contentText: qsTr("The content currently being edited will not be saved. Are you sure you want to leave?")
        textAlignment: Text.AlignLeft
        buttonList: [
            { title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
            { title: qsTr("Exit"), role: DialogButtonBox.AcceptRole }
        ]
        onRejected: close()
        onAccepted: {
            close()
            _menu.exitApp()
        }
    }
}
