import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import Mirvale.Controls

// The settings page "Handwriting Recognition": which installed recogniser reads the strokes.
// The choice is stored through the application singleton and takes effect at the next
// recognition. More recognisers come as system packages, which "Add a language" names.
Popup {
    id: _view

    // The editor's handwriting tool.
    property var tool: Mirvale.editor && Mirvale.editor.toolsView ? Mirvale.editor.toolsView.handwriting : null
    // The settings dialog shows this page's row only where a recogniser is installed.
    readonly property bool isAvailable: !!tool && tool.isAvailable === true
    // The recognisers' names, read once when the page is made (or given its tool).
    property var recognizers: []
    readonly property alias languageCombo: _combo
    readonly property alias addLanguageNote: _note
    readonly property real _unit: MVLStyle.uiScaleFactor

    // Stores the recogniser at `index` of the list as the user's choice.
    function choose(index) {
        if (index < 0 || index >= recognizers.length)
            return
        Mirvale.handwritingRecognizer = recognizers[index]
        if (tool)
            tool.recognizerIndex = index
    }

    onToolChanged: recognizers = tool ? tool.availableRecognizers : []
    Component.onCompleted: recognizers = tool ? tool.availableRecognizers : []

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 928 * _unit
    height: 702 * _unit
    padding: 0

    background: Rectangle {
        color: "white"
        radius: _view.height * 0.0228
    }

    contentItem: Item {
        Text {
            id: _title

            x: 40 * _view._unit
            y: 32 * _view._unit
            text: qsTr("Handwriting Recognition")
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
                    text: qsTr("Handwriting recognition language")
                    font.pixelSize: 22 * _view._unit
                    color: MVLStyle.dialogTextColor
                }
                MVLSettingsComboBox {
                    id: _combo

                    objectName: "languageCombo"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 400 * _view._unit
                    model: _view.recognizers
                    currentIndex: _view.recognizers.indexOf(Mirvale.handwritingRecognizer)
                    onActivated: (index) => _view.choose(index)
                }
            }

            Item {
                objectName: "addLanguageRow"
                width: parent.width
                height: 72 * _view._unit

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Add a language")
                    font.pixelSize: 22 * _view._unit
                    color: MVLStyle.dialogTextColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: _note.visible = true
                }
            }

            // There is no system page for recognition languages: they are packages.
            Text {
                id: _note

                objectName: "addLanguageNote"
                visible: false
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("More languages are installed as system packages: tesseract-ocr-<language> for printed handwriting in a Latin script (for example tesseract-ocr-fra), tegaki-zinnia-<language> for Chinese and Japanese characters. Joined-up writing is not recognised.")
                font.pixelSize: 18 * _view._unit
                color: MVLStyle.dialogTextColor
            }
        }

        XRoundColorButton {
            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _view._unit
            width: 167 * _view._unit
            height: 56 * _view._unit
            text: qsTr("Close")
            onClicked: _view.close()
        }
    }
}
