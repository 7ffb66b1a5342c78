import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls
import "MVLToolPopRules.js" as Rules

// The eraser pop: the wiping (finger) eraser, the stroke-deleting eraser and "Clear all". The
// finger eraser would wipe other members' strokes, so a host lends it only while no member may
// edit; a room client has neither it nor "Clear all".
MVLAnimatedItem {
    id: _pop

    property Item editor: Mirvale.editor
    property int lastEraserMode: MVLStyle.fingerEraserMode
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property var cloud: editor ? editor.cloud : null
    readonly property bool isRoomClient: !!editor && editor.isRoomClient === true
    readonly property bool isFingerEraserEnabled: !editor || editor.isHosting !== true
                                                  || !cloud || cloud.editableCount === 0
    readonly property int currentMode: editor && typeof editor.mode === "number" ? editor.mode : -1
    readonly property alias clearDialog: _clearDialog
    readonly property int visibleButtonCount: (_finger.visible ? 1 : 0) + 1 + (_clearAll.visible ? 1 : 0)

    signal aboutToClose()

    width: Rules.rowWidth(visibleButtonCount, 72 * unit, 10 * unit)

    function chooseFingerEraser() {
        if (!isFingerEraserEnabled)
            return
        if (editor.mode !== MVLStyle.fingerEraserMode)
            MVLDataCollection.fire(MVLDataCollection.B_ERASER, MVLDataCollection.ERASER, "line")
        editor.mode = MVLStyle.fingerEraserMode
        lastEraserMode = MVLStyle.fingerEraserMode
    }

    function chooseStrokeEraser() {
        if (editor.mode !== MVLStyle.eraseMode)
            MVLDataCollection.fire(MVLDataCollection.B_ERASER, MVLDataCollection.ERASER, "area")
        editor.mode = MVLStyle.eraseMode
        lastEraserMode = MVLStyle.eraseMode
    }

    function askClearAll() {
        _clearDialog.open()
        aboutToClose()
    }

    function clearAll() {
        editor.deleteAllItems()
        editor.mode = editor.lastPenMode
        MVLDataCollection.fire(MVLDataCollection.B_ERASER, MVLDataCollection.ERASER, "clearall")
    }

    // A finger eraser taken away hands over to the stroke-deleting one.
    onIsFingerEraserEnabledChanged: {
        if (isFingerEraserEnabled)
            return
        if (lastEraserMode === MVLStyle.fingerEraserMode)
            lastEraserMode = MVLStyle.eraseMode
        if (editor && editor.mode === MVLStyle.fingerEraserMode)
            editor.mode = MVLStyle.eraseMode
    }

    // Presentation mode switched: an eraser in use stays the one to go back to.
    function followPresentationMode() {
        const mode = editor ? editor.mode : -1
        if (mode === MVLStyle.fingerEraserMode || mode === MVLStyle.eraseMode)
            lastEraserMode = mode
    }

    // Off for a pop whose toolbar calls followPresentationMode() itself on every switch.
    property bool followsPresentationMode: true

    Connections {
        target: Mirvale
        enabled: _pop.followsPresentationMode
        function onIsPresentationModeChanged() { _pop.followPresentationMode() }
    }

    MVLToolPopBackground {
        anchors.fill: parent
        shadowRadius: 8
    }

    Row {
        anchors.centerIn: parent
        spacing: 10 * _pop.unit

        MVLToolPopButton {
            id: _finger
            objectName: "fingerEraserButton"
            iconName: "free_eraser"
            tipText: qsTr("Finger eraser")
            visible: !_pop.isRoomClient
            enabled: _pop.isFingerEraserEnabled
            isCurrent: _pop.currentMode === MVLStyle.fingerEraserMode
            onClicked: _pop.chooseFingerEraser()
        }
        MVLToolPopButton {
            objectName: "strokeEraserButton"
            iconName: "object_eraser"
            tipText: qsTr("Strikethrough eraser")
            isCurrent: _pop.currentMode === MVLStyle.eraseMode
            onClicked: _pop.chooseStrokeEraser()
        }
        MVLToolPopButton {
            id: _clearAll
            objectName: "clearAllButton"
            iconName: "eraser_all"
            tipText: qsTr("Clear all")
            visible: !_pop.isRoomClient
            onClicked: _pop.askClearAll()
        }
    }

    Dialog {
        id: _clearDialog
        objectName: "clearAllDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: ""
        onAccepted: _pop.clearAll()

        Label {
            text: qsTr("Do you want to clear all contents in this page?")
            textFormat: Text.PlainText
        }

        footer: DialogButtonBox {
            Button {
                objectName: "clearAllCancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "clearAllOk"
                text: qsTr("OK")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
