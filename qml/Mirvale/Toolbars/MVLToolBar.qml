import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import Mirvale.Multimedia
import "ToolBarLogic.js" as Logic

// The editor's bottom toolbar: the left bar (menu, save, recording, room and presentation
// buttons), the paste bar, the main bar with the drawing tools and the sliding indicator, the
// right bar (undo, redo, background, pages, preview) and, in portrait, the navigation bar. It
// owns the pops hanging off its buttons (at most one open at a time), the shared dialogs, and
// hosts the open, save, import and share flows, which live in objects of their own.
Item {
    id: _toolBar

    // The editor: its canvas, scene loader, mode, command stack and finishEditing().
    property var editor: null
    property var sceneLoader: editor ? editor.sceneLoader : null
    readonly property var interactiveViews: editor?.interactiveViews ?? null
    // The room member list the toolbar's pops close; the editor's.
    readonly property Item memberListView: editor?.memberListView ?? null
    // The thumbnail strip the page indicator opens; null until it is made (see _lazyParts).
    property Item thumbnailView: _thumbLazy.item
    // The select button: the editor gives it the keyboard focus to take it from text inputs.
    readonly property alias mainBarSelectBtn: _selectButton
    readonly property alias pasteBtn: _pasteButton
    readonly property alias menuBar: _menu
    readonly property alias menuView: _menu
    property alias saveEnabled: _saveButton.enabled
    readonly property bool exportEnabled: _menu.exportEnabled

    // Pops made by the room and recording views, handed in when they exist; their buttons show
    // only then. The room's pops and its QR code dialog are the toolbar's own while rooms are
    // part of the program.
    readonly property bool roomsAvailable: !!cloud && cloud.isAvailable === true
    property Item cloudPop: roomsAvailable ? _cloudPop : null
    property Item joinRoomPop: roomsAvailable ? _joinRoomPop : null
    readonly property bool recorderAvailable: !!screenRecorder && screenRecorder.isAvailable === true
    property Item recordPop: recorderAvailable ? _recordPop : null
    property Item joinLiveStreamPop: recorderAvailable ? _joinLiveStreamPop : null
    property QtObject roomIdQRCodeDialog: roomsAvailable ? _roomIdDialog : null

    readonly property bool usingSmartOffice: _isTrue(MVLContext.envDeviceChoice("using.smartoffice", false))
    readonly property bool usingScreenRecorder: _isTrue(MVLContext.envDeviceChoice("using.screen.recorder", false))
    readonly property int maximumImageSize: Number(MVLContext.envDeviceChoice("warning.image-size", 0)) || 0
    readonly property int maximumMediaSize: Number(MVLContext.envDeviceChoice("warning.media-size", 0)) || 0

    // Images of the running image batches that are still being prepared.
    property int insertImageCount: 0
    // Set by item views that could not load their content.
    property bool hasImportError: false

    // ---- state read from the editor and the room ----
    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property int mode: editor?.mode ?? MVLStyle.selectMode
    readonly property bool isPortrait: editor?.isPortrait ?? (height > width)
    readonly property int cloudMode: editor?.cloudMode ?? MVLCloud.ModeLocal
    readonly property bool isLocalEditing: cloudMode === MVLCloud.ModeLocal
    readonly property bool isHosting: cloudMode === MVLCloud.ModeHost
    readonly property bool isRoomClient: cloudMode === MVLCloud.ModeClient
    readonly property bool isUserControlled: editor?.isUserControlled ?? Mirvale.isUserControlled
    readonly property var cloud: editor?.cloud ?? null
    readonly property var canvas: editor?.canvas ?? null
    readonly property int pageIndex: editor?.pageIndex ?? canvas?.pageIndex ?? 0
    readonly property int pageCount: editor?.pageCount ?? canvas?.pageCount ?? 0
    readonly property string pageIndicatorText: (pageIndex + 1) + "/" + pageCount
    readonly property var pageButtons: Logic.pageButtons({
        pageIndex: pageIndex, pageCount: pageCount, addPressed: _addPageButton.pressed,
        isUserControlled: isUserControlled, isRoomClient: isRoomClient, isLocalEditing: isLocalEditing
    })

    // Where the bars go and how far they shrink to fit a narrow window (ToolBarLogic.barLayout).
    readonly property var barLayout: Logic.barLayout({
        width: width, portrait: isPortrait, gap: 16 * _unit, pasteGap: 0.008333 * width,
        left: _leftBar.width, paste: _pasteBar.visible ? _pasteBar.width : 0, main: _mainBar.width,
        right: _rightBar.width, navigation: _navigationBar.width
    })
    // The bars' common scale: 1 unless the window is too narrow for them.
    readonly property real barScale: barLayout.scale

    // The import, insert or toolbox pop is visible.
    readonly property bool isInsertPopOpened: _shows(importPop) || _shows(insertPop) || _shows(toolsPop)
    // Any pop of the toolbar is visible; the canvas draws no point for the tap that closes it.
    readonly property bool isBarOpened: Logic.isBarOpened([
        _shows(importPop), _shows(insertPop), _shows(toolsPop), _menu.visible,
        _shows(_thumbLazy.item), !!navigatorView && navigatorView.visible, _shows(bgColorPop),
        !!recordPop && recordPop.visible, !!cloudPop && cloudPop.visible,
        !!joinRoomPop && joinRoomPop.visible, !!joinLiveStreamPop && joinLiveStreamPop.visible,
        _eraserPop.visible, _penPop.visible
    ])
    // The main bar button the indicator line sits under.
    readonly property string indicatorTarget: Logic.indicatorTarget({
        insert: { visible: _shows(insertPop), open: !!insertPop && insertPop.isOpen === true },
        import: { visible: _shows(importPop), open: !!importPop && importPop.isOpen === true },
        toolbox: { visible: _shows(toolsPop), open: !!toolsPop && toolsPop.isOpen === true }
    }, mode)

    readonly property Item navigatorView: editor?.navigatorView ?? null
    readonly property alias mainBar: _mainBar
    readonly property alias leftBar: _leftBar
    readonly property alias pasteBar: _pasteBar
    readonly property alias rightBar: _rightBar
    readonly property alias navigationBar: _navigationBar
    readonly property alias indicator: _indicator
    readonly property alias penPop: _penPop
    readonly property alias eraserPop: _eraserPop
    // The pops and views below are not part of the first frame: each is made in idle time after
    // start-up, or at once when first used; null until then.
    readonly property Item insertPop: _insertLazy.item
    readonly property Item toolsPop: _toolsLazy.item
    readonly property Item bgColorPop: _bgColorLazy.item
    readonly property Item importPop: _importLazy.item
    readonly property Item exportView: _exportLazy.item
    readonly property alias dialogs: _dialogs
    // What the shared dialogs say at the moment (text, opened, close()).
    readonly property QtObject warningDialog: _dialogs.current

    // The export view, made now if it does not exist yet.
    function makeExportView() {
        return _exportLazy.get()
    }

    function _shows(item) {
        return !!item && item.visible
    }

    function _isTrue(value) {
        return value === true || value === "true" || value === 1 || value === "1"
    }

    function finishEditing() {
        if (editor && editor.finishEditing)
            editor.finishEditing()
    }

    function isPenMode() {
        return Logic.isPenMode(mode)
    }

    function isEraserMode() {
        return Logic.isEraserMode(mode)
    }

    function _setMode(value) {
        if (editor)
            editor.mode = value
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

    // ---- shared dialogs ----
    readonly property alias saveDialog: _fileFlows.saveDialog
    // The save waiting for a file name: { saveType, type, callback }; null when none waits.
    readonly property var pendingSave: _fileFlows.pendingSave

    // The load-file warning, unless it shows already; `callback` runs once on its OK.
    function showLoadWarning(message, callback) {
        _dialogs.openLoadWarning(message, callback)
    }

    function openMediaWarning(message) {
        _dialogs.openWarning(message || qsTr("The file is unsupported by the device!\nCannot play the media."))
    }

    function openCloudFailDialog(message) {
        _dialogs.openCloudFail(message || qsTr("Unable to use Cloud Whiteboard. Please check the Internet connection again."))
    }

    MVLToolBarDialogs {
        id: _dialogs
        cloud: _toolBar.cloud
        saveScene: _toolBar.saveScene
    }

    // ---- pops ----

    // Closes every pop of the toolbar and the member list; the thumbnail strip and the navigator
    // stay while a drag in them is under way.
    function closeAllPop() {
        _menu.close()
        _eraserPop.close()
        _closeMade([importPop, insertPop, toolsPop])
        _penPop.close()
        for (const pop of [cloudPop, joinRoomPop, recordPop, joinLiveStreamPop]) {
            if (pop && typeof pop.close === "function")
                pop.close()
        }
        if (bgColorPop)
            bgColorPop.hide()
        if (memberListView)
            memberListView.visible = false
        if (thumbnailView && !thumbnailView.isBusy && typeof thumbnailView.close === "function")
            thumbnailView.close()
        if (navigatorView && !navigatorView.isBusy && typeof navigatorView.close === "function")
            navigatorView.close()
    }

    function closeToolPops() {
        _eraserPop.close()
        _closeMade([insertPop, toolsPop, importPop])
    }

    // Pops not made yet are closed already.
    function _closeMade(pops) {
        for (const pop of pops) {
            if (pop)
                pop.close()
        }
    }

    // Opens a pop (closing the others first), or closes it when it is open.
    function toggleToolPop(pop) {
        if (!pop)
            return
        if (pop.isOpen) {
            pop.close()
            return
        }
        closeAllPop()
        pop.open()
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

    // The Pen button: the pop's pen type becomes the mode, then the pop toggles; opened, its
    // colour panel shows the current colour.
    function togglePenPop() {
        _setMode(_penPop.currentPenMode)
        if (_penPop.visible && _penPop.isOpen) {
            _penPop.close()
            return
        }
        closeAllPop()
        _penPop.open()
        _penPop.colorPanel.switchToSelectColorTab(MVLStyle.toNormalColor(_penPop.colorPanel.currentSelectColor))
    }

    function toggleEraserPop() {
        _setMode(_eraserPop.lastEraserMode)
        toggleToolPop(_eraserPop)
    }

    function selectTool() {
        _setMode(MVLStyle.selectMode)
        closeAllPop()
    }

    function startText() {
        if (editor && editor.textEditor && editor.textEditor.visible)
            return
        closeAllPop()
        _setMode(MVLStyle.textMode)
        if (editor)
            editor.insertText()
    }

    function saveNow() {
        MVLDataCollection.fire(MVLDataCollection.A_SAVE_WHITEBOARD, MVLDataCollection.SAVE_QUICK)
        closeAllPop()
        saveScene("save", "mirvale")
    }

    function undo() {
        closeAllPop()
        if (editor)
            editor.undo()
        MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.UNDO)
    }

    function redo() {
        closeAllPop()
        if (editor)
            editor.redo()
        MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.REDO)
    }

    function previousPage() {
        closeAllPop()
        if (editor)
            editor.selectPage(pageIndex - 1)
        MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER, "previous")
    }

    function nextPage() {
        closeAllPop()
        if (editor)
            editor.selectPage(pageIndex + 1)
        MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER, "next")
    }

    function addPage() {
        if (!pageButtons.addEnabled)
            return
        closeAllPop()
        if (editor)
            editor.insertPage()
        MVLDataCollection.newPage(pageIndicatorText)
    }

    function toggleBackgroundPop() {
        const pop = _bgColorLazy.get()
        if (pop.visible && pop.isOpen) {
            pop.hide()
            return
        }
        closeAllPop()
        if (navigatorView)
            navigatorView.close()
        pop.open()
    }

    function toggleThumbnails() {
        const strip = _thumbLazy.get()
        if (strip.visible && strip.isOpen) {
            strip.close()
            return
        }
        closeAllPop()
        if (navigatorView)
            navigatorView.close()
        strip.open()
    }

    function toggleNavigator() {
        if (!navigatorView)
            return
        if (navigatorView.visible && navigatorView.isOpen) {
            navigatorView.close()
            return
        }
        closeAllPop()
        navigatorView.open()
    }

    // Presentation mode shows every page from its default view.
    function enterPresentationMode() {
        closeAllPop()
        const scene = canvas ? canvas.sceneModel : null
        const pages = scene && scene.pages ? scene.pages.model : []
        for (let i = 0; i < pages.length; ++i) {
            pages[i].maxVisibleRect = undefined
            pages[i].visibleRect = undefined
        }
        Mirvale.isPresentationMode = true
    }

    function toggleMemberList() {
        if (!memberListView)
            return
        if (!memberListView.visible)
            closeAllPop()
        memberListView.visible = !memberListView.visible
    }

    function toggleScreenSharing() {
        closeAllPop()
        if (!cloud)
            return
        cloud.isUsingScreenFollow = !cloud.isUsingScreenFollow
        if (typeof cloud.publishSharedVisibleRect === "function")
            cloud.publishSharedVisibleRect()
        if (cloud.isUsingScreenFollow && typeof cloud.publishEditable === "function")
            cloud.publishEditable([], false)
        MVLDataCollection.fire(MVLDataCollection.D_CW, MVLDataCollection.CW_SCREENSHARE,
                               cloud.isUsingScreenFollow ? "on" : "off")
    }

    function pressAddMember() {
        if (isHosting) {
            if (roomIdQRCodeDialog)
                roomIdQRCodeDialog.open()
            return
        }
        if (!cloudPop)
            return
        if (cloudPop.visible) {
            cloudPop.close()
            return
        }
        closeAllPop()
        cloudPop.isReady = true
        cloudPop.open()
    }

    readonly property var screenRecorder: interactiveViews ? interactiveViews.screenRecorder : null
    readonly property bool isRecording: !!screenRecorder && screenRecorder.isRecording === true

    function pressRecord() {
        if (recordPop && recordPop.visible) {
            recordPop.close()
            return
        }
        if (!isRecording) {
            if (!recordPop)
                return
            closeAllPop()
            recordPop.open()
            recordPop.isReady = true
            return
        }
        const seconds = screenRecorder.duration !== undefined ? Math.round(screenRecorder.duration) : 0
        const live = screenRecorder.isLiveStreaming === true
        screenRecorder.stop()
        if (live)
            MVLDataCollection.fire(MVLDataCollection.B_LIVE, MVLDataCollection.GO_LIVE_STOP, "menu", seconds)
        else
            MVLDataCollection.record(MVLDataCollection.RECORD_STOP, "menu", seconds)
    }

    // Where a pop of `button` on `bar` opens; `options` may give onMainBar, gap and maxRight.
    function placementFor(bar, button, pop, options) {
        options = options || {}
        return Logic.popPlacement({
            barX: bar.x, barY: bar.y, barHeight: bar.height * bar.scale,
            buttonX: (button.x + (button.parent ? button.parent.x : 0)) * bar.scale,
            buttonWidth: button.width * bar.scale,
            popWidth: pop.width, popHeight: pop.height, toolbarHeight: height,
            portrait: isPortrait, onMainBar: options.onMainBar === true,
            gap: options.gap !== undefined ? options.gap : 24 * _unit,
            maxRight: options.maxRight
        })
    }

    // ---- camera hot-plug ----
    // A newly plugged camera is offered unless the camera widget shows already, or is not part
    // of the program yet (nothing could show the camera); the last camera unplugged closes it.
    function camerasChanged(cameras) {
        if (!editor)
            return
        const cameraView = editor.cameraView || null
        const change = Logic.cameraChange(editor.availableCameras, cameras, !!cameraView && cameraView.visible)
        if (change.close && cameraView && typeof cameraView.close === "function")
            cameraView.close()
        if (change.openDeviceId !== "" && !!interactiveViews && !!interactiveViews.cameraView
            && interactiveViews.cameraView.isAvailable === true) {
            const deviceId = change.openDeviceId
            _dialogs.openCameraQuestion(function() {
                closeAllPop()
                _setMode(MVLStyle.selectMode)
                if (interactiveViews && typeof interactiveViews.openCamera === "function")
                    interactiveViews.openCamera(deviceId)
            })
        }
        editor.availableCameras = change.store
    }

    Connections {
        target: MVLMultimedia
        ignoreUnknownSignals: true
        function onAvailableCamerasChanged() {
            _toolBar.camerasChanged(MVLMultimedia.availableCameras)
        }
    }

    // ---- floating mode and quitting ----
    property bool _mathInputWasOpen: false

    Connections {
        target: Mirvale

        function onIsFloatingChanged() {
            const complete = Mirvale.liveStreamKey !== ""
                             && (!Mirvale.isCustomLiveUrl || Mirvale.liveStreamUrl !== "")
            if (complete && !Mirvale.isFloating) {
                for (const pop of [_toolBar.joinLiveStreamPop, _toolBar.recordPop]) {
                    if (pop && typeof pop.close === "function")
                        pop.close()
                }
            }
            const tools = _toolBar.editor ? _toolBar.editor.toolsView : null
            if (!tools || typeof tools.closeMathIpnutControl !== "function")
                return
            if (Mirvale.isFloating) {
                _toolBar._mathInputWasOpen = tools.isMathInputOpened === true
                if (_toolBar._mathInputWasOpen)
                    tools.closeMathIpnutControl()
            } else if (_toolBar._mathInputWasOpen) {
                _toolBar._mathInputWasOpen = false
                tools.openMathIpnutControl()
            }
        }

        // Quitting asks a recording screen recorder to stop first (it may veto).
        function onAboutToQuit() {
            const recorder = _toolBar.screenRecorder
            if (recorder && recorder.isRecording)
                recorder.quit()
        }
    }

    // Something to paste: items copied on the canvas, or content on the system clipboard.
    readonly property bool canPaste: (canvas?.hasClipboardItems ?? false) || _systemClipboardHasContent
    // The system clipboard's content, asked again whenever it changes.
    property bool _systemClipboardHasContent: MVLContext.hasClipboardContent()

    Connections {
        target: MVLContext
        function onClipboardChanged() {
            _toolBar._systemClipboardHasContent = MVLContext.hasClipboardContent()
        }
    }

    // The preview closes when its button can no longer be used.
    readonly property bool _canPreview: !!canvas && canvas.isNavigationEnabled !== false
    on_CanPreviewChanged: {
        if (!_canPreview && navigatorView)
            navigatorView.close()
    }

    // ---- 1. left bar ----
    MVLToolBarPill {
        id: _leftBar

        objectName: "leftBar"
        imageEditor: _toolBar.editor?.imageEditor ?? null
        x: _toolBar.barLayout.leftX
        y: _toolBar.isPortrait ? 0 : _toolBar.height - height * scale
        scale: _toolBar.barScale
        transformOrigin: Item.TopLeft
        height: 80 * _toolBar._unit
        width: _leftRow.width + 28 * _toolBar._unit

        Row {
            id: _leftRow

            x: 14 * _toolBar._unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4 * _toolBar._unit

            MVLToolBarButton {
                id: _menuButton

                objectName: "menuButton"
                iconName: "menu"
                tipText: qsTr("Menu")
                selected: _menu.visible
                onClicked: _toolBar.toggleMenu()

                // An update is offered.
                Rectangle {
                    objectName: "updateDot"
                    width: 12 * _toolBar._unit
                    height: width
                    radius: width / 2
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 4 * _toolBar._unit
                    color: "#e74646"
                    border.color: "white"
                    border.width: 2 * _toolBar._unit
                    visible: !_menu.visible && !!Mirvale.appUpdate && Mirvale.appUpdate.needUpdate()
                }
            }

            Rectangle {
                width: 2 * _toolBar._unit
                height: _leftBar.height * 0.625
                anchors.verticalCenter: parent.verticalCenter
                color: MVLStyle.separatorColor
            }

            MVLToolBarButton {
                id: _saveButton

                objectName: "saveButton"
                iconName: "save"
                tipText: qsTr("Save")
                onClicked: _toolBar.saveNow()
            }

            MVLToolBarButton {
                id: _recordButton
                objectName: "recordButton"
                iconName: !!_toolBar.recordPop && _toolBar.recordPop.visible ? "icon_record_select"
                          : !_toolBar.isRecording ? "record"
                          : _toolBar.screenRecorder.isLiveStreaming === true ? "icon_live_streaming" : "record_select"
                tipText: _toolBar.isRecording ? qsTr("Stop recording") : qsTr("Recording")
                visible: _toolBar.usingScreenRecorder && !!_toolBar.recordPop
                enabled: !_toolBar.screenRecorder || _toolBar.screenRecorder.isBusy !== true
                onClicked: _toolBar.pressRecord()
            }

            MVLToolBarButton {
                id: _addMemberButton
                objectName: "addMemberButton"
                iconName: "invite"
                tipText: qsTr("Add member")
                visible: (_toolBar.isHosting && !!_toolBar.roomIdQRCodeDialog)
                         || (_toolBar.isLocalEditing && !!_toolBar.cloudPop)
                selected: !!_toolBar.cloudPop && _toolBar.cloudPop.visible
                onClicked: _toolBar.pressAddMember()
            }

            MVLToolBarButton {
                objectName: "presentationButton"
                iconName: "icon_presentation-mode"
                tipText: qsTr("Presentation mode")
                visible: _toolBar.isLocalEditing && !_toolBar.isPortrait
                onClicked: _toolBar.enterPresentationMode()
            }

            MVLToolBarButton {
                objectName: "memberListButton"
                iconName: "memberlist"
                tipText: qsTr("Member list")
                visible: !_toolBar.isLocalEditing
                selected: !!_toolBar.memberListView && _toolBar.memberListView.visible
                onClicked: _toolBar.toggleMemberList()

                Rectangle {
                    readonly property int count: _toolBar.memberListView
                                                 && _toolBar.memberListView.raiseHandNumber !== undefined
                                                 ? _toolBar.memberListView.raiseHandNumber : 0
                    width: parent.width * 0.43333
                    height: width
                    radius: width / 2
                    anchors.right: parent.right
                    anchors.top: parent.top
                    color: "#e74646"
                    visible: count > 0 && _toolBar.isHosting

                    Text {
                        anchors.centerIn: parent
                        text: parent.count
                        color: "white"
                        font.pixelSize: parent.height * 0.6
                    }
                }
            }

            MVLToolBarButton {
                objectName: "shareScreenButton"
                iconName: "syncscreen"
                readonly property bool sharing: !!_toolBar.cloud && _toolBar.cloud.isUsingScreenFollow === true
                tipText: sharing ? qsTr("Stop sharing screen") : qsTr("Share screen")
                visible: _toolBar.isHosting
                selected: sharing
                onClicked: _toolBar.toggleScreenSharing()
            }
        }
    }

    // ---- 2. paste bar ----
    MVLToolBarPill {
        id: _pasteBar

        objectName: "pasteBar"
        imageEditor: _leftBar.imageEditor
        x: _toolBar.barLayout.pasteX
        y: _toolBar.isPortrait ? 0 : _toolBar.height - height * scale
        scale: _toolBar.barScale
        transformOrigin: Item.TopLeft
        height: 80 * _toolBar._unit
        width: Logic.pasteBarWidth(_toolBar.canPaste ? 1 : 0, 60 * _toolBar._unit)
        visible: width > 0

        MVLToolBarButton {
            id: _pasteButton

            objectName: "pasteButton"
            anchors.centerIn: parent
            iconName: "paste_main"
            tipText: qsTr("Paste")
            visible: _toolBar.canPaste
            enabled: _toolBar.isUserControlled
            onClicked: {
                if (_toolBar.editor)
                    _toolBar.editor.pasteFromClipboard()
            }
        }
    }

    // ---- 3. main bar ----
    MVLToolBarPill {
        id: _mainBar

        objectName: "mainBar"
        imageEditor: _leftBar.imageEditor
        height: 80 * _toolBar._unit
        width: _mainRow.width + 48 * _toolBar._unit
        x: _toolBar.barLayout.mainX
        y: _toolBar.height - height * scale
        scale: _toolBar.barScale
        transformOrigin: Item.TopLeft

        // The button the indicator line sits under.
        readonly property Item indicatedButton: ({
            select: _selectButton, pen: _penButton, eraser: _eraserButton, text: _textButton,
            insert: _insertButton, import: _importButton, toolbox: _toolboxButton
        })[_toolBar.indicatorTarget] || _selectButton

        Row {
            id: _mainRow

            x: 24 * _toolBar._unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4 * _toolBar._unit

            MVLMainToolButton {
                id: _selectButton
                objectName: "mainBarSelectBtn"
                iconName: "select"
                tipText: qsTr("Select")
                isPressed: _mainBar.indicatedButton === _selectButton
                onPressed: _toolBar.selectTool()
            }

            MVLMainToolButton {
                id: _penButton
                objectName: "penButton"
                iconName: "pen"
                tipText: qsTr("Pen")
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _penButton
                onPressed: _toolBar.togglePenPop()
            }

            MVLMainToolButton {
                id: _eraserButton
                objectName: "eraserButton"
                iconName: "eraser"
                tipText: qsTr("Eraser")
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _eraserButton
                onPressed: _toolBar.toggleEraserPop()
            }

            MVLMainToolButton {
                id: _textButton
                objectName: "textButton"
                iconName: "text"
                tipText: qsTr("Text")
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _textButton
                onPressed: _toolBar.startText()
            }

            MVLMainToolButton {
                id: _insertButton
                objectName: "insertButton"
                iconName: "insert_geo"
                tipText: qsTr("Insert objects")
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _insertButton
                onPressed: _toolBar.toggleToolPop(_insertLazy.get())
            }

            MVLMainToolButton {
                id: _importButton
                objectName: "importButton"
                iconName: "import"
                tipText: qsTr("Import files")
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _importButton
                onPressed: _toolBar.toggleToolPop(_importLazy.get())
            }

            MVLMainToolButton {
                id: _toolboxButton
                objectName: "toolboxButton"
                iconName: "tools"
                tipText: qsTr("Toolbox")
                visible: !_toolBar.isRoomClient
                enabled: _toolBar.isUserControlled
                isPressed: _mainBar.indicatedButton === _toolboxButton
                onPressed: _toolBar.toggleToolPop(_toolsLazy.get())
            }
        }

        // The indicator line under the current tool's button.
        Rectangle {
            id: _indicator

            objectName: "mainBarIndicator"
            width: _mainBar.width * 0.095
            height: _mainBar.height * 0.05
            radius: height * 0.75
            y: _mainBar.height - height
            x: _mainRow.x + _mainBar.indicatedButton.x + (_mainBar.indicatedButton.width - width) / 2
            color: MVLStyle.mainVisualColor

            Behavior on x {
                NumberAnimation {
                    duration: MVLStyle.mainBarLineDuration
                }
            }
        }
    }

    // ---- 4. right bar ----
    MVLToolBarPill {
        id: _rightBar

        objectName: "rightBar"
        imageEditor: _leftBar.imageEditor
        height: 80 * _toolBar._unit
        width: _rightRow.width + 28 * _toolBar._unit
        x: _toolBar.barLayout.rightX
        y: _toolBar.isPortrait ? 0 : _toolBar.height - height * scale
        scale: _toolBar.barScale
        transformOrigin: Item.TopLeft

        Row {
            id: _rightRow

            x: 14 * _toolBar._unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4 * _toolBar._unit

            MVLToolBarButton {
                objectName: "undoButton"
                iconName: "undo"
                tipText: qsTr("Undo")
                enabled: _toolBar.isLocalEditing && (_toolBar.editor?.canUndo ?? false)
                onClicked: _toolBar.undo()
            }

            MVLToolBarButton {
                objectName: "redoButton"
                iconName: "undo"
                mirrorIcon: true
                tipText: qsTr("Redo")
                enabled: _toolBar.isLocalEditing && (_toolBar.editor?.canRedo ?? false)
                onClicked: _toolBar.redo()
            }

            MVLToolBarButton {
                id: _backgroundButton
                objectName: "backgroundButton"
                iconName: "background"
                tipText: qsTr("Change background")
                visible: !_toolBar.isRoomClient
                enabled: _toolBar.isUserControlled
                selected: _toolBar._shows(_toolBar.bgColorPop)
                onClicked: _toolBar.toggleBackgroundPop()
            }

            MVLToolBarButton {
                objectName: "previousPageButton"
                iconName: "pre_page"
                tipText: qsTr("Previous page")
                enabled: _toolBar.isUserControlled && _toolBar.pageIndex > 0
                onClicked: _toolBar.previousPage()
            }

            AbstractButton {
                id: _pageIndicator

                objectName: "pageIndicator"
                width: 108 * _toolBar._unit
                height: 60 * _toolBar._unit
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                enabled: !_toolBar.isRoomClient
                opacity: _toolBar.isUserControlled ? 1 : 0.5
                onClicked: _toolBar.toggleThumbnails()

                background: Rectangle {
                    radius: height / 2
                    color: _pageIndicator.down || _toolBar._shows(_thumbLazy.item) ? "#1f4a6ee4" : "transparent"
                }
                contentItem: Text {
                    text: _toolBar.pageIndicatorText
                    font.pixelSize: 24 * _toolBar._unit
                    font.letterSpacing: 0.15
                    color: MVLStyle.lineWidthColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                MVLToolTip {
                    contentText: qsTr("Page")
                    visible: _pageIndicator.hovered && !_pageIndicator.pressed
                }
            }

            MVLToolBarButton {
                objectName: "nextPageButton"
                iconName: "next_page"
                tipText: qsTr("Next page")
                visible: _toolBar.pageButtons.showNext
                enabled: _toolBar.isUserControlled
                onClicked: _toolBar.nextPage()
            }

            MVLToolBarButton {
                id: _addPageButton
                objectName: "addPageButton"
                iconName: "add_page"
                tipText: qsTr("Add a new page")
                visible: _toolBar.pageButtons.showAdd
                enabled: _toolBar.pageButtons.addEnabled
                onClicked: _toolBar.addPage()
            }

            Rectangle {
                width: _toolBar.isPortrait ? 0 : 2 * _toolBar._unit
                height: _rightBar.height * 0.625
                anchors.verticalCenter: parent.verticalCenter
                color: MVLStyle.separatorColor
                visible: !_toolBar.isPortrait
            }

            MVLToolBarButton {
                id: _previewButton
                objectName: "previewButton"
                iconName: "navigate"
                tipText: qsTr("Preview canvas")
                visible: !_toolBar.isPortrait
                enabled: _toolBar._canPreview
                selected: !!_toolBar.navigatorView && _toolBar.navigatorView.visible
                onClicked: _toolBar.toggleNavigator()
            }
        }
    }

    // ---- 5. navigation bar (portrait) ----
    MVLToolBarPill {
        id: _navigationBar

        objectName: "navigationBar"
        imageEditor: _leftBar.imageEditor
        visible: _toolBar.isPortrait
        width: 80 * _toolBar._unit
        height: width
        x: _toolBar.barLayout.navigationX
        y: _toolBar.height - height * scale
        scale: _toolBar.barScale
        transformOrigin: Item.TopLeft

        MVLToolBarButton {
            objectName: "portraitPreviewButton"
            anchors.centerIn: parent
            iconName: "navigate"
            tipText: qsTr("Preview canvas")
            enabled: _toolBar._canPreview
            selected: !!_toolBar.navigatorView && _toolBar.navigatorView.visible
            onClicked: _toolBar.toggleNavigator()
        }
    }

    // ---- pops ----

    MVLMenuToolBar {
        id: _menu

        editor: _toolBar.editor
        z: 5
        readonly property var placement: _toolBar.placementFor(_leftBar, _menuButton, _menu)
        x: placement.endX
        y: placement.endY
    }

    // The pen pop above the Pen button: its choices go to the editor, which hands colour and
    // width to the canvas for new strokes.
    MVLPenPop {
        id: _penPop

        objectName: "penPop"
        editor: _toolBar.editor
        z: 5
        readonly property var placement: _toolBar.placementFor(_mainBar, _penButton, _penPop, { onMainBar: true })
        startX: placement.startX
        endX: placement.endX
        startY: placement.startY
        endY: placement.endY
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

    MVLToolEraserPop {
        id: _eraserPop

        objectName: "toolEraserPop"
        editor: _toolBar.editor
        z: 5
        height: 96 * _toolBar._unit
        readonly property var placement: _toolBar.placementFor(_mainBar, _eraserButton, _eraserPop, { onMainBar: true })
        startX: placement.startX
        endX: placement.endX
        startY: placement.startY
        endY: placement.endY
        onAboutToClose: close()
    }

    // The pops and views below are made from their own files once the window has shown its
    // first frame (or when first needed); each is placed against its button once made. Like the
    // declared pops, each works its placement out once per change and reads its four places from it.
    function _placeLazyPop(pop, bar, button, options) {
        if (!pop)
            return
        const place = _lazyPlacement.createObject(pop)
        place.placement = Qt.binding(() => _toolBar.placementFor(bar, button, pop, options))
        pop.startX = Qt.binding(() => place.placement.startX)
        pop.endX = Qt.binding(() => place.placement.endX)
        pop.startY = Qt.binding(() => place.placement.startY)
        pop.endY = Qt.binding(() => place.placement.endY)
    }

    Component {
        id: _lazyPlacement

        QtObject {
            property var placement
        }
    }

    // ---- recording and live stream pops ----
    MVLRecordPop {
        id: _recordPop

        objectName: "recordPop"
        widgets: _toolBar.interactiveViews
        onAboutToGoLive: {
            if (_joinLiveStreamPop.visible) {
                _joinLiveStreamPop.close()
                return
            }
            close()
            _joinLiveStreamPop.aboutToOpen()
        }
        Component.onCompleted: _toolBar._placeLazyPop(_recordPop, _leftBar, _recordButton, {})
    }

    MVLJoinLiveStreamPop {
        id: _joinLiveStreamPop

        objectName: "joinLiveStreamPop"
        recorder: _toolBar.screenRecorder
        onAboutToLive: {
            const views = _toolBar.interactiveViews
            if (views && views.aboutToRecord(qsTr("Live streaming")))
                MVLDataCollection.fire(MVLDataCollection.B_LIVE, MVLDataCollection.GO_LIVE_START, "menu")
        }
        Component.onCompleted: _toolBar._placeLazyPop(_joinLiveStreamPop, _leftBar, _recordButton, {})
    }

    // ---- room pops and the room id QR code dialog ----
    MVLCloudPop {
        id: _cloudPop
        objectName: "cloudPop"
        joinRoomPop: _joinRoomPop
        Component.onCompleted: _toolBar._placeLazyPop(_cloudPop, _leftBar, _addMemberButton, {})
    }

    MVLJoinRoomPop {
        id: _joinRoomPop
        objectName: "joinRoomPop"
        Component.onCompleted: _toolBar._placeLazyPop(_joinRoomPop, _leftBar, _addMemberButton, {})
    }

    MVLQRCodeRoomIdDialog {
        id: _roomIdDialog

        objectName: "roomIdQRCodeDialog"
        // Read when it opens: the room client forgets a room it leaves without telling.
        onAboutToShow: {
            roomId = _toolBar.cloud ? _toolBar.cloud.roomId : ""
            url = String(MVLContext.envChoice("mirvale.server.room.url", "server.location") ?? "") + roomId
        }
    }

    // The room id dialog shows when the room asks and closes once the room is lost.
    Connections {
        target: _toolBar.cloud
        ignoreUnknownSignals: true

        function onRoomIdDialogRequested() {
            _roomIdDialog.open()
        }
        function onConnectionStateChanged() {
            if (_toolBar.cloud.connectionState !== MVLCloudManager.StateConnected)
                _roomIdDialog.close()
        }
        function onIdleTimeout() {
            _roomIdDialog.close()
        }
        function onRoomDeleted() {
            _roomIdDialog.close()
        }
    }

    MVLLazyItem {
        id: _insertLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLToolInsertPop.qml")
        properties: ({ objectName: "toolInsertPop", z: 5, editor: Qt.binding(() => _toolBar.editor) })
        onItemChanged: _toolBar._placeLazyPop(item, _mainBar, _insertButton, { onMainBar: true })
    }

    // The import pop: it only asks; the import flows carry its choices out.
    MVLLazyItem {
        id: _importLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLToolImportPop.qml")
        properties: ({ objectName: "toolImportPop", z: 5, editor: Qt.binding(() => _toolBar.editor) })
        onItemChanged: _toolBar._placeLazyPop(item, _mainBar, _importButton, { onMainBar: true })
    }

    Connections {
        target: _importLazy.item
        function onAboutToImportCamera() { _toolBar.importFlows.aboutToImportCamera() }
        function onAboutToImportDoc() { _toolBar.importFlows.aboutToImportDoc() }
        function onAboutToImportImage() { _toolBar.importFlows.aboutToImportImage() }
        function onAboutToImportIwb() { _toolBar.importFlows.aboutToImportIwb() }
        function onAboutToImportVideo() { _toolBar.importFlows.aboutToImportVideo() }
        function onAboutToImportAudio() { _toolBar.importFlows.aboutToImportAudio() }
        function onAboutToImportThreeD() { _toolBar.importFlows.aboutToImportThreeD() }
    }

    // Exports, shares and room uploads of chosen pages; it shows only its dialogs.
    MVLLazyItem {
        id: _exportLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLFileExportView.qml")
        properties: ({ objectName: "fileExportView", editor: Qt.binding(() => _toolBar.editor) })
    }

    Connections {
        target: _exportLazy.item
        function onAboutToShowQRCode(type) { _toolBar.shareFlows.aboutToShowQRCode(type) }
        function onAboutToOpenEmailApp(type) { _toolBar.shareFlows.aboutToOpenEmailApp(type) }
    }

    MVLLazyItem {
        id: _toolsLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLToolToolsPop.qml")
        properties: ({ objectName: "toolToolsPop", z: 5, editor: Qt.binding(() => _toolBar.editor) })
        onItemChanged: _toolBar._placeLazyPop(item, _mainBar, _toolboxButton, { onMainBar: true })
    }

    Connections {
        target: _toolsLazy.item
        function onAboutToClose() { _toolsLazy.item.close() }
    }

    MVLLazyItem {
        id: _bgColorLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLBgColorPop.qml")
        properties: ({ objectName: "bgColorPop", z: 5, editor: Qt.binding(() => _toolBar.editor) })
        onItemChanged: _toolBar._placeLazyPop(item, _rightBar, _backgroundButton)
    }

    // The page strip above the page indicator, kept left of the right bar's end.
    MVLLazyItem {
        id: _thumbLazy

        parentItem: _toolBar
        source: Qt.resolvedUrl("MVLThumbView.qml")
        properties: ({ objectName: "thumbView", z: 5, editor: Qt.binding(() => _toolBar.editor) })
        onItemChanged: _toolBar._placeLazyPop(item, _rightBar, _pageIndicator, {
            get maxRight() { return _rightBar.x + _rightBar.width * _rightBar.scale }
        })
    }

    // Everything made lazily above, in the order of likely first use.
    readonly property var _lazyParts: [_insertLazy, _toolsLazy, _importLazy, _bgColorLazy, _thumbLazy, _exportLazy]

    Component.onCompleted: {
        for (const part of _lazyParts)
            part.prepare()
    }
}
