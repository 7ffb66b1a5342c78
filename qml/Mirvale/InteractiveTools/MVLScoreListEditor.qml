import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLScoreRules.js" as Rules

// The score board's list editor: the list's name and its 2 to 8 team names; Finish puts the list
// on the board and keeps it, Delete removes it (not for a CSV import being looked at).
Item {
    id: _editor

    property var board
    readonly property real unit: MVLStyle.uiScaleFactor

    property string name: board.editedListName
    property var teamNames: board.listNames.slice()

    function setTeamName(index, text) {
        const list = teamNames.slice()
        list[index] = text.slice(0, Rules.maxNameLength)
        teamNames = list
    }

    function addTeam() {
        if (teamNames.length < Rules.maxTeams)
            teamNames = teamNames.concat([""])
    }

    function removeTeam(index) {
        if (teamNames.length <= Rules.minTeams)
            return
        const list = teamNames.slice()
        list.splice(index, 1)
        teamNames = list
    }

    Column {
        id: _fields
        x: 40 * _editor.unit
        y: 16 * _editor.unit
        width: parent.width - 80 * _editor.unit
        spacing: 8 * _editor.unit

        Label { text: qsTr("Name"); font.pixelSize: 22 * _editor.unit }
        TextField {
            objectName: "scoreListName"
            width: parent.width
            height: 48 * _editor.unit
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            placeholderText: qsTr("List name")
            maximumLength: Rules.maxNameLength
            text: _editor.name
            font.pixelSize: 22 * _editor.unit
            rightPadding: 44 * _editor.unit
            onTextEdited: _editor.name = text
            XIcon {
                name: "clear"
                color: "#8c8c8c"
                anchors.right: parent.right
                anchors.rightMargin: 8 * _editor.unit
                anchors.verticalCenter: parent.verticalCenter
                visible: _editor.name !== ""
                width: 28 * _editor.unit
                height: width
                MouseArea {
                    anchors.fill: parent
                    onClicked: _editor.name = ""
                }
            }
        }
        Item {
            width: parent.width
            height: 36 * _editor.unit
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Content")
                font.pixelSize: 22 * _editor.unit
            }
            Text {
                objectName: "scoreTeamCounter"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool full: _editor.teamNames.length >= Rules.maxTeams
                text: full ? qsTr("Limit of 8 groups") : _editor.teamNames.length + " / " + Rules.maxTeams
                font.pixelSize: 20 * _editor.unit
                color: full ? "#e74646" : "#595959"
            }
        }
        Repeater {
            model: _editor.teamNames.length
            Item {
                width: _fields.width
                height: 52 * _editor.unit
                TextField {
                    objectName: "scoreTeamName_" + index
                    anchors.left: parent.left
                    anchors.right: _delete.left
                    anchors.rightMargin: 8 * _editor.unit
                    anchors.verticalCenter: parent.verticalCenter
                    height: 44 * _editor.unit
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    placeholderText: qsTr("Team name")
                    maximumLength: Rules.maxNameLength
                    text: _editor.teamNames[index] === undefined ? "" : _editor.teamNames[index]
                    font.pixelSize: 20 * _editor.unit
                    onTextEdited: _editor.setTeamName(index, text)
                }
                XAbstractButton {
                    id: _delete
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40 * _editor.unit
                    height: width
                    enabled: _editor.teamNames.length > Rules.minTeams
                    opacity: enabled ? 1 : 0.4
                    padding: 6 * _editor.unit
                    background: Item {}
                    contentItem: MVLIconImage { pictureName: "widget/delete" }
                    onClicked: _editor.removeTeam(index)
                }
            }
        }
        XTextButton {
            objectName: "scoreAddTeam"
            text: qsTr("Add Content")
            enabled: _editor.teamNames.length < Rules.maxTeams
            onClicked: _editor.addTeam()
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 * _editor.unit
        spacing: 24 * _editor.unit
        XRoundColorButton {
            objectName: "scoreListDelete"
            visible: !_editor.board.isFromCSV
            text: qsTr("Delete")
            onClicked: _deleteQuestion.open()
        }
        XRoundColorButton {
            objectName: "scoreListCancel"
            text: qsTr("Cancel")
            onClicked: _editor.board.cancelListEditor()
        }
        XRoundColorButton {
            objectName: "scoreListFinish"
            text: qsTr("Finish")
            enabled: _editor.name !== ""
            onClicked: _editor.board.finishListEditor(_editor.name, _editor.teamNames)
        }
    }

    XCustomDialog {
        id: _deleteQuestion
        objectName: "scoreDeleteQuestion"
        customButtons: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                        { title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }]
        onAccepted: _editor.board.deleteEditedList()
        Text {
            width: 520 * _editor.unit
            topPadding: 40 * _editor.unit
            bottomPadding: 24 * _editor.unit
            text: qsTr("Are you sure you want to delete this list")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20 * _editor.unit
        }
    }
}
