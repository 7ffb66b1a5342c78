import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import "MVLSpinnerRules.js" as Rules

// The spinner's template editor: name, effect, colour set and the slice texts of a new template
// or of one of the user's, with a preview wheel, CSV import and export, saving and deleting.
Item {
    id: _editor

    property var spinner
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isNew: spinner.editGroup === ""

    property string name
    property int sound: 0
    property int colorSet: 0
    property var slices: ["", ""]

    readonly property var effectNames: [qsTr("None"), qsTr("Celebrate"), qsTr("Badluck")]
    readonly property var colorNames: [qsTr("Default"), qsTr("Warm Color"), qsTr("Cold Color")]

    // Fills the editor from a CSV import: the file's name and entries.
    function take(template) {
        name = template.name
        slices = template.slices
    }

    function setSlice(index, text) {
        const list = slices.slice()
        list[index] = text.slice(0, Rules.maxSliceLength)
        slices = list
    }

    function addSlice() {
        if (slices.length < Rules.maxSlices)
            slices = slices.concat([""])
    }

    function removeSlice(index) {
        if (slices.length <= Rules.minSlices)
            return
        const list = slices.slice()
        list.splice(index, 1)
        slices = list
    }

    // Moves slice `from` to the place of slice `to`.
    function moveSlice(from, to) {
        to = Math.max(0, Math.min(slices.length - 1, to))
        if (from === to)
            return
        const list = slices.slice()
        const [moved] = list.splice(from, 1)
        list.splice(to, 0, moved)
        slices = list
    }

    function save() {
        if (name === "")
            return
        spinner.saveTemplate({ name: name, slices: slices.slice(), sound: sound, color: colorSet })
    }

    function chooseEffect(kind) {
        sound = kind
        if (kind > 0)
            spinner.playEffect(kind, true)
    }

    function startFolder(location) {
        return Mirvale.lastFolder.toString() !== "" ? Mirvale.lastFolder
                                                     : Platform.StandardPaths.writableLocation(location)
    }

    Component.onCompleted: {
        if (isNew)
            return
        const template = spinner.templateData.find((t, i) => i >= spinner.builtInCount && t.name === spinner.editGroup)
        if (!template)
            return
        name = template.name
        sound = template.sound
        colorSet = template.color
        slices = template.slices.slice()
    }

    // A choice of a row (effect, colour set), chosen or not.
    component Choice: XAbstractButton {
        id: _choice

        property bool chosen

        height: 40 * _editor.unit
        leftPadding: 16 * _editor.unit
        rightPadding: 16 * _editor.unit
        background: Rectangle {
            radius: height / 2
            color: _choice.chosen ? "#4a6ee4" : "#f2f2f2"
        }
        contentItem: Text {
            text: _choice.text
            font.pixelSize: 18 * _editor.unit
            verticalAlignment: Text.AlignVCenter
            color: _choice.chosen ? "white" : "#333333"
        }
    }

    MVLSpinnerWheel {
        id: _preview

        objectName: "spinnerPreview"
        x: 32 * _editor.unit
        y: 16 * _editor.unit
        width: 240 * _editor.unit
        height: width
        slices: _editor.slices
        colorSet: _editor.colorSet
        fontPixelSize: 18 * _editor.unit
    }

    GridLayout {
        id: _fields

        anchors.left: _preview.right
        anchors.leftMargin: 32 * _editor.unit
        anchors.right: parent.right
        anchors.rightMargin: 32 * _editor.unit
        anchors.top: _preview.top
        columns: 2
        rowSpacing: 12 * _editor.unit
        columnSpacing: 16 * _editor.unit

        Label { text: qsTr("Name"); font.pixelSize: 22 * _editor.unit }
        TextField {
            objectName: "spinnerTemplateName"
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * _editor.unit
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            placeholderText: qsTr("Name")
            text: _editor.name
            font.pixelSize: 22 * _editor.unit
            onTextEdited: _editor.name = text
            rightPadding: 44 * _editor.unit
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
        Label { text: qsTr("Effect"); font.pixelSize: 22 * _editor.unit }
        Flow {
            Layout.fillWidth: true
            spacing: 8 * _editor.unit
            Repeater {
                model: _editor.effectNames
                Choice {
                    objectName: "spinnerEffect_" + index
                    text: modelData
                    chosen: _editor.sound === index
                    onClicked: _editor.chooseEffect(index)
                }
            }
        }
        Label { text: qsTr("Color"); font.pixelSize: 22 * _editor.unit }
        Flow {
            Layout.fillWidth: true
            spacing: 8 * _editor.unit
            Repeater {
                model: _editor.colorNames
                Choice {
                    objectName: "spinnerColor_" + index
                    text: modelData
                    chosen: _editor.colorSet === index
                    onClicked: _editor.colorSet = index
                }
            }
        }
    }

    Label {
        id: _contentLabel
        x: 32 * _editor.unit
        y: Math.max(_preview.y + _preview.height, _fields.y + _fields.height) + 16 * _editor.unit
        text: qsTr("Content")
        font.pixelSize: 22 * _editor.unit
    }
    Text {
        objectName: "spinnerSliceCounter"
        anchors.right: parent.right
        anchors.rightMargin: 32 * _editor.unit
        anchors.verticalCenter: _contentLabel.verticalCenter
        text: _editor.slices.length + " / " + Rules.maxSlices
        font.pixelSize: 22 * _editor.unit
        color: _editor.slices.length >= Rules.maxSlices ? "#e74646" : "#595959"
    }

    ListView {
        id: _sliceList

        objectName: "spinnerSliceList"
        anchors.top: _contentLabel.bottom
        anchors.topMargin: 8 * _editor.unit
        anchors.bottom: _addContent.top
        anchors.bottomMargin: 8 * _editor.unit
        x: 32 * _editor.unit
        width: parent.width - 64 * _editor.unit
        clip: true
        model: _editor.slices.length
        readonly property real rowHeight: 52 * _editor.unit

        delegate: Item {
            id: _row

            width: ListView.view.width
            height: _sliceList.rowHeight

            MVLIconImage {
                id: _handle
                objectName: "spinnerSliceHandle_" + index
                width: 32 * _editor.unit
                height: width
                anchors.verticalCenter: parent.verticalCenter
                pictureName: "widget/drag"
                MouseArea {
                    anchors.fill: parent
                    onReleased: mouse => {
                        const y = mapToItem(_sliceList.contentItem, mouse.x, mouse.y).y
                        _editor.moveSlice(index, Math.floor(y / _sliceList.rowHeight))
                    }
                }
            }
            TextField {
                objectName: "spinnerSlice_" + index
                anchors.left: _handle.right
                anchors.leftMargin: 8 * _editor.unit
                anchors.right: _delete.left
                anchors.rightMargin: 8 * _editor.unit
                anchors.verticalCenter: parent.verticalCenter
                height: 44 * _editor.unit
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                placeholderText: qsTr("Content")
                maximumLength: Rules.maxSliceLength
                text: _editor.slices[index] === undefined ? "" : _editor.slices[index]
                font.pixelSize: 20 * _editor.unit
                onTextEdited: _editor.setSlice(index, text)
            }
            XAbstractButton {
                id: _delete
                objectName: "spinnerSliceDelete_" + index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40 * _editor.unit
                height: width
                enabled: _editor.slices.length > Rules.minSlices
                opacity: enabled ? 1 : 0.4
                padding: 6 * _editor.unit
                background: Item {}
                contentItem: MVLIconImage { pictureName: "widget/delete" }
                onClicked: _editor.removeSlice(index)
            }
        }
    }

    XTextButton {
        id: _addContent
        objectName: "spinnerAddContent"
        x: 32 * _editor.unit
        anchors.bottom: _csvRow.top
        anchors.bottomMargin: 8 * _editor.unit
        text: qsTr("Add Content")
        enabled: _editor.slices.length < Rules.maxSlices
        onClicked: _editor.addSlice()
    }

    Row {
        id: _csvRow
        x: 32 * _editor.unit
        anchors.bottom: _buttons.top
        anchors.bottomMargin: 16 * _editor.unit
        spacing: 24 * _editor.unit

        XTextButton {
            objectName: "spinnerImportCsv"
            visible: _editor.isNew
            text: qsTr("Inport CSV file")
            onClicked: {
                _importDialog.folder = _editor.startFolder(Platform.StandardPaths.PicturesLocation)
                _importDialog.open()
            }
        }
        XTextButton {
            objectName: "spinnerExportExample"
            visible: _editor.isNew
            text: qsTr("Export an example CSV file")
            onClicked: {
                _exportDialog.entries = [1, 2, 3, 4, 5, 6].map(i => "Group" + i)
                _exportDialog.folder = _editor.startFolder(Platform.StandardPaths.DocumentsLocation)
                _exportDialog.openProposing(MVLContext.urlFolderResolved(_exportDialog.folder,
                                                                         _editor.spinner.builtInTemplates[0].name + ".csv"))
            }
        }
        XTextButton {
            objectName: "spinnerExportCsv"
            visible: !_editor.isNew
            text: qsTr("Export CSV file")
            onClicked: {
                _exportDialog.entries = _editor.slices.slice()
                _exportDialog.folder = _editor.startFolder(Platform.StandardPaths.DocumentsLocation)
                _exportDialog.openProposing(MVLContext.urlFolderResolved(_exportDialog.folder, _editor.name + ".csv"))
            }
        }
    }

    Row {
        id: _buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * _editor.unit
        spacing: 24 * _editor.unit

        XRoundColorButton {
            objectName: "spinnerDelete"
            visible: !_editor.isNew
            text: qsTr("Delete")
            onClicked: _deleteQuestion.open()
        }
        XRoundColorButton {
            objectName: "spinnerCancel"
            text: qsTr("Cancel")
            onClicked: _editor.spinner.isEditComponent = false
        }
        XRoundColorButton {
            objectName: "spinnerSave"
            text: qsTr("Save")
            enabled: _editor.name !== ""
            onClicked: _editor.save()
        }
    }

    MVLFileDialog {
        id: _importDialog
        title: qsTr("Select CSV file")
        nameFilters: [qsTr("CSV files (*.csv)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            _editor.take(Rules.templateFromCsv(MVLContext.urlFileName(file), MVLSceneImport.loadCSV(file)))
        }
    }

    MVLFileDialog {
        id: _exportDialog
        property var entries: []
        title: qsTr("Export CSV file")
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "csv"
        nameFilters: [qsTr("CSV files (*.csv)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            _editor.spinner.exportCsv(file, entries)
        }
    }

    XCustomDialog {
        id: _deleteQuestion
        objectName: "spinnerDeleteQuestion"
        customButtons: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                        { title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }]
        onAccepted: _editor.spinner.deleteTemplate()
        Text {
            width: 520 * _editor.unit
            topPadding: 40 * _editor.unit
            bottomPadding: 24 * _editor.unit
            text: qsTr("Are you sure you want to delete this template")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20 * _editor.unit
        }
    }
}
