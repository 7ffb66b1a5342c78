import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls

// The background image chooser: the add cell (while there is room for another image of the
// user's), the user's own images (newest first) and the built-in templates. A built-in template
// is drawn once per run and quality into the temporary folder; the user's images are copies in
// the template folder, listed in the setting "customTemplateList".
XCustomDialog {
    id: _chooser

    property var editor: Mirvale.editor
    property int maxCustomizedCount: 30
    // The stored custom images, newest first: entries { name, displayName, hasAlpha }.
    property var customImageList: []
    property alias gridModel: _gridModel
    property alias fileDialog: _fileDialog
    property alias deleteQuestion: _deleteQuestion
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property string addCellName: "add_bgImage"
    // A cell takes one click until the chooser hides, so a double tap selects once.
    property bool isSelecting: false
    // The cell whose "More" menu or delete question is open.
    property int menuIndex: -1
    // Copies asked for and not finished yet: they count against the limit.
    property int _pendingAdds: 0

    signal aboutToSelect(url url, bool isDefaultBgImage)
    signal aboutToLeave()

    // Reads the stored list, keeping the entries whose file still exists, and lays out the grid.
    function load() {
        const stored = MVLContext.setting("customTemplateList", [])
        customImageList = MVLBackgroundTemplates.existingCustomImages(stored, maxCustomizedCount)
        _store()
        _gridModel.clear()
        if (customImageList.length < maxCustomizedCount)
            _gridModel.append(_addEntry())
        for (let i = 0; i < customImageList.length; ++i)
            _gridModel.append(_customEntry(customImageList[i]))
        const names = MVLBackgroundTemplates.names
        for (let j = 0; j < names.length; ++j) {
            _gridModel.append({ name: names[j], displayName: "", hasAlpha: MVLBackgroundTemplates.hasAlpha(names[j]),
                                isCustom: false, isAdd: false })
        }
    }

    function selectCell(index) {
        if (isSelecting || index < 0 || index >= _gridModel.count)
            return
        const entry = _gridModel.get(index)
        if (entry.isAdd) {
            openFileDialog()
            return
        }
        isSelecting = true
        if (entry.isCustom) {
            MVLDataCollection.fire(MVLDataCollection.C_BACKGROUND, MVLDataCollection.BACKGROUND, "customize")
            close()
            aboutToSelect(entry.name, false)
            return
        }
        const file = MVLBackgroundTemplates.templateFile(entry.name, Mirvale.importQuality)
        if (file.toString() === "") {
            isSelecting = false
            _warn(qsTr("File read error ! Select another file."))
            return
        }
        MVLDataCollection.fire(MVLDataCollection.C_BACKGROUND, MVLDataCollection.BACKGROUND,
                               MVLContext.urlFileName(file, false))
        close()
        aboutToSelect(file, true)
    }

    function openFileDialog() {
        _fileDialog.folder = Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation)
        _fileDialog.open()
    }

    // The chosen picture, prepared by the image flow, becomes a custom image. The copy runs
    // while the chooser is hidden behind the busy view.
    function addCustomBgImage(url) {
        if (customImageList.length + _pendingAdds >= maxCustomizedCount)
            return
        ++_pendingAdds
        close()
        MVLBusyView.open(MVLBusyView.Style.Normal)
        MVLContext.postLater(_chooser, 0, function() { _copyCustom(url) })
    }

    function _copyCustom(url) {
        --_pendingAdds
        const entry = MVLBackgroundTemplates.addCustomImage(url)
        if (!entry || !entry.name) {
            MVLBusyView.close()
            open()
            _warn(qsTr("File read error ! Select another file."))
            return
        }
        const list = customImageList.slice()
        list.unshift(entry)
        customImageList = list
        if (list.length >= maxCustomizedCount)
            _gridModel.set(0, _customEntry(entry))
        else
            _gridModel.insert(1, _customEntry(entry))
        _store()
        MVLBusyView.close()
        _reopen.restart()
    }

    function askDelete(index) {
        menuIndex = index
        _deleteQuestion.open()
    }

    // Deletes the custom image of the cell; an entry that names no file of the template folder
    // only leaves the list.
    function deleteCustom(index) {
        if (index < 0 || index >= _gridModel.count || !_gridModel.get(index).isCustom)
            return
        const result = MVLBackgroundTemplates.deleteCustomImage(_gridModel.get(index).name)
        if (result === MVLBackgroundTemplates.Kept)
            return
        const wasFull = customImageList.length >= maxCustomizedCount
        _gridModel.remove(index)
        const list = customImageList.slice()
        list.splice(wasFull ? index : index - 1, 1)
        customImageList = list
        if (wasFull)
            _gridModel.insert(0, _addEntry())
        _store()
    }

    function back() {
        close()
        aboutToLeave()
    }

    function _addEntry() {
        return { name: addCellName, displayName: "", hasAlpha: false, isCustom: false, isAdd: true }
    }

    function _customEntry(entry) {
        return { name: String(entry.name), displayName: String(entry.displayName), hasAlpha: !!entry.hasAlpha,
                 isCustom: true, isAdd: false }
    }

    function _store() {
        MVLContext.setSetting("customTemplateList", customImageList)
    }

    function _warn(message) {
        if (editor && typeof editor.openMediaWarning === "function")
            editor.openMediaWarning(message)
        else
            console.warn("[FAIL]", message)
    }

    hasShadow: false
    hasCloseButton: false
    width: 1408 * _unit
    height: 752 * _unit
    onClosed: {
        isSelecting = false
        _menu.close()
    }
    Component.onCompleted: load()

    background: Rectangle {
        color: "white"
        radius: _chooser.height * 0.0213
    }

    Item {
        width: _chooser.width
        height: _chooser.height

        XRoundColorButton {
            id: _back

            objectName: "back"
            x: 32 * _chooser._unit
            y: 24 * _chooser._unit
            height: 48 * _chooser._unit
            style: styles.defaultWhite
            text: qsTr("Back")
            onClicked: _chooser.back()
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: _back.verticalCenter
            text: _chooser.title
            font.pixelSize: 28 * _chooser._unit
            font.bold: true
            color: MVLStyle.comboBoxVisualColor
        }

        GridView {
            id: _grid

            objectName: "templateGrid"
            x: 32 * _chooser._unit
            y: _back.y + _back.height + 24 * _chooser._unit
            width: parent.width - 2 * x
            height: parent.height - y - 24 * _chooser._unit
            cellWidth: width / 5
            cellHeight: height / 2.3
            clip: true
            model: _gridModel
            onMovementStarted: _menu.close()

            delegate: Item {
                id: _cell

                required property int index
                required property string name
                required property string displayName
                required property bool hasAlpha
                required property bool isCustom
                required property bool isAdd

                objectName: isAdd ? _chooser.addCellName : name
                width: _grid.cellWidth
                height: _grid.cellHeight

                Item {
                    id: _picture

                    x: 8 * _chooser._unit
                    y: 8 * _chooser._unit
                    width: parent.width - 16 * _chooser._unit
                    height: width * 9 / 16

                    Rectangle {
                        anchors.fill: parent
                        color: "#f2f2f2"
                        border.color: MVLStyle.customizedColorBorder
                        border.width: 1
                    }

                    Image {
                        anchors.fill: parent
                        visible: _cell.hasAlpha
                        source: _cell.hasAlpha ? "qrc:/image/background/Preview/transparent_bg_big.svg" : ""
                        fillMode: Image.Tile
                    }

                    Image {
                        anchors.fill: parent
                        anchors.margins: 1
                        asynchronous: _cell.isCustom
                        fillMode: _cell.isCustom ? Image.PreserveAspectFit : Image.Stretch
                        sourceSize: Qt.size(width, height)
                        source: _cell.isAdd ? ""
                              : _cell.isCustom ? _cell.name
                              : "qrc:/image/background/Preview/" + _cell.name + "_s.svg"
                    }

                    MVLIconImage {
                        anchors.centerIn: parent
                        width: 56 * _chooser._unit
                        height: width
                        visible: _cell.isAdd
                        pictureName: "button/control/add"
                        look: "select"
                    }

                    MouseArea {
                        anchors.fill: parent
                        enabled: !_chooser.isSelecting
                        onClicked: _chooser.selectCell(_cell.index)
                    }

                    XRoundColorButton {
                        id: _more

                        objectName: "more"
                        visible: _cell.isCustom
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 6 * _chooser._unit
                        height: 32 * _chooser._unit
                        style: styles.defaultWhite
                        leftPadding: 12 * _chooser._unit
                        rightPadding: 12 * _chooser._unit
                        // White on the pressed blue, grey otherwise.
                        contentItem: MVLIconImage {
                            implicitWidth: 24 * _chooser._unit
                            implicitHeight: implicitWidth
                            pictureName: "button/control/more"
                            look: _more.isPressedState ? "light" : "normal"
                        }
                        onClicked: {
                            _chooser.menuIndex = _cell.index
                            _menu.popup(_more, 0, _more.height)
                        }
                    }
                }

                Text {
                    anchors.top: _picture.bottom
                    anchors.topMargin: 6 * _chooser._unit
                    anchors.horizontalCenter: _picture.horizontalCenter
                    text: _cell.isAdd ? qsTr("Add image") : _cell.displayName
                    textFormat: Text.PlainText
                    font.pixelSize: 18 * _chooser._unit
                    color: MVLStyle.dialogTextColor
                }
            }
        }
    }

    ListModel {
        id: _gridModel
    }

    Menu {
        id: _menu

        MenuItem {
            objectName: "deleteItem"
            text: qsTr("Delete")
            onTriggered: _chooser.askDelete(_chooser.menuIndex)
        }
    }

    MVLCustomDialog {
        id: _deleteQuestion

        contentText: qsTr("Do you want to delete this background image?")
        buttonList: [
            { title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
            { title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }
        ]
        onRejected: close()
        onAccepted: {
            close()
            _chooser.deleteCustom(_chooser.menuIndex)
        }
    }

    MVLFileDialog {
        id: _fileDialog

        title: qsTr("Select image")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Image file (*.jpg *.jpeg *.png *.bmp *.gif)")]
        onAccepted: {
            Mirvale.lastFolder = MVLContext.urlFolder(file)
            if (_chooser.editor && typeof _chooser.editor.insertImages === "function")
                _chooser.editor.insertImages([file], _chooser)
        }
    }

    // The chooser comes back once the busy view has gone.
    Timer {
        id: _reopen

        interval: 2000
        onTriggered: _chooser.open()
    }
}
