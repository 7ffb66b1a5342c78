import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import Mirvale.Controls

// The settings of text recognition in images: the language the OCR button recognises, and how
// further languages are added.
Popup {
    id: _view

    // The editor's tools host and its recognition tool; null before the editor exists.
    readonly property var toolsView: Mirvale.editor ? Mirvale.editor.tools : null
    readonly property var tool: toolsView ? toolsView.ocrTool : null
    // Whether recognition works here; the settings dialog hides this view's row when not.
    readonly property bool isAvailable: !!tool && tool.isAvailable === true
    // The language names, read once when the view is made: the installed data does not change
    // while the program runs.
    property var recognizers: []
    // How languages are added, once the user asked.
    property string noteText: ""
    readonly property real _unit: MVLStyle.uiScaleFactor

    // Takes the language of the entry at index for the next recognitions.
    function choose(index) {
        if (index < 0 || index >= recognizers.length)
            return
        Mirvale.ocrRecognizer = recognizers[index]
        if (tool)
            tool.recognizerIndex = index
    }

    function addLanguage() {
        if (toolsView)
            toolsView.openOcrManagementDialog()
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 928 * _unit
    height: 702 * _unit
    padding: 0
    Component.onCompleted: recognizers = tool ? tool.availableRecognizers : []
    onAboutToShow: {
        if (recognizers.length === 0 && tool)
            recognizers = tool.availableRecognizers
    }

    Connections {
        target: _view.tool
        function onLanguageNoteRequested(note) {
            _view.noteText = note
        }
    }

    background: Rectangle {
        color: "white"
        radius: 16 * _view._unit
        border.color: "#14000000"
    }

    contentItem: Item {
        Text {
            id: _title

            x: 40 * _view._unit
            y: 32 * _view._unit
            text: qsTr("Optical Character Recognition")
            font.pixelSize: 28 * _view._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        Column {
            x: 40 * _view._unit
            y: _title.y + _title.height + 32 * _view._unit
            width: parent.width - 80 * _view._unit
            spacing: 24 * _view._unit

            Item {
                width: parent.width
                height: 72 * _view._unit

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("OCR recognizer selection")
                    font.pixelSize: 22 * _view._unit
                    color: MVLStyle.dialogTextColor
                }
                MVLSettingsComboBox {
                    objectName: "recognizerCombo"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    model: _view.recognizers
                    currentIndex: _view.recognizers.indexOf(Mirvale.ocrRecognizer)
                    onActivated: (index) => _view.choose(index)
                }
            }

            Item {
                width: parent.width
                height: 72 * _view._unit

                Text {
                    objectName: "addLanguageText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Add a language")
                    font.pixelSize: 22 * _view._unit
                    font.underline: true
                    color: "#4f75e8"

                    MouseArea {
                        anchors.fill: parent
                        onClicked: _view.addLanguage()
                    }
                }
            }

            Text {
                objectName: "languageNote"
                width: parent.width
                visible: _view.noteText !== ""
                text: _view.noteText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 18 * _view._unit
                color: MVLStyle.dialogTextColor
            }
        }

        XRoundColorButton {
            objectName: "ocrCloseButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _view._unit
            width: 167 * _view._unit
            height: 56 * _view._unit
            text: qsTr("Close")
            onClicked: _view.close()
        }
    }
}
