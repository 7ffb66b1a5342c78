import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls

// The main toolbar. For now it holds the file flows the editor forwards to (open, load, save)
// and the menu with the save question; the drawing tools' buttons come later.
Item {
    id: _toolBar

    // The editor: its canvas, scene loader, command stack and finishEditing().
    property var editor: null
    readonly property alias menuBar: _menu
    readonly property alias saveDialog: _fileFlows.saveDialog
    // The save waiting for a file name: { saveType, type, callback }; null when none waits.
    readonly property var pendingSave: _fileFlows.saveDialog.pending
    readonly property alias warningDialog: _warning
    readonly property bool isBarOpened: _menu.visible || _menu.exportPop.opened || _penPop.visible
                                        || _eraserPop.visible || _insertPop.visible
                                        || _toolsPop.visible
    // The select button's place: the item the editor gives the keyboard focus to when an
    // editor closes, so that no text field keeps the keys.
    readonly property alias mainBarSelectBtn: _selectButton
    // The thumbnail strip the page indicator opens.
    property Item thumbnailView: _thumbView
    // The room member list the toolbar's pops close; the editor's.
    readonly property Item memberListView: editor && editor.memberListView ? editor.memberListView : null
    // Images of the running image batches that are still being prepared.
    property int insertImageCount: 0
    // Set by item views that could not load their content.
    property bool hasImportError: false

    function finishEditing() {
        if (editor && editor.finishEditing)
            editor.finishEditing()
    }

    // ---- flows ----
    // The file, import and share flows live in their own objects; these names stay the
    // toolbar's, for the editor and the menus.
    readonly property alias fileFlows: _fileFlows
    readonly property alias importFlows: _importFlows
    readonly property alias shareFlows: _shareFlows

    function openSaveWarning(callback, notCancelable) { _fileFlows.openSaveWarning(callback, notCancelable) }
    function saveScene(saveType, type, callback) { _fileFlows.saveScene(saveType, type, callback) }
    function saveTo(file) { _fileFlows.saveTo(file) }
    function completeSave(url, saveType, type, callback) { _fileFlows.completeSave(url, saveType, type, callback) }
    function openScene() { _fileFlows.openScene() }
    function startFolder() { return _fileFlows.startFolder() }
    function loadScene(url, callback) { _fileFlows.loadScene(url, callback) }
    function savePagesToUrl(pageModels, fileUrl, callback) { return _fileFlows.savePagesToUrl(pageModels, fileUrl, callback) }
    function insertImages(files, templateList, dropPosition) { _importFlows.insertImages(files, templateList, dropPosition) }
    function dropCopy(url) { return _importFlows.dropCopy(url) }
    function handleBecomeHost() { return _shareFlows.handleBecomeHost() }
    function handleBecomeHostFailed() { return _shareFlows.handleBecomeHostFailed() }
    function insertVideo(file) { _importFlows.insertVideo(file) }
    function insertAudio(file) { _importFlows.insertAudio(file) }
    function insertThreeDModel(threeDFile, files) { _importFlows.insertThreeDModel(threeDFile, files) }
    function handleImportFailed(error) { _importFlows.handleImportFailed(error) }
    function isNetworkAccessible() { return _shareFlows.isNetworkAccessible() }
    function startUploadToCloud(selections) { _shareFlows.startUploadToCloud(selections) }
    function handleHostImportPagesFailed() { _shareFlows.handleHostImportPagesFailed() }
    function handleHostReversePages() { _shareFlows.handleHostReversePages() }

    MVLToolBarFileFlows {
        id: _fileFlows
        toolBar: _toolBar
    }

    MVLToolBarImportFlows {
        id: _importFlows
        toolBar: _toolBar
    }

    MVLToolBarShareFlows {
        id: _shareFlows
        toolBar: _toolBar
    }
    // ---- end of flows ----

    function openMediaWarning(message) {
        showLoadWarning(message || qsTr("The file is unsupported by the device!\nCannot play the media."))
    }

    function showLoadWarning(message) {
        _warning.text = message
        _warning.open()
    }

    function openCloudFailDialog(message) {
        showLoadWarning(message || qsTr("Unable to use Cloud Whiteboard. Please check the Internet connection again."))
    }

    // Closes the menu, the member list, and the thumbnail strip and page navigator unless they
    // are busy (a drag in them is under way).
    function closeAllPop() {
        closeToolPops()
        _penPop.close()
        _menu.close()
        if (memberListView)
            memberListView.visible = false
        if (thumbnailView && !thumbnailView.isBusy && typeof thumbnailView.close === "function")
            thumbnailView.close()
        const navigator = editor ? editor.navigatorView : null
        if (navigator && !navigator.isBusy && typeof navigator.close === "function")
            navigator.close()
    }

    // The menu button: opening the menu closes every other pop first.
    function toggleMenu() {
        if (_menu.visible) {
            _menu.close()
            return
        }
        closeAllPop()
        MVLDataCollection.fire(MVLDataCollection.A_MENU, MVLDataCollection.MENU)
        _menu.open()
    }

    readonly property real _unit: MVLStyle.uiScaleFactor

    // Quitting asks a recording screen recorder to stop first (it may veto).
    Connections {
        target: Mirvale

        function onAboutToQuit() {
            const widgets = _toolBar.editor ? _toolBar.editor.interactiveViews || _toolBar.editor.widgetView : null
            const recorder = widgets ? widgets.screenRecorder : null
            if (recorder && recorder.isRecording)
                recorder.quit()
        }
    }

    // ---- pen pop ----
    // The pen pop above the Pen button: its choices go to the editor, which hands colour and
    // width to the canvas for new strokes. The Pen button sets the pop's pen type as the mode
    // and toggles the pop.
    readonly property alias penPop: _penPop

    function togglePenPop() {
        if (editor)
            editor.mode = _penPop.currentPenMode
        if (_penPop.visible && _penPop.isOpen) {
            _penPop.close()
            return
        }
        closeAllPop()
        _penPop.open()
        _penPop.colorPanel.switchToSelectColorTab(MVLStyle.toNormalColor(_penPop.colorPanel.currentSelectColor))
    }

    MVLPenPop {
        id: _penPop

        objectName: "penPop"
        editor: _toolBar.editor
        z: 5
        startX: (_toolBar.width - width) / 2
        endX: startX
        startY: -height / 2
        endY: -height - 24 * _toolBar._unit
        onSelectedPenColorChanged: (color) => {
            if (_toolBar.editor)
                _toolBar.editor.lineColor = color
        }
        onLineWidthChanged: (index) => {
            if (_toolBar.editor)
                _toolBar.editor.lineWidth = MVLStyle.widthArray[index]
        }
        onPenModeChanged: (mode) => {
            if (!_toolBar.editor)
                return
            _toolBar.editor.mode = mode
            _toolBar.editor.lastPenMode = mode
        }
    }
    // ---- end of pen pop ----

    Item {
        id: _selectButton

        objectName: "mainBarSelectBtn"
    }

    MVLButton {
        id: _menuButton

        objectName: "menuButton"
        x: 24 * _toolBar._unit
        y: _toolBar.height - height - 24 * _toolBar._unit
        width: 60 * _toolBar._unit
        height: width
        radius: width / 2
        color: pressed ? MVLStyle.buttonDefaultColor : "white"
        border.color: "#14000000"
        tipText: qsTr("Menu")
        onClicked: _toolBar.toggleMenu()

        Text {
            anchors.centerIn: parent
            text: "\u2630"
            font.pixelSize: 28 * _toolBar._unit
            color: MVLStyle.lineWidthColor
        }

        // An update is offered.
        Rectangle {
            width: 12 * _toolBar._unit
            height: width
            radius: width / 2
            anchors.right: parent.right
            anchors.top: parent.top
            color: "#e74646"
            border.color: "white"
            border.width: 2 * _toolBar._unit
            visible: !_menu.visible && !!Mirvale.appUpdate && Mirvale.appUpdate.needUpdate()
        }
    }

    // The page strip, above the bar at its right end; closed until the page indicator opens it.
    MVLThumbView {
        id: _thumbView
        editor: _toolBar.editor
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: 16 * MVLStyle.uiScaleFactor
    }

    MVLMenuToolBar {
        id: _menu

        editor: _toolBar.editor
        x: _menuButton.x
        y: _menuButton.y - height - 12 * _toolBar._unit
    }

    Dialog {
        id: _warning

        property alias text: _warningText.text

        modal: true
        anchors.centerIn: Overlay.overlay
        standardButtons: Dialog.Ok

        Label {
            id: _warningText
        }
    }

    // ---- tool pops ----
    // The eraser, insert and toolbox pops, above the bar's middle until the tool buttons that
    // open them are part of the bar.
    readonly property alias eraserPop: _eraserPop
    readonly property alias insertPop: _insertPop
    readonly property alias toolsPop: _toolsPop

    function closeToolPops() {
        _eraserPop.close()
        _insertPop.close()
        _toolsPop.close()
    }

    // Opens one tool pop (closing the others), or closes it when it is open.
    function toggleToolPop(pop) {
        if (pop.isOpen) {
            pop.close()
            return
        }
        closeAllPop()
        pop.open()
    }

    MVLToolEraserPop {
        id: _eraserPop
        objectName: "toolEraserPop"
        editor: _toolBar.editor
        height: 96 * _toolBar._unit
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
        onAboutToClose: close()
    }

    MVLToolInsertPop {
        id: _insertPop
        objectName: "toolInsertPop"
        editor: _toolBar.editor
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
    }

    MVLToolToolsPop {
        id: _toolsPop
        objectName: "toolToolsPop"
        editor: _toolBar.editor
        endX: (_toolBar.width - width) / 2
        startX: endX
        endY: _toolBar.height - height - 120 * _toolBar._unit
        startY: endY + height / 2
        onAboutToClose: close()
    }
    // ---- end of tool pops ----
}
