import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLScoreRules.js" as Rules

// The score board's list chooser: the "Local device" label, the user's lists (each with an edit
// icon) and "Import CSV"; Cancel goes back to the count page, Confirm puts the chosen list on the
// board.
Item {
    id: _chooser

    property var board
    readonly property real unit: MVLStyle.uiScaleFactor

    signal importRequested()

    Text {
        id: _shown
        objectName: "scoreChosenList"
        x: 40 * _chooser.unit
        y: 16 * _chooser.unit
        width: parent.width - 80 * _chooser.unit
        elide: Text.ElideRight
        text: _chooser.board.userListCount === 0 ? qsTr("No list")
                                                 : _chooser.board.listData[_chooser.board.currentListIndex].name
        font.pixelSize: 26 * _chooser.unit
        color: "#333333"
    }

    ListView {
        id: _lists
        objectName: "scoreListView"
        anchors.top: _shown.bottom
        anchors.topMargin: 8 * _chooser.unit
        anchors.bottom: _buttons.top
        anchors.bottomMargin: 8 * _chooser.unit
        x: 40 * _chooser.unit
        width: parent.width - 80 * _chooser.unit
        clip: true
        model: _chooser.board.listData

        delegate: Item {
            id: _entry

            readonly property bool isLabel: index === 0
            readonly property bool isImport: index === _chooser.board.listData.length - 1

            objectName: "scoreList_" + index
            width: ListView.view.width
            height: 44 * _chooser.unit
            enabled: !isImport || _chooser.board.listData.length < Rules.maxListEntries

            Rectangle {
                anchors.fill: parent
                radius: 8 * _chooser.unit
                color: !_entry.isLabel && !_entry.isImport && index === _chooser.board.currentListIndex
                       ? "#1a4a6ee4" : "transparent"
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 12 * _chooser.unit
                anchors.right: _edit.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: _entry.isLabel ? qsTr("Local device") : _entry.isImport ? qsTr("Import CSV") : modelData.name
                font.pixelSize: 22 * _chooser.unit
                color: _entry.isLabel ? "#8c8c8c" : _entry.isImport ? (_entry.enabled ? "#4a6ee4" : "#b3b3b3")
                                                                    : "#333333"
            }
            MouseArea {
                anchors.fill: parent
                enabled: !_entry.isLabel
                onClicked: _entry.isImport ? _chooser.importRequested() : _chooser.board.selectList(index)
            }
            MVLIconImage {
                id: _edit
                objectName: "scoreListEdit_" + index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28 * _chooser.unit
                height: width
                visible: !_entry.isLabel && !_entry.isImport
                pictureName: "widget/list_edit"
                MouseArea {
                    anchors.fill: parent
                    onClicked: _chooser.board.openListEditor(index, false)
                }
            }
        }
    }

    Row {
        id: _buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 * _chooser.unit
        spacing: 24 * _chooser.unit
        XRoundColorButton {
            objectName: "scoreChooserCancel"
            text: qsTr("Cancel")
            onClicked: _chooser.board.cancelChooser()
        }
        XRoundColorButton {
            objectName: "scoreChooserConfirm"
            text: qsTr("Confirm")
            enabled: _chooser.board.userListCount > 0
            onClicked: _chooser.board.confirmChooser()
        }
    }
}
