import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import Mirvale.Controls

// The page picker: a five-column grid of entries (page thumbnails, page images of a converted
// document, or the entries of a built-in library) with check marks, the switches and format
// choices of the purpose it serves, the page limits, "OK" and "Cancel". The owner fills it with
// setModel, opens it, and hears the choice through aboutToSelect (the chosen entries in grid
// order) or aboutToCancel. Either way the grid is emptied.
//
// One picker serves imports, exports and sharing, the upload of pages to a new room and the
// watermark's page choice; isToExport, isToCloud and isToWatermark say which.
Popup {
    id: _picker

    enum PreloadFileType {
        Template,
        Illustration,
        ThreeDModel
    }

    // The title the owner did not replace: the library's name, or "Import pages".
    property string title: isPreloadFile ? preloadTitleOf(preloadFileType) : qsTr("Import pages")
    // The canvas whose page views draw page thumbnails.
    property Item canvas: Mirvale.canvas
    // What the entries are and what they are chosen for.
    property bool isPageModel: false
    property bool isToExport: false
    property bool isToCloud: false
    property bool isToWatermark: false
    // An MVLFileExportView type: which export or share the choice is for.
    property int type: 2  // MVLFileExportView.Image
    property bool showFormatOption: false
    // Passed back unchanged with aboutToSelect.
    property bool autoFit: false
    property string folderName: ""
    // The editor whose pages a room upload deletes when they are not chosen.
    property var editor: Mirvale.editor
    // Pages of the editor's scene that the last confirmation of a room upload deleted.
    property int deletePageCount: 0
    // The editor's page an entry stands for (entries may be copies that leave some pages out);
    // null: each entry is itself a page of the editor's scene.
    property var sourcePageOf: null

    // The entries shown, and the indexes of the chosen ones in ascending order.
    property var entries: []
    property var indexSelection: []
    readonly property int selectedCount: indexSelection.length

    // ---- switches ----
    property bool showTimestamp: false
    property bool lockDocument: true
    property bool fitReferenceZone: false
    property bool blankTemplate: true

    // ---- format choices of sharing ----
    readonly property var templateData: [
        { text: qsTr("As PDF"), extension: ".pdf" },
        { text: qsTr("As Images"), extension: "" },
        { text: qsTr("As Mirvale"), extension: ".mirvale" },
        { text: qsTr("As IWB"), extension: ".iwb" }
    ]
    property int currentFormatIndex: 0
    readonly property string mailExtension: templateData[Math.max(0, Math.min(currentFormatIndex, templateData.length - 1))].extension
    property string qrcodeExtension: ".pdf"
    readonly property string choosedExtension: type === 5 /* Email */ ? mailExtension : qrcodeExtension
    // Documents carry no time stamp and no reference zone: those switches are off for them.
    readonly property bool isDocumentFormat: type === 5 && (mailExtension === ".mirvale" || mailExtension === ".iwb")

    // ---- built-in libraries ----
    property bool isPreloadFile: false
    property int preloadFileType: MVLFileImportView.PreloadFileType.Template
    readonly property var filterList: [
        { key: "All", label: qsTr("All"), count: 0 },
        { key: "math", label: qsTr("Math"), count: 48 },
        { key: "biology", label: qsTr("Biology"), count: 42 },
        { key: "art", label: qsTr("Art"), count: 47 },
        { key: "chemistry", label: qsTr("Chemistry"), count: 38 },
        { key: "physics", label: qsTr("Physics"), count: 37 },
        { key: "music", label: qsTr("Music"), count: 50 },
        { key: "social_science", label: qsTr("Social science"), count: 48 },
        { key: "geography", label: qsTr("Geography"), count: 47 }
    ]
    readonly property var threeDFilterList: [
        { key: "All", label: qsTr("All"), objects: [] },
        { key: "math", label: qsTr("Math"), objects: ["clock"] },
        { key: "biology", label: qsTr("Biology"), objects: ["deer", "human_skeleton"] },
        { key: "art", label: qsTr("Art"), objects: ["easel", "painting_frame"] },
        { key: "chemistry", label: qsTr("Chemistry"), objects: ["battery", "microscope"] },
        { key: "physics", label: qsTr("Physics"), objects: ["light_bulb"] },
        { key: "music", label: qsTr("Music"), objects: ["microphone", "african_drum"] },
        { key: "social_science", label: qsTr("Social science"), objects: ["airplane"] },
        { key: "geography", label: qsTr("Geography"), objects: ["waterfall", "iceberg"] }
    ]
    property var filters: filterList
    property int currentFilter: -1
    readonly property bool hasCategories: isPreloadFile
                                          && preloadFileType !== MVLFileImportView.PreloadFileType.Template

    // ---- limits ----
    // The pages of the editor's scene that an import adds to.
    property int scenePageCount: Mirvale.sceneModel ? Mirvale.sceneModel.pageCount : 0
    readonly property bool isHosting: Mirvale.cloud !== null && Mirvale.cloud.mode === 4  // ModeHost
    readonly property var limit: limitFor(selectedCount, scenePageCount)

    signal aboutToSelect(var selections, bool autoFit, string folderName)
    signal aboutToCancel()
    signal fitReferenceZoneChange()

    // ---- the entries ----

    // Shows the entries of a list model or array; the chosen ones are the given indexes, or
    // every entry when none are given. Indexes outside the list are dropped.
    function setModel(model, indexSelections) {
        const list = []
        if (model) {
            const count = model.length !== undefined ? model.length : model.count
            for (let i = 0; i < count; ++i)
                list.push(model.length !== undefined ? model[i] : model.get(i))
        }
        entries = list
        const chosen = []
        if (indexSelections && indexSelections.length > 0) {
            for (let j = 0; j < indexSelections.length; ++j) {
                const index = indexSelections[j]
                if (index >= 0 && index < list.length && chosen.indexOf(index) < 0)
                    chosen.push(index)
            }
            chosen.sort((a, b) => a - b)
        } else {
            for (let k = 0; k < list.length; ++k)
                chosen.push(k)
        }
        indexSelection = chosen
    }

    function isSelected(index) {
        return indexSelection.indexOf(index) >= 0
    }

    function setSelected(index, selected) {
        if (index < 0 || index >= entries.length)
            return
        // A library offers one entry at a time.
        if (isPreloadFile) {
            indexSelection = selected ? [index] : []
            return
        }
        const chosen = indexSelection.filter(i => i !== index)
        if (selected)
            chosen.push(index)
        chosen.sort((a, b) => a - b)
        indexSelection = chosen
    }

    // "Select all": checking takes every entry; unchecking clears the choice only when every
    // entry was chosen, so a box that shows unchecked never throws away a hand-made choice.
    function selectAll(checked) {
        if (checked) {
            indexSelection = entries.map((entry, index) => index)
        } else if (entries.length > 0 && selectedCount === entries.length) {
            indexSelection = []
        }
    }

    function clearModel() {
        entries = []
        indexSelection = []
    }

    // ---- libraries ----

    function preloadTitleOf(preloadType) {
        switch (preloadType) {
        case MVLFileImportView.PreloadFileType.Illustration:
            return qsTr("Gallery")
        case MVLFileImportView.PreloadFileType.ThreeDModel:
            return qsTr("3D Library")
        default:
            return qsTr("Template List")
        }
    }

    function getPreloadFileTitle(preloadType) {
        if (preloadType === MVLFileImportView.PreloadFileType.Illustration)
            filters = filterList
        else if (preloadType === MVLFileImportView.PreloadFileType.ThreeDModel)
            filters = threeDFilterList
        return preloadTitleOf(preloadType)
    }

    // With the illustration categories laid end to end from index 1, each taking its count of
    // indexes: the category of `index` and the 1-based number inside it.
    function getCategoryByIndex(index) {
        let first = 1
        for (let i = 0; i < filterList.length; ++i) {
            const count = filterList[i].count
            if (count <= 0)
                continue
            if (index >= first && index < first + count)
                return { category: filterList[i].key, number: index - first + 1 }
            first += count
        }
        return { category: "none", number: -1 }
    }

    // The entries of one category (0: "All", every category in order).
    function categoryEntries(filterIndex) {
        const list = []
        const threeD = preloadFileType === MVLFileImportView.PreloadFileType.ThreeDModel
        const categories = threeD ? threeDFilterList : filterList
        for (let i = 1; i < categories.length; ++i) {
            if (filterIndex > 0 && i !== filterIndex)
                continue
            const category = categories[i]
            if (threeD) {
                for (let n = 0; n < category.objects.length; ++n) {
                    const name = "%1_%2_%3".arg(category.key).arg(n + 1).arg(category.objects[n])
                    list.push({
                        category: category.key, number: n + 1, name: category.objects[n],
                        url: MVLContext.applicationResourceFolder + "default-3DModels/" + name + ".fbx",
                        preview: "qrc:/image/threeD/" + name + ".png"
                    })
                }
            } else {
                for (let k = 1; k <= category.count; ++k) {
                    list.push({
                        category: category.key, number: k,
                        url: "qrc:/image/illustration/%1_%2.svg".arg(category.key).arg(k),
                        preview: "qrc:/image/illustration/Preview/%1_%2.svg".arg(category.key).arg(k)
                    })
                }
            }
        }
        return list
    }

    // Choosing a category rebuilds the grid with its entries, none chosen.
    function chooseCategory(filterIndex) {
        if (!hasCategories)
            return
        currentFilter = filterIndex
        entries = []
        indexSelection = []
        entries = categoryEntries(filterIndex)
    }

    // The picture an entry shows in the grid.
    function previewOf(index) {
        const entry = entries[index]
        if (!entry)
            return ""
        if (isPreloadFile) {
            if (preloadFileType === MVLFileImportView.PreloadFileType.Template)
                return "qrc:/image/template_snapshot/" + (entry.name !== undefined ? entry.name : entry) + "_s.svg"
            return entry.preview !== undefined ? entry.preview : ""
        }
        if (entry.url !== undefined)
            return entry.url
        return typeof entry === "string" ? entry : ""
    }

    // ---- limits ----

    // The red message and whether OK may be pressed, for `selected` chosen entries while the
    // editor's scene holds `pageCount` pages.
    function limitFor(selected, pageCount) {
        if (isPreloadFile)
            return { message: "", canAccept: selected > 0 }
        if (showFormatOption || isToCloud) {
            const most = MVLStyle.maxSharedPages
            return {
                message: selected > most ? qsTr("The max number of pages is %1.").arg(most) : "",
                canAccept: selected >= 1 && selected <= most
            }
        }
        if (!isToExport && isHosting) {
            const allowance = hostImportAllowance(pageCount)
            return {
                message: selected > allowance ? qsTr("The max number of pages is %1.").arg(allowance) : "",
                canAccept: selected >= 1 && selected <= MVLStyle.maxImportSharedPages
                           && pageCount + selected <= MVLStyle.maxSharedPages
            }
        }
        const maximum = MVLStyle.maxPages
        const tooMany = !isToExport && pageCount + selected > maximum
        return {
            message: tooMany ? qsTr("The maximum number of total pages is %1. Please select fewer than %2 pages.")
                               .arg(maximum).arg(Math.max(0, maximum - pageCount)) : "",
            canAccept: selected >= 1 && !tooMany
        }
    }

    // A host imports a few pages at a time, and never beyond the room's page maximum.
    function hostImportAllowance(pageCount) {
        const most = MVLStyle.maxSharedPages
        const step = MVLStyle.maxImportSharedPages
        if (pageCount > most - step)
            return Math.max(0, most - pageCount)
        return step
    }

    // ---- switches shown ----

    readonly property bool showsLock: !isToExport && !isPageModel && !isPreloadFile
    readonly property bool showsReferenceZone: !isToCloud && !isPreloadFile && !isToWatermark
                                               && (isToExport || !isPageModel)
                                               && (type === 2 || type === 3 || type === 5)  // Image, Pdf, Email
    readonly property bool showsTimestamp: isToExport && !isToCloud && !isToWatermark
    readonly property bool showsBlank: isPreloadFile && preloadFileType === MVLFileImportView.PreloadFileType.Template

    // The mail format box: documents turn the time stamp and the reference zone off.
    function setFormat(index) {
        currentFormatIndex = Math.max(0, Math.min(index, templateData.length - 1))
        if (isDocumentFormat) {
            showTimestamp = false
            fitReferenceZone = false
        }
    }

    onFitReferenceZoneChanged: fitReferenceZoneChange()
    onBlankTemplateChanged: {
        // The chosen template is offered again with or without its blank page.
        if (isPreloadFile && indexSelection.length > 0)
            indexSelection = indexSelection.slice()
    }

    // ---- OK and Cancel ----

    // "OK": hands the chosen entries over in grid order. For a room upload the pages that were
    // not chosen leave the editor's scene (undone again if the room fails to open).
    function accept() {
        if (!limit.canAccept && !isToWatermark)
            return
        const selections = indexSelection.map(i => entries[i])
        if (isToCloud && isPageModel)
            deleteUnselectedPages()
        const hostKeepsOpen = isHosting && !isToExport
        clearModel()
        currentFilter = hasCategories ? 0 : -1
        if (!hostKeepsOpen)
            close()
        aboutToSelect(selections, autoFit, folderName)
    }

    // Deletes the editor's pages whose entries were not chosen, found by identity: an entry's
    // place in the list need not be its page's place in the editor's scene.
    function deleteUnselectedPages() {
        const scene = Mirvale.sceneModel
        const leaving = []
        for (let i = 0; i < entries.length; ++i) {
            if (isSelected(i))
                continue
            const page = sourcePageOf ? sourcePageOf(entries[i]) : entries[i]
            if (page && scene && scene.indexOfPage(page) >= 0)
                leaving.push(page)
            else
                console.warn("[SKIP] MVLFileImportView: no page of the scene for entry", i)
        }
        let deleted = 0
        for (const page of leaving) {
            const index = scene.indexOfPage(page)
            const before = scene.pageCount
            if (index >= 0 && editor)
                editor.deletePage(index)
            if (scene.pageCount < before)
                ++deleted
        }
        deletePageCount = deleted
    }

    // "Cancel" (for libraries "Back").
    function cancel() {
        clearModel()
        close()
        aboutToCancel()
    }

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property bool _portrait: MVLStyle.isPortrait

    onAboutToShow: {
        // Each opening starts from the first format, the PDF share, no library entry chosen and
        // the first category; the lock switch is on again.
        currentFormatIndex = 0
        qrcodeExtension = ".pdf"
        lockDocument = true
        if (hasCategories && entries.length === 0)
            chooseCategory(0)
        else if (hasCategories)
            currentFilter = 0
        if (isPreloadFile)
            indexSelection = []
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: (_portrait ? 928 : 1408) * _unit
    height: (_portrait ? 606 : 752) * _unit
    padding: 0

    background: Rectangle {
        color: "white"
        radius: _picker.height * 0.0213
    }

    contentItem: Item {
        id: _content

        readonly property real margin: 32 * _picker._unit

        Text {
            id: _title

            objectName: "title"
            x: _content.margin
            y: 24 * _picker._unit
            text: _picker.title
            font.pixelSize: 28 * _picker._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        // "Select all" and the count of chosen entries.
        Row {
            id: _selectAllRow

            anchors.right: parent.right
            anchors.rightMargin: _content.margin
            anchors.verticalCenter: _title.verticalCenter
            spacing: 16 * _picker._unit
            visible: !_picker.isPreloadFile

            Text {
                objectName: "selectedCountText"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("%1 pages").arg(_picker.selectedCount)
                font.pixelSize: 20 * _picker._unit
                color: "#595959"
            }
            CheckBox {
                id: _selectAll

                objectName: "selectAllBox"
                text: qsTr("Select all")
                font.pixelSize: 20 * _picker._unit
                checked: _picker.entries.length > 0 && _picker.selectedCount === _picker.entries.length
                onToggled: {
                    _picker.selectAll(checked)
                    // The box shows the choice, not the last press.
                    checked = Qt.binding(() => _picker.entries.length > 0
                                                && _picker.selectedCount === _picker.entries.length)
                }
            }
        }

        // Categories of the illustration and 3D libraries, scrolled sideways by the arrows.
        Item {
            id: _categoryBar

            x: _content.margin
            y: _title.y + _title.height + 16 * _picker._unit
            width: parent.width - 2 * _content.margin
            height: _picker.hasCategories ? 48 * _picker._unit : 0
            visible: _picker.hasCategories

            Button {
                id: _left

                objectName: "categoryLeft"
                width: 40 * _picker._unit
                height: parent.height
                contentItem: MVLIconImage {
                    pictureName: "button/control/previous"
                    look: _left.pressed ? "select" : "normal"
                }
                onClicked: _categories.contentX = Math.max(0, _categories.contentX - 200 * _picker._unit)
            }
            ListView {
                id: _categories

                objectName: "categoryList"
                anchors.left: _left.right
                anchors.right: _right.left
                height: parent.height
                orientation: ListView.Horizontal
                clip: true
                spacing: 8 * _picker._unit
                model: _picker.hasCategories ? _picker.filters : []

                delegate: Button {
                    required property var modelData
                    required property int index

                    objectName: "category_" + modelData.key
                    height: _categories.height
                    text: modelData.label
                    highlighted: _picker.currentFilter === index
                    onClicked: _picker.chooseCategory(index)
                }
            }
            Button {
                id: _right

                objectName: "categoryRight"
                anchors.right: parent.right
                width: 40 * _picker._unit
                height: parent.height
                contentItem: MVLIconImage {
                    pictureName: "button/control/next"
                    look: _right.pressed ? "select" : "normal"
                }
                onClicked: _categories.contentX = Math.max(0, Math.min(_categories.contentWidth - _categories.width,
                                                                       _categories.contentX + 200 * _picker._unit))
            }
        }

        GridView {
            id: _grid

            objectName: "entryGrid"
            x: _content.margin
            y: _categoryBar.y + _categoryBar.height + 16 * _picker._unit
            width: parent.width - 2 * _content.margin
            height: _footer.y - y - 16 * _picker._unit
            clip: true
            cellWidth: width / 5
            // Two rows show at a time (a little fewer when the format choice takes room).
            cellHeight: height * (_picker.showFormatOption ? 0.55 : 0.5)
            model: _picker.entries.length

            delegate: Item {
                id: _cell

                required property int index
                readonly property var entry: _picker.entries[index]
                readonly property bool checked: _picker.isSelected(index)
                readonly property bool isPage: _picker.isPageModel && entry !== undefined && entry !== null

                width: _grid.cellWidth
                height: _grid.cellHeight

                Rectangle {
                    id: _frame

                    anchors.fill: parent
                    anchors.margins: 8 * _picker._unit
                    anchors.bottomMargin: 32 * _picker._unit
                    color: _cell.isPage && _cell.entry.backgroundColor !== undefined ? _cell.entry.backgroundColor
                                                                                     : "#f2f2f2"
                    border.color: _cell.checked ? MVLStyle.mainVisualColor : "#d9d9d9"
                    border.width: 2 * _picker._unit
                    clip: true

                    MVLSnapshotView {
                        id: _pageSnapshot
                        objectName: "pageSnapshot"
                        anchors.fill: parent
                        anchors.margins: 2 * _picker._unit
                        visible: _cell.isPage
                        canvas: _picker.canvas
                        // Held while the picture lives: the canvas keeps views of nearby pages only.
                        pageView: _cell.isPage && _picker.canvas ? _picker.canvas.holdPageView(_cell.entry, _pageSnapshot) : null
                    }
                    Image {
                        anchors.fill: parent
                        anchors.margins: 2 * _picker._unit
                        visible: !_cell.isPage
                        asynchronous: true
                        fillMode: Image.PreserveAspectFit
                        sourceSize: Qt.size(width, height)
                        source: _cell.isPage ? "" : _picker.previewOf(_cell.index)
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 6 * _picker._unit
                        visible: _cell.isPage && _picker.showTimestamp
                        text: Qt.formatDateTime(new Date(), "yyyy/MM/dd hh:mm")
                        font.pixelSize: 12 * _picker._unit
                        color: MVLContext.isLightColor(_frame.color) ? "#595959" : "white"
                    }
                    Rectangle {
                        // The check mark of pages and documents; library entries are framed.
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 6 * _picker._unit
                        width: 24 * _picker._unit
                        height: width
                        radius: 4 * _picker._unit
                        visible: !_picker.isPreloadFile
                        color: _cell.checked ? MVLStyle.mainVisualColor : "white"
                        border.color: MVLStyle.mainVisualColor
                        border.width: 2 * _picker._unit
                        MVLIconImage {
                            anchors.fill: parent
                            anchors.margins: 2 * _picker._unit
                            visible: _cell.checked
                            pictureName: "button/control/check"
                            look: "light"
                        }
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6 * _picker._unit
                    text: _picker.isPreloadFile ? "" : String(_cell.index + 1)
                    font.pixelSize: 16 * _picker._unit
                    color: "#595959"
                }
                MouseArea {
                    objectName: "entryArea"
                    anchors.fill: parent
                    onClicked: _picker.setSelected(_cell.index, !_cell.checked || _picker.isPreloadFile)
                }
            }
        }

        // Switches, format choices, the red message and the buttons.
        Item {
            id: _footer

            x: _content.margin
            y: parent.height - height - 24 * _picker._unit
            width: parent.width - 2 * _content.margin
            height: 120 * _picker._unit

            Column {
                anchors.left: parent.left
                anchors.top: parent.top
                spacing: 8 * _picker._unit

                ComboBox {
                    id: _mailFormat

                    objectName: "mailFormatBox"
                    visible: _picker.showFormatOption && _picker.type === 5  // Email
                    width: 220 * _picker._unit
                    model: _picker.templateData
                    textRole: "text"
                    currentIndex: _picker.currentFormatIndex
                    onActivated: (index) => _picker.setFormat(index)
                }
                Row {
                    visible: _picker.showFormatOption && _picker.type === 4  // QRCode
                    spacing: 24 * _picker._unit

                    MVLRadioButton {
                        objectName: "qrPdfButton"
                        text: qsTr("As PDF")
                        checked: _picker.qrcodeExtension === ".pdf"
                        onClicked: _picker.qrcodeExtension = ".pdf"
                    }
                    MVLRadioButton {
                        objectName: "qrImagesButton"
                        text: qsTr("As Images")
                        checked: _picker.qrcodeExtension === ""
                        onClicked: _picker.qrcodeExtension = ""
                    }
                }
                Text {
                    objectName: "limitMessage"
                    visible: text !== ""
                    text: _picker.limit.message
                    color: "#fd2e3a"
                    font.pixelSize: 18 * _picker._unit
                }
            }

            Row {
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: 24 * _picker._unit

                Switch {
                    objectName: "lockSwitch"
                    visible: _picker.showsLock
                    text: qsTr("Lock")
                    checked: _picker.lockDocument
                    onToggled: _picker.lockDocument = checked
                }
                Switch {
                    objectName: "referenceZoneSwitch"
                    visible: _picker.showsReferenceZone
                    enabled: !_picker.isDocumentFormat
                    text: _picker.isToExport ? qsTr("Only reference zone") : qsTr("Fit to reference zone")
                    checked: _picker.fitReferenceZone
                    onToggled: _picker.fitReferenceZone = checked
                }
                Switch {
                    objectName: "timestampSwitch"
                    visible: _picker.showsTimestamp
                    enabled: !_picker.isDocumentFormat
                    text: qsTr("Timestamp")
                    checked: _picker.showTimestamp
                    onToggled: _picker.showTimestamp = checked
                }
                Switch {
                    objectName: "blankSwitch"
                    visible: _picker.showsBlank
                    text: qsTr("Blank")
                    checked: _picker.blankTemplate
                    onToggled: _picker.blankTemplate = checked
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                spacing: 32 * _picker._unit

                XRoundColorButton {
                    objectName: "cancel"
                    width: 167 * _picker._unit
                    height: 56 * _picker._unit
                    style: styles.dialogWhite
                    text: _picker.isPreloadFile ? qsTr("Back") : qsTr("Cancel")
                    onClicked: _picker.cancel()
                }
                XRoundColorButton {
                    objectName: "ok"
                    width: 167 * _picker._unit
                    height: 56 * _picker._unit
                    style: styles.defaultBlue
                    text: qsTr("OK")
                    enabled: _picker.limit.canAccept
                    onClicked: _picker.accept()
                }
            }
        }
    }
}
