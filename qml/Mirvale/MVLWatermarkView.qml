import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Controls
import Mirvale.Toolbars

// The watermark settings: whether the watermark shows, its picture and whether it lies under or
// over the items. Turning it on asks on which pages it shows.
Popup {
    id: _watermark

    // The page indexes chosen last; empty until the first choice (then every page is offered).
    property var lastSelection: []
    readonly property alias pagePicker: _picker
    readonly property alias imageDialog: _imageDialog
    // The scratch canvas and scene loader while the page picker is open.
    property Item scratchCanvas: null
    property var scratchLoader: null
    // For each page of the scratch scene, the index of the page of the scene it copies.
    property var scratchOrigins: []

    readonly property bool hasImage: Mirvale.watermarkUrl !== "" && MVLContext.urlFileExists(Mirvale.watermarkUrl)
    readonly property url imageSource: hasImage ? Mirvale.watermarkUrl : "qrc:/image/tool/spinner_add_content.svg"
    readonly property real _unit: MVLStyle.uiScaleFactor

    function toggleWatermark() {
        Mirvale.usingWatermark = !Mirvale.usingWatermark
        if (Mirvale.usingWatermark)
            openPageSelection()
    }

    // The chosen picture becomes the watermark: copied into the watermark folder, replacing the
    // previous copy. The folder it came from is remembered in any case. False when it could not
    // be copied; the previous watermark stays then.
    function setWatermarkImage(file) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        const copy = MVLContext.replaceWatermark(file, Mirvale.watermarkUrl)
        if (copy.toString() === "")
            return false
        Mirvale.watermarkUrl = copy.toString()
        return true
    }

    function chooseImage() {
        _imageDialog.folder = Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation)
        _imageDialog.open()
    }

    // Offers every page of the scene, each with its watermark shown, in the page picker on a
    // canvas of its own.
    function openPageSelection() {
        const scene = Mirvale.sceneModel
        if (!scene || !Mirvale.module) {
            console.warn("[SKIP] MVLWatermarkView: no scene to choose pages from")
            return false
        }
        releaseScratch()
        const size = Mirvale.canvasSize
        scratchLoader = _loaderComponent.createObject(_watermark, { module: Mirvale.module, viewport: size })
        scratchLoader.reset()
        const copy = scratchLoader.scene
        copy.isWatermarkVisible = true
        const origins = []
        for (let i = 0; i < scene.pageCount; ++i) {
            const page = scene.page(i).clone(copy)
            if (!page) {
                console.warn("[FAIL] MVLWatermarkView: page", i, "could not be copied")
                continue
            }
            page.isWatermarkVisible = true
            copy.pages.append(page)
            origins.push(i)
        }
        scratchOrigins = origins
        scratchCanvas = _canvasComponent.createObject(_watermark.contentItem, {
            module: Mirvale.module, sceneModel: copy, width: size.width, height: size.height
        })
        _picker.canvas = scratchCanvas
        _picker.setModel(copy.pages.model, lastSelection)
        _picker.open()
        return true
    }

    // Shows the watermark on the chosen pages of the scene and hides it on the others.
    function applySelection(pages) {
        const copy = scratchLoader ? scratchLoader.scene : null
        const chosen = []
        for (let i = 0; i < pages.length; ++i) {
            const index = copy ? copy.indexOfPage(pages[i]) : -1
            if (index >= 0 && index < scratchOrigins.length)
                chosen.push(scratchOrigins[index])
        }
        chosen.sort((a, b) => a - b)
        lastSelection = chosen
        const scene = Mirvale.sceneModel
        for (let j = 0; scene && j < scene.pageCount; ++j)
            scene.page(j).isWatermarkVisible = chosen.indexOf(j) >= 0
    }

    function releaseScratch() {
        _picker.setModel([], [])
        _picker.canvas = Mirvale.canvas
        if (scratchLoader && scratchLoader.scene)
            scratchLoader.scene.pages.clear()
        if (scratchCanvas)
            scratchCanvas.destroy()
        if (scratchLoader)
            scratchLoader.destroy()
        scratchCanvas = null
        scratchLoader = null
        scratchOrigins = []
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 928 * _unit
    height: 702 * _unit
    padding: 0

    background: Rectangle {
        color: "white"
        radius: _watermark.height * 0.0228
    }

    contentItem: Item {
        Text {
            id: _title

            x: 40 * _watermark._unit
            y: 32 * _watermark._unit
            text: qsTr("Watermark Setting")
            font.pixelSize: 28 * _watermark._unit
            font.bold: true
            color: MVLStyle.dialogTextColor
        }

        Column {
            x: 40 * _watermark._unit
            y: _title.y + _title.height + 32 * _watermark._unit
            width: parent.width - 80 * _watermark._unit
            spacing: 24 * _watermark._unit

            Item {
                width: parent.width
                height: 72 * _watermark._unit

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Show Watermark")
                    font.pixelSize: 22 * _watermark._unit
                    color: MVLStyle.dialogTextColor
                }
                Image {
                    objectName: "showToggle"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64 * _watermark._unit
                    height: 36 * _watermark._unit
                    source: Mirvale.usingWatermark ? "qrc:/image/time_stamp/toggle_on.svg"
                                                   : "qrc:/image/time_stamp/toggle_off.svg"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: _watermark.toggleWatermark()
                    }
                }
            }

            Item {
                width: parent.width
                height: 200 * _watermark._unit

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Watermark Image")
                    font.pixelSize: 22 * _watermark._unit
                    color: MVLStyle.dialogTextColor
                }
                Rectangle {
                    anchors.right: parent.right
                    width: 320 * _watermark._unit
                    height: parent.height
                    radius: 8 * _watermark._unit
                    border.color: MVLStyle.lightGrayColor

                    Image {
                        objectName: "watermarkImage"
                        anchors.fill: parent
                        anchors.margins: 8 * _watermark._unit
                        fillMode: Image.PreserveAspectFit
                        // A new copy may reuse a name: never show a cached older picture.
                        cache: false
                        source: _watermark.imageSource
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: _watermark.chooseImage()
                    }
                }
            }

            Item {
                width: parent.width
                height: 72 * _watermark._unit

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Watermark Layer")
                    font.pixelSize: 22 * _watermark._unit
                    color: MVLStyle.dialogTextColor
                }
                MVLSettingsComboBox {
                    objectName: "layerCombo"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 320 * _watermark._unit
                    model: [qsTr("under the object"), qsTr("above the object")]
                    currentIndex: Mirvale.isWatermarkOnBottom ? 0 : 1
                    onActivated: (index) => Mirvale.isWatermarkOnBottom = index === 0
                }
            }
        }

        XRoundColorButton {
            objectName: "closeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 32 * _watermark._unit
            width: 167 * _watermark._unit
            height: 56 * _watermark._unit
            text: qsTr("Close")
            onClicked: _watermark.close()
        }
    }

    MVLFileImportView {
        id: _picker

        // Over the window, also when the settings themselves are closed.
        parent: _watermark.parent
        title: qsTr("Select pages")
        isPageModel: true
        isToExport: true
        isToWatermark: true
        showFormatOption: false
        onAboutToSelect: (selections) => {
            _watermark.applySelection(selections)
            _watermark.releaseScratch()
        }
        onAboutToCancel: _watermark.releaseScratch()
    }

    MVLFileDialog {
        id: _imageDialog

        title: qsTr("Select image:")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Image files (*.jpg *.jpeg *.png *.bmp *.gif *.svg)")]
        onAccepted: _watermark.setWatermarkImage(file)
    }

    Component {
        id: _loaderComponent

        MVLSceneLoader {}
    }

    Component {
        id: _canvasComponent

        MVLCanvasView {
            visible: false
        }
    }
}
