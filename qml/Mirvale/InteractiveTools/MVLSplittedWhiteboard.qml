import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.platform as Platform
import Mirvale
import Mirvale.Controls
import Mirvale.Toolbars
import Mirvale.Views
import "MVLSplitRules.js" as Rules

// Team post: two or three whiteboards side by side, one per team, each with its own pen bar, and
// a sidebar to record, export (to the main whiteboard, as QR codes, as image files), clear, set
// the background, paste a question to every team, minimise and exit.
Rectangle {
    id: _split

    readonly property real unit: MVLStyle.uiScaleFactor
    // Two or three panes.
    property int splittedNumber: 2
    // The items of a pane changed since the last export or clear.
    property bool isDirty: false
    // Panes waiting to be written by the running export, first pane first.
    property var exportImageList: []
    readonly property real sidebarWidth: 96 * unit
    readonly property real paneGap: 16 * unit
    readonly property real paneWidth: Rules.paneWidth(width, sidebarWidth, paneGap, splittedNumber)
    // The team panes in order.
    property var panes: []
    readonly property bool hasItems: panes.some(pane => pane.hasItems)
    // The editor whose board "Share to Whiteboard" inserts into and whose widgets record.
    property Item editor: Mirvale.editor
    readonly property bool isRecorderShown: MVLContext.envDeviceChoice("using.screen.recorder",
                                                                      false) === true
    readonly property string qrCodeFailedText: qsTr("Generating QR code failed")
    readonly property string imageFailedText: qsTr("The picture of a team could not be saved. Check the folder and the free space, and try again.")
    readonly property Item questionPane: _questionLoader.item ? _questionLoader.item.pane : null
    readonly property alias qrOverlay: _qrOverlay
    readonly property alias messageDialog: _message
    readonly property alias clearDialog: _clearDialog
    readonly property alias exitDialog: _exitDialog
    readonly property alias saveDialog: _saveDialog
    readonly property alias backgroundPop: _backgroundPop
    // The running QR share: { files, links, pending, folder }; null when none runs.
    property var qrShare: null

    // The teams' boards need a landscape screen: in portrait the notice asks to rotate it.
    readonly property bool needsRotation: visible && height > width

    signal minimized()
    signal finished()

    color: "#ffffff"

    onNeedsRotationChanged: MVLInfoView.visible = needsRotation
    Component.onDestruction: {
        if (needsRotation)
            MVLInfoView.visible = false
    }

    // Pointer input never reaches the board under the view.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => wheel.accepted = true
    }

    function closeAllPops() {
        _exportPop.visible = false
        _backgroundPop.hide()
        for (const pane of panes)
            pane.toolbar.closePops()
        if (questionPane)
            questionPane.toolbar.closePops()
    }

    function finish() {
        finished()
    }

    function tell(text) {
        _message.contentText = text
        _message.open()
    }

    // ---- export ----

    // Writes every pane into the folder named by `url`, then runs `callback(ok)` and, when asked,
    // ends the split view.
    function startExport(url, isClose, callback) {
        MVLBusyView.open(MVLBusyView.Style.Bar)
        isDirty = false
        exportImageList = panes.slice()
        exportImages(url, true, function(ok) {
            if (callback)
                callback(ok)
            if (ok && isClose)
                finished()
        })
    }

    // Writes the queued panes, last first, as 001.png... into the folder of `url`. A pane that
    // cannot be written ends the export: the busy bar closes, the user is told and
    // `callback(false)` runs.
    function exportImages(url, closeBusyView, callback) {
        if (exportImageList.length === 0) {
            if (closeBusyView)
                MVLBusyView.close()
            if (callback)
                callback(true)
            return
        }
        const queued = exportImageList.length
        const pane = exportImageList[queued - 1]
        const file = Rules.exportFolder(url) + Rules.exportFileName(queued)
        pane.grabImage(function(image) {
            if (!image || !MVLContext.saveAsImage(file, image, false)) {
                console.warn("[FAIL] MVLSplittedWhiteboard: could not write", file)
                exportImageList = []
                MVLBusyView.close()
                tell(imageFailedText)
                if (callback)
                    callback(false)
                return
            }
            exportImageList = exportImageList.slice(0, queued - 1)
            exportImages(url, closeBusyView, callback)
        })
    }

    // "Share to Whiteboard": the panes side by side as one picture on the main board.
    function shareToWhiteboard() {
        closeAllPops()
        const stamp = Rules.timeStamp(new Date())
        const folder = MVLContext.tempFolder + "split" + stamp + "/"
        startExport(folder, false, function(ok) {
            if (!ok)
                return
            MVLBusyView.open(MVLBusyView.Style.Bar)
            _composite.files = Rules.paneFiles(MVLContext.urlFolderEntryList(folder, ["*.png"]))
                    .map(name => folder + name)
            _composite.folder = folder
            _composite.target = MVLContext.tempFolder + "triSplit" + stamp + ".png"
        })
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST_EXPORT,
                               "towhiteboard")
    }

    function _insertComposite(url) {
        _composite.files = []
        MVLContext.urlFolderDelete(_composite.folder)
        _insertLater.url = url
        _insertLater.restart()
    }

    // "Share by QR code": each pane goes up to the sharing service and gets a QR code of its own.
    function shareByQRCode() {
        closeAllPops()
        if (MVLContext.networkStatus === MVLContext.StatusNotAccessible) {
            tell(qsTr("No Internet connection! Please check the Internet connection again."))
            return
        }
        const folder = MVLContext.tempFolder + "QRCode" + Rules.timeStamp(new Date()) + "/"
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST_EXPORT, "qrcode")
        startExport(folder, false, function(ok) {
            if (!ok)
                return
            const files = Rules.paneFiles(MVLContext.urlFolderEntryList(folder, ["*.png"]))
                    .map(name => folder + name)
            const share = { files: files, links: files.map(() => ""), pending: files.length,
                            folder: folder }
            qrShare = share
            _qrOverlay.links = share.links.slice()
            _qrOverlay.visible = true
            if (files.length !== splittedNumber) {
                _failQRCode(share)
                _settleUpload(share, files.length)
                return
            }
            files.forEach((file, index) => _uploadForQRCode(share, file, index))
        })
    }

    function _uploadForQRCode(share, file, index) {
        const cloud = Mirvale.cloud
        if (!cloud || typeof cloud.requestStorageUrls !== "function") {
            _failQRCode(share)
            _settleUpload(share, 1)
            return
        }
        const endpoint = String(MVLContext.envChoice("apprequest.short.url", "server.location") ?? "")
        cloud.requestStorageUrls(endpoint, "image/png", function(uploadUrl, downloadUrl) {
            const upload = uploadUrl ? uploadUrl.toString() : ""
            const download = downloadUrl ? downloadUrl.toString() : ""
            if (share !== qrShare || upload === "" || download === "") {
                _failQRCode(share)
                _settleUpload(share, 1)
                return
            }
            MVLContext.uploadFile(upload, file, function(ok) {
                _settleUpload(share, 1)
                if (share !== qrShare)
                    return
                if (!ok) {
                    _failQRCode(share)
                    return
                }
                share.links[index] = download
                _qrOverlay.links = share.links.slice()
            })
        })
    }

    // Uploads read the pane files until they end: the share's folder goes only once the last
    // of them has ended, whatever became of the share.
    function _settleUpload(share, count) {
        share.pending -= count
        if (share.pending <= 0)
            MVLContext.urlFolderDelete(share.folder)
    }

    function _failQRCode(share) {
        if (share !== qrShare)
            return
        closeQRCode()
        tell(qrCodeFailedText)
    }

    function closeQRCode() {
        qrShare = null
        _qrOverlay.visible = false
        _qrOverlay.links = []
    }

    // "Save as image": the chosen name becomes a folder of one picture per team.
    function askForImageFolder(isClose) {
        closeAllPops()
        _saveDialog.isClose = isClose
        _saveDialog.folder = Mirvale.lastFolder.toString() !== ""
                ? Mirvale.lastFolder
                : Platform.StandardPaths.writableLocation(Platform.StandardPaths.PicturesLocation)
        _saveDialog.openProposing(MVLContext.urlFolderResolved(
                                      _saveDialog.folder,
                                      "Mirvale_Splitted_Whiteboard_" + Rules.timeStamp(new Date())))
    }

    function saveImagesTo(file, isClose) {
        Mirvale.lastFolder = MVLContext.urlFolder(file)
        startExport(file, isClose, null)
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST_EXPORT,
                               "saveimage")
    }

    // ---- the other sidebar buttons ----

    function askToClear() {
        closeAllPops()
        if (hasItems)
            _clearDialog.open()
    }

    function clearAll() {
        for (const pane of panes)
            pane.deleteEverything()
        isDirty = false
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST_DELETE)
    }

    function minimize() {
        closeAllPops()
        visible = false
        minimized()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST, "minimize")
    }

    function askToExit() {
        closeAllPops()
        if (isDirty)
            _exitDialog.open()
        else
            finished()
    }

    function toggleRecording() {
        const recorder = editor && editor.interactiveViews ? editor.interactiveViews.screenRecorder
                                                           : null
        if (!recorder)
            return
        closeAllPops()
        if (recorder.isRecording) {
            recorder.quit()
            MVLDataCollection.record(MVLDataCollection.RECORD_STOP, "menu")
        } else if (editor.interactiveViews.aboutToRecord) {
            editor.interactiveViews.aboutToRecord(qsTr("Recording"))
        }
    }

    // ---- question page ----

    function openQuestion() {
        closeAllPops()
        _questionLoader.active = true
    }

    function cancelQuestion() {
        _questionLoader.active = false
    }

    // "Paste to all": the question, locked, replaces what each team's pane held.
    function pasteToAll() {
        const question = questionPane
        if (!question)
            return
        question.canvas.lockAllItems()
        const scene = question.sceneModel
        while (scene.pageCount < panes.length)
            question.canvas.duplicatePage(0)
        for (const pane of panes) {
            const page = scene.pages.takeAt(0, pane.sceneModel)
            pane.sceneModel.pages.insert(1, page)
            pane.sceneModel.deletePage(0)
            pane.canvas.pageIndex = 0
            pane.canvas.refresh()
        }
        _questionLoader.active = false
        isDirty = true
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST_QA)
    }

    // ---- panes ----

    function _listPanes() {
        const list = []
        for (let i = 0; i < _panes.count; ++i) {
            if (_panes.itemAt(i))
                list.push(_panes.itemAt(i))
        }
        panes = list
    }

    Repeater {
        id: _panes

        model: _split.splittedNumber
        onItemAdded: _split._listPanes()
        onItemRemoved: _split._listPanes()
        delegate: MVLSplittedWhiteboardCanvas {
            required property int index

            objectName: "pane" + index
            x: Rules.paneX(index, _split.width, _split.sidebarWidth, _split.paneGap,
                           _split.splittedNumber)
            width: _split.paneWidth
            height: _split.height
            onItemsChanged: _split.isDirty = true
            onUserInteraction: _split.closeAllPops()
            onCloseAllPopsRequested: _split.closeAllPops()
        }
    }

    // ---- sidebar ----

    Column {
        id: _sidebar

        width: _split.sidebarWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12 * _split.unit

        SideButton {
            objectName: "splitRecordButton"
            visible: _split.isRecorderShown
            pictureName: "button/split/record"
            tipText: _split.editor && _split.editor.interactiveViews
                     && _split.editor.interactiveViews.screenRecorder.isRecording
                     ? qsTr("Stop recording") : qsTr("Recording")
            onClicked: _split.toggleRecording()
        }
        SideButton {
            id: _exportButton

            objectName: "splitExportButton"
            pictureName: "button/split/screenshot"
            tipText: qsTr("Screenshot")
            selected: _exportPop.visible
            onClicked: {
                const show = !_exportPop.visible
                _split.closeAllPops()
                _exportPop.visible = show
            }
        }
        SideButton {
            objectName: "splitClearButton"
            pictureName: "button/split/clear"
            tipText: qsTr("Clear")
            onClicked: _split.askToClear()
        }
        SideButton {
            objectName: "splitBackgroundButton"
            visible: !(_split.editor && _split.editor.isRoomClient === true)
            enabled: !_split.editor || _split.editor.isUserControlled !== false
            pictureName: "button/split/background"
            tipText: qsTr("Change background")
            selected: _backgroundPop.isOpen
            onClicked: {
                const show = !_backgroundPop.isOpen
                _split.closeAllPops()
                if (show)
                    _backgroundPop.open()
            }
        }
        SideButton {
            objectName: "splitQuestionButton"
            pictureName: "button/split/question"
            tipText: qsTr("Question and answer")
            onClicked: _split.openQuestion()
        }
        SideButton {
            objectName: "splitMinimizeButton"
            pictureName: "button/split/minimize"
            tipText: qsTr("Floating bar")
            onClicked: _split.minimize()
        }
        SideButton {
            objectName: "splitExitButton"
            pictureName: "button/split/exit"
            tipText: qsTr("Exit")
            onClicked: _split.askToExit()
        }
    }

    // ---- pop-ups ----

    PopPanel {
        id: _exportPop

        objectName: "splitExportPop"
        y: Math.min(_split.height - height, _sidebar.y + _exportButton.y)

        Repeater {
            model: [
                { name: "shareToWhiteboardButton", text: qsTr("Share to Whiteboard") },
                { name: "shareByQRCodeButton", text: qsTr("Share by QR code") },
                { name: "saveAsImageButton", text: qsTr("Save as image") }
            ]
            delegate: MVLButton {
                required property var modelData
                required property int index

                objectName: modelData.name
                width: 280 * _split.unit
                height: 56 * _split.unit
                radius: 12 * _split.unit
                color: pressed ? "#e6ecfb" : "transparent"
                onClicked: {
                    _exportPop.visible = false
                    if (index === 0)
                        _split.shareToWhiteboard()
                    else if (index === 1)
                        _split.shareByQRCode()
                    else
                        _split.askForImageFolder(false)
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16 * _split.unit
                    text: parent.modelData.text
                    color: "#595959"
                    font.pixelSize: 24 * _split.unit
                }
            }
        }
    }

    // The fixed colours and the user's own, which the main board's background pop shares; a
    // choice colours every pane.
    MVLSplittedBgColorPop {
        id: _backgroundPop

        objectName: "splitBackgroundPop"
        z: 2
        canvasList: _panes
        splittedNumber: _split.splittedNumber
        startX: 104 * _split.unit
        endX: startX
        endY: Math.max(0, _sidebar.y + _sidebar.height / 2 - height / 2)
        startY: endY
    }

    // ---- question page ----

    Loader {
        id: _questionLoader

        active: false
        anchors.fill: parent
        sourceComponent: Rectangle {
            readonly property alias pane: _question

            color: "#4c000000"

            MouseArea {
                anchors.fill: parent
            }

            Text {
                x: _question.x
                width: _question.width
                y: 24 * _split.unit
                z: 1
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Set the question")
                color: "#ffffff"
                font.pixelSize: 32 * _split.unit
                font.bold: true
            }

            MVLSplittedWhiteboardCanvas {
                id: _question

                objectName: "questionPane"
                isQuizMode: true
                backgroundColor: _split.panes.length > 0 ? _split.panes[0].backgroundColor
                                                         : MVLStyle.defaultBgColor
                x: _split.panes.length > 0 ? _split.panes[0].x : _split.sidebarWidth
                width: _split.paneWidth
                height: _split.height
            }

            Column {
                anchors.left: _question.right
                anchors.leftMargin: 24 * _split.unit
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16 * _split.unit

                MVLCardButton {
                    objectName: "pasteToAllButton"
                    text: qsTr("Paste to all")
                    onClicked: _split.pasteToAll()
                }
                MVLCardButton {
                    objectName: "questionCancelButton"
                    text: qsTr("Cancel")
                    highlighted: false
                    onClicked: _split.cancelQuestion()
                }
            }
        }
        onLoaded: item.pane.setBackgroundColor(item.pane.backgroundColor)
    }

    // ---- QR codes ----

    Rectangle {
        id: _qrOverlay

        property var links: []

        objectName: "qrOverlay"
        visible: false
        anchors.fill: parent
        color: "#4c000000"

        MouseArea {
            anchors.fill: parent
            onClicked: _closeQRDialog.open()
        }

        Row {
            anchors.centerIn: parent
            spacing: 32 * _split.unit

            Repeater {
                model: _qrOverlay.links
                delegate: Rectangle {
                    required property string modelData
                    required property int index

                    objectName: "qrCard" + index
                    width: 320 * _split.unit
                    height: 380 * _split.unit
                    radius: 16 * _split.unit
                    color: "#ffffff"

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: parent.modelData === ""
                        visible: running
                    }
                    MVLQRCode {
                        objectName: "qrCode" + parent.index
                        visible: parent.modelData !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 24 * _split.unit
                        width: 272 * _split.unit
                        height: width
                        qrCodeText: parent.modelData
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 24 * _split.unit
                        text: qsTr("Team %1").arg(parent.index + 1)
                        color: "#595959"
                        font.pixelSize: 24 * _split.unit
                    }
                }
            }
        }
    }

    // The panes' pictures side by side on the view's white, for "Share to Whiteboard".
    Rectangle {
        id: _composite

        property var files: []
        property url folder
        property url target
        readonly property bool ready: files.length > 0 && _compositeImages.count === files.length
                                      && Array.from({ length: files.length },
                                                    (_, i) => _compositeImages.itemAt(i))
                                              .every(image => image && image.status !== Image.Loading)

        visible: files.length > 0
        z: -1
        width: _split.splittedNumber * _split.paneWidth
               + (_split.splittedNumber - 1) * _split.paneGap
        height: _split.height
        color: "#ffffff"
        onReadyChanged: {
            if (!ready)
                return
            grabToImage(function(result) {
                const saved = result && MVLContext.saveAsImage(target, result.image, false)
                if (!saved) {
                    MVLBusyView.close()
                    files = []
                    MVLContext.urlFolderDelete(folder)
                    _split.tell(_split.imageFailedText)
                    return
                }
                _split._insertComposite(target)
            })
        }

        Row {
            spacing: _split.paneGap

            Repeater {
                id: _compositeImages

                model: _composite.files
                delegate: Image {
                    required property string modelData
                    width: _split.paneWidth
                    height: _split.height
                    source: modelData
                    cache: false
                }
            }
        }
    }

    Timer {
        id: _insertLater

        property url url

        interval: 10
        onTriggered: {
            MVLBusyView.close()
            if (_split.editor && _split.editor.canvas)
                _split.editor.canvas.insertImage(url, {})
            if (_split.editor)
                _split.editor.mode = MVLStyle.selectMode
            _split.visible = false
            _split.minimized()
        }
    }

    // ---- dialogs ----

    MVLFileDialog {
        id: _saveDialog

        property bool isClose: false

        title: qsTr("Save Image File:")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("PNG images (*.png)")]
        onAccepted: _split.saveImagesTo(file, isClose)
    }

    MVLCustomDialog {
        id: _message

        objectName: "splitMessage"
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }

    MVLCustomDialog {
        id: _clearDialog

        objectName: "splitClearDialog"
        contentText: qsTr("Do you want to clear all contents?")
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onRejected: close()
        onAccepted: {
            close()
            _split.clearAll()
        }
    }

    MVLCustomDialog {
        id: _exitDialog

        objectName: "splitExitDialog"
        contentText: qsTr("Do you want to save all contents?")
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("Don't Save"), role: DialogButtonBox.DestructiveRole },
                     { title: qsTr("Save"), role: DialogButtonBox.AcceptRole }]
        onRejected: close()
        onDiscard: {
            close()
            _split.finished()
        }
        onAccepted: {
            close()
            _split.askForImageFolder(true)
        }
    }

    MVLCustomDialog {
        id: _closeQRDialog

        objectName: "splitCloseQRDialog"
        contentText: qsTr("Do you want to close QR code dialog?")
        buttonList: [{ title: qsTr("Cancel"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onRejected: close()
        onAccepted: {
            close()
            _split.closeQRCode()
        }
    }

    // Inline components do not see this file's ids.
    component SideButton: MVLButton {
        property alias pictureName: _picture.pictureName
        property bool selected: false

        anchors.horizontalCenter: parent.horizontalCenter
        width: 64 * MVLStyle.uiScaleFactor
        height: width
        radius: width / 2
        opacity: enabled ? 1 : 0.4
        color: pressed || selected ? "#e6ecfb" : "transparent"

        MVLIconImage {
            id: _picture
            anchors.centerIn: parent
            width: 36 * MVLStyle.uiScaleFactor
            height: width
            look: parent.pressed || parent.selected ? "select" : "normal"
        }
    }

    component PopPanel: Rectangle {
        default property alias contents: _popColumn.data

        visible: false
        x: 104 * MVLStyle.uiScaleFactor
        z: 2
        width: _popColumn.implicitWidth + 24 * MVLStyle.uiScaleFactor
        height: _popColumn.implicitHeight + 24 * MVLStyle.uiScaleFactor
        radius: 16 * MVLStyle.uiScaleFactor
        color: "#ffffff"
        border.color: "#1a000000"

        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: _popColumn
            anchors.centerIn: parent
            spacing: 8 * MVLStyle.uiScaleFactor
        }
    }
}
