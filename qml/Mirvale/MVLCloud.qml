import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLRoomRules.js" as Rules

// The room controller: the canvas's coordinator, holding the room client, the host's snapshot
// maker and the room dialogs. Outside a room (mode ModeLocal) it behaves as the canvas's own
// coordinator: edits stay local and every acquisition is granted at once. It drives the flows
// of hosting and joining a room, follows the host's screen and tells the user about the room's
// connection. The toolbar's share flows upload the host's pages (see MVLToolBarShareFlows).
MVLCloudCoordinator {
    id: _cloud

    // The room modes; the two "Become" modes stand for a room being set up.
    enum Mode {
        ModeLocal = 0,
        ModeBecomeClient = 1,
        ModeClient = 2,
        ModeBecomeHost = 3,
        ModeHost = 4
    }

    canvas: Mirvale.canvas
    manager: _manager

    // The host's snapshot of the room's scene, written every five minutes while hosting and at
    // once when the tool bar's flows ask.
    readonly property alias snapshot: _snapshot

    property alias mode: _manager.mode
    readonly property alias connectionState: _manager.connectionState
    readonly property alias isConnectionAborted: _manager.isConnectionAborted
    property alias roomType: _manager.roomType
    property alias roomId: _manager.roomId
    readonly property alias memberId: _manager.memberId
    property alias nickname: _manager.nickname
    readonly property alias memberList: _manager.memberList
    readonly property alias editableCount: _manager.editableCount
    property alias sharedVisibleRect: _manager.sharedVisibleRect
    property alias sharedPageId: _manager.sharedPageId
    property alias isReconnecting: _manager.isReconnecting

    // Rooms are part of the program.
    readonly property bool isAvailable: true
    // Sharing pages by QR code through the file-sharing service is not offered yet; its menu
    // entry stays hidden while this is false.
    readonly property bool isFileSharingAvailable: false
    property bool isUsingScreenFollow: false
    // The room id (without its prefix) and the name of the last successful join.
    property string lastJoinRoomId: ""
    property string lastJoinName: ""
    // The join under way until the member is in the room: { roomId, name }.
    property var _pendingJoin: null
    // How long a join waits for the room's queued actions before it looks again.
    property int busyRetryInterval: 500

    readonly property var editor: Mirvale.editor
    readonly property var toolBar: editor ? editor.toolBar : null
    readonly property alias dataSyncDialog: _dataSync
    readonly property alias dataSyncFailDialog: _dataSyncFail
    readonly property alias autoConnectFailDialog: _autoConnectFail
    readonly property alias messageDialog: _message
    // The card that says to go on with the Google sign-in in the browser (the editor's).
    readonly property var googleLoginView: editor ? editor.googleLoginView : null

    signal authFinished(bool succeeded)
    signal snapshotFinished(bool succeeded)
    signal idleTimeout()
    signal roomDeleted()
    // The room id QR code dialog is asked for (the toolbar shows it).
    signal roomIdDialogRequested()

    // ---- dialogs and messages ----

    function openDataSyncView(cancelCallback = null, isSceneImport = false) {
        _dataSync.callback = typeof cancelCallback === "function" ? cancelCallback : null
        _dataSync.isSceneImport = isSceneImport
        _dataSync.contentText = _dataSync.callback ? qsTr("Please wait, synchronizing data...")
                                                   : qsTr("Connecting...")
        _dataSync.open()
    }

    function closeDataSyncView() {
        _dataSync.close()
    }

    function openCloudFail(message) {
        if (editor && typeof editor.openCloudFailDialog === "function")
            editor.openCloudFailDialog(message)
        else
            console.warn("[FAIL] MVLCloud:", message || "cloud fail")
    }

    function openRoomIdDialog() {
        roomIdDialogRequested()
    }

    function fire(action, name) {
        if (name === undefined)
            MVLDataCollection.fire(MVLDataCollection.D_CW, action)
        else
            MVLDataCollection.fire(MVLDataCollection.D_CW, action, name)
    }

    function resetEditorScene() {
        if (editor && typeof editor.resetScene === "function")
            editor.resetScene()
    }

    function finishEditing() {
        if (editor && typeof editor.finishEditing === "function")
            editor.finishEditing(false)
    }

    function clearCommands() {
        if (editor && editor.commandStack)
            editor.commandStack.clear()
    }

    function scenePages() {
        const scene = Mirvale.sceneModel
        const pages = []
        for (let i = 0; scene && i < scene.pageCount; ++i)
            pages.push(scene.page(i))
        return pages
    }

    // ---- leaving ----

    function handleBecomeLocal() {
        leaveRoom(closeDataSyncView)
        MVLCloudToastView.close()
        resetEditorScene()
    }

    function handleBecomeClientFailed() {
        if (mode !== MVLCloud.ModeBecomeClient)
            return
        handleBecomeLocal()
        closeDataSyncView()
        openCloudFail(qsTr("Join cloud whiteboard fail. Plesase try again."))
    }

    function handleDataSyncFailed(retryCallback = null) {
        closeDataSyncView()
        _dataSyncFail.retryCallback = typeof retryCallback === "function" ? retryCallback : null
        _dataSyncFail.open()
    }

    function abortDataSyncProcess() {
        if (!_dataSync.visible)
            return false
        abortConnection()
        if (mode === MVLCloud.ModeBecomeClient)
            handleBecomeClientFailed()
        else if (mode === MVLCloud.ModeBecomeHost && editor)
            editor.handleBecomeHostFailed()
        return true
    }

    function quit(callback) {
        MVLCloudToastView.open(qsTr("Exiting..."), true)
        const done = typeof callback === "function" ? callback : function() {}
        if (mode === MVLCloud.ModeClient || mode === MVLCloud.ModeBecomeClient)
            leaveRoom(done)
        else if (mode === MVLCloud.ModeHost)
            closeRoom(done)
        else
            done()
    }

    // ---- hosting ----

    // "Invite member": opens a room of type "C" with the user as its host; the pages go up
    // through the toolbar's export view once the user has chosen what happens to pages and media
    // the room cannot take.
    function startHosting() {
        fire(MVLDataCollection.CW_START, "invite_members")
        openDataSyncView()
        roomType = "C"
        nickname = "Host"
        loadRoomHostInfo(function(ok) {
            if (!ok) {
                closeDataSyncView()
                openCloudFail("")
                return
            }
            if (isConnectionAborted) {
                closeRoom(closeDataSyncView)
                return
            }
            mode = MVLCloud.ModeBecomeHost
            changeSceneOwner(Mirvale.sceneModel)
            uploadWithinLimits()
        })
    }

    function uploadWithinLimits() {
        const pageCount = Mirvale.sceneModel ? Mirvale.sceneModel.pageCount : 0
        const mediaCount = Mirvale.canvas ? Mirvale.canvas.countMediaItems() : 0
        const tooManyPages = pageCount > MVLStyle.maxSharedPages
        const exportView = toolBar ? toolBar.makeExportView() : null
        const deleteMedia = () => {
            if (Mirvale.canvas)
                Mirvale.canvas.deleteAllMediaItems()
        }
        const selectPages = () => {
            if (exportView)
                exportView.uploadToCloud()
        }
        const uploadAll = () => {
            if (exportView)
                exportView.startUploadToCloud([])
        }
        if (tooManyPages && mediaCount > 0) {
            fire(MVLDataCollection.CW_LIMITREACHED, "page_limit")
            askBeforeHosting(qsTr("The number of pages exceeds the upper limit of Cloud Whiteboard, and multimedia files will be deleted before opening Cloud Whiteboard. Do you want to save all pages before opening?"),
                             () => { deleteMedia(); selectPages() })
        } else if (mediaCount > 0) {
            askBeforeHosting(qsTr("Multimedia files will be deleted before opening Cloud Whiteboard. Do you want to save all pages before opening?"),
                             () => { deleteMedia(); uploadAll() })
        } else if (tooManyPages) {
            fire(MVLDataCollection.CW_LIMITREACHED, "page_limit")
            askBeforeHosting(qsTr("The number of pages exceeds the upper limit of Cloud Whiteboard. Do you want to save all pages before opening?"),
                             selectPages)
        } else {
            uploadAll()
        }
    }

    function askBeforeHosting(message, continuation) {
        closeDataSyncView()
        if (toolBar && toolBar.dialogs)
            toolBar.dialogs.openCloudSaveWarning(message, continuation)
    }

    // ---- joining ----

    // "Join" of the join pop: answers through `pop` (markRoomId(), close()).
    function startJoining(enteredId, name, pop) {
        roomType = "C"
        roomId = Rules.roomIdFor(enteredId)
        nickname = name
        const proceed = () => joinWithRoomInfo(enteredId, name, pop)
        if (editor && typeof editor.openSaveWarning === "function")
            editor.openSaveWarning(proceed)
        else
            proceed()
    }

    function joinWithRoomInfo(enteredId, name, pop) {
        openDataSyncView()
        loadRoomClientInfo(function(ok, code) {
            if (ok && isConnectionAborted) {
                handleBecomeLocal()
                return
            }
            if (ok) {
                openDataSyncView(handleBecomeLocal)
                mode = MVLCloud.ModeBecomeClient
                _pendingJoin = { roomId: enteredId, name: name }
                loadServerInfo(function(loaded) {
                    if (!loaded)
                        handleBecomeClientFailed()
                })
                if (pop)
                    pop.close()
                return
            }
            closeDataSyncView()
            const failure = Rules.joinFailure(code)
            if (failure.closePop && pop)
                pop.close()
            if (failure.markField && pop)
                pop.markRoomId()
            if (failure.limitReached)
                fire(MVLDataCollection.CW_LIMITREACHED, "connection_limit")
            if (failure.message !== "")
                openCloudFail(failure.message)
        })
    }

    function startGetSceneData() {
        if (isConnectionAborted)
            return
        if (!_dataSync.visible)
            openDataSyncView(handleBecomeLocal)
        resetEditorScene()
        downloadSnapshot(function(ok) {
            if (isConnectionAborted)
                return
            if (ok)
                handleBecomeClient()
            else
                handleDataSyncFailed(startGetSceneData)
        })
    }

    // The room's scene is on the board; the member joins once the room's queued actions are
    // applied, looking again every half second.
    function handleBecomeClient() {
        if (isBusy()) {
            MVLContext.postLater(_cloud, busyRetryInterval, handleBecomeClient)
            return
        }
        if (isConnectionAborted || mode !== MVLCloud.ModeBecomeClient)
            return
        finishEditing()
        mode = MVLCloud.ModeClient
        if (_pendingJoin) {
            lastJoinRoomId = _pendingJoin.roomId
            lastJoinName = _pendingJoin.name
            _pendingJoin = null
        }
        for (const page of scenePages()) {
            page.resetMaxVisibleRect()
            page.resetVisibleRect()
        }
        followSharedVisibleRect()
        closeDataSyncView()
        MVLCloudToastView.close()
        if (editor)
            editor.mode = MVLStyle.selectMode
        clearCommands()
    }

    // ---- screen follow ----

    function followSharedVisibleRect() {
        if (sharedPageId === "" || !isReadOnly)
            return false
        const scene = Mirvale.sceneModel
        const page = scene ? scene.findPage(sharedPageId) : null
        if (!page || !Mirvale.canvas)
            return false
        if (page !== Mirvale.canvas.pageModel)
            finishEditing()
        Mirvale.canvas.pageIndex = Mirvale.canvas.indexOfPage(page)
        const shared = sharedVisibleRect
        if (shared.width > 0 && shared.height > 0) {
            isUsingScreenFollow = true
            page.visibleRect = page.bestVisibleRect(Mirvale.canvasSize, shared)
        } else {
            isUsingScreenFollow = false
        }
        return true
    }

    function publishSharedVisibleRect() {
        const page = Mirvale.canvas ? Mirvale.canvas.pageModel : null
        if (!page)
            return
        publishScreenFollow(page, isUsingScreenFollow ? page.mapVisibleRect(Mirvale.canvasSize, page.visibleRect)
                                                      : Qt.rect(0, 0, 0, 0))
    }

    function applyScreenFollow(obj) {
        const merged = Rules.mergeScreenFollow(obj, sharedPageId, sharedVisibleRect)
        sharedPageId = merged.pageId
        sharedVisibleRect = Qt.rect(merged.x, merged.y, merged.width, merged.height)
        followSharedVisibleRect()
    }

    // ---- mode changes ----

    function onEnteredMode() {
        const pages = scenePages()
        if (mode === MVLCloud.ModeHost || mode === MVLCloud.ModeClient) {
            if (Mirvale.canvas)
                Mirvale.canvas.clearClipboardItems()
            MVLContext.clearClipboard()
        }
        if (mode === MVLCloud.ModeLocal) {
            if (editor && editor.memberListView) {
                editor.memberListView.raiseHandForbiddens = []
                editor.memberListView.visible = false
            }
            sharedVisibleRect = Qt.rect(0, 0, 0, 0)
            isUsingScreenFollow = false
            isUsingUserMark = false
            if (!Mirvale.isAppExiting)
                MVLCloudToastView.close()
            for (const page of pages)
                page.resetMaxVisibleRect()
            return
        }
        for (const page of pages)
            bindMaxVisibleRect(page)
        if (mode === MVLCloud.ModeHost)
            isUsingScreenFollow = true
    }

    // A member without control cannot pan beyond the page's content.
    function bindMaxVisibleRect(page) {
        page.maxVisibleRect = Qt.binding(() => Mirvale.isUserControlled ? undefined : page.boundingRect)
    }

    Component.onCompleted: {
        MVLCloudToastView.cloud = _cloud
        MVLCloudToastView._unit = Qt.binding(() => MVLStyle.uiScaleFactor)
    }
    Component.onDestruction: {
        if (MVLCloudToastView.cloud === _cloud) {
            MVLCloudToastView.close()
            MVLCloudToastView.cloud = null
        }
    }

    onModeChanged: onEnteredMode()
    onIsReadOnlyChanged: {
        finishEditing()
        followSharedVisibleRect()
    }
    onAboutToDiscardPage: page => {
        if (Mirvale.canvas && page === Mirvale.canvas.pageModel)
            finishEditing()
    }
    onAboutToDisplayPage: page => {
        if (followSharedVisibleRect() || !Mirvale.canvas)
            return
        Mirvale.canvas.pageIndex = Mirvale.canvas.indexOfPage(page)
    }
    onAboutToResetScene: props => {
        finishEditing()
        resetEditorScene()
        if (editor)
            editor.mode = MVLStyle.selectMode
        if (Mirvale.canvas && Mirvale.canvas.pageModel && typeof Mirvale.canvas.updatePage === "function")
            Mirvale.canvas.updatePage(Mirvale.canvas.pageModel, props)
        clearCommands()
    }
    onAboutToLeave: {
        quit(function() {
            MVLCloudToastView.close()
            _cloud.resetEditorScene()
            _message.titleText = ""
            _message.contentText = qsTr("You are removed from the cloud whiteboard.")
            _message.open()
        })
    }

    // While hosting, the host's page and view go to the room.
    Connections {
        target: Mirvale.canvas
        ignoreUnknownSignals: true
        function onPageIndexChanged() {
            if (_cloud.mode === MVLCloud.ModeHost && Mirvale.canvas.pageIndex >= 0)
                _cloud.publishSharedVisibleRect()
        }
    }

    Connections {
        target: Mirvale.canvas ? Mirvale.canvas.pageModel : null
        ignoreUnknownSignals: true
        function onVisibleRectChanged() {
            if (_cloud.mode === MVLCloud.ModeHost)
                _cloud.publishSharedVisibleRect()
        }
        function onMaxVisibleRectChanged() {
            if (_cloud.mode === MVLCloud.ModeClient)
                _cloud.followSharedVisibleRect()
        }
        // The page's view box goes to the room once its content has stopped changing for half
        // a second.
        function onBoundingRectChanged() {
            if (_cloud.mode === MVLCloud.ModeLocal || !Mirvale.isUserControlled)
                return
            const page = Mirvale.canvas.pageModel
            MVLContext.postUniqueLater(_cloud, "sns-update-viewbox", 500, function() {
                if (page && _cloud.mode !== MVLCloud.ModeLocal)
                    _cloud.notifyUpdatePage(page, false)
            })
        }
    }

    MVLCloudManager {
        id: _manager

        property bool isReconnecting: false
        // The page and the screen rectangle the host shares.
        property string sharedPageId: ""
        property rect sharedVisibleRect: Qt.rect(0, 0, 0, 0)

        onAuthFinished: succeeded => {
            if (isConnectionAborted)
                return
            MVLCloudToastView.close()
            if (mode === MVLCloud.ModeBecomeClient) {
                if (succeeded)
                    _cloud.startGetSceneData()
                else
                    _cloud.handleBecomeClientFailed()
            }
            _cloud.authFinished(succeeded)
        }
        onHostOnlineChanged: isOnline => {
            if (isOnline) {
                MVLCloudToastView.close()
                return
            }
            MVLCloudToastView.open(qsTr("Teacher is offline"))
            _cloud.fire(MVLDataCollection.CW_CLASSROOM_TEACHERISOFFLINE)
        }
        onConnectionStateChanged: {
            if (connectionState === MVLCloudManager.StateAborted) {
                if (!_cloud.abortDataSyncProcess())
                    MVLCloudToastView.open(qsTr("Lost connection. Trying to reconnect now..."))
                return
            }
            if (connectionState !== MVLCloudManager.StateConnected)
                return
            if (mode === MVLCloud.ModeBecomeHost && _cloud.editor)
                _cloud.editor.handleBecomeHost()
            else if (mode === MVLCloud.ModeHost)
                _cloud.publishSharedVisibleRect()
            if (isReconnecting) {
                MVLCloudToastView.open(qsTr("Successfully connected"), false, 2000)
                isReconnecting = false
                _cloud.fire(MVLDataCollection.CW_CONNECTION_LOST, "lost_autoreconnect")
            }
        }
        onReconnecting: {
            isReconnecting = true
            MVLCloudToastView.open(qsTr("Reconnecting..."))
        }
        onAutoConnectTimeout: {
            MVLCloudToastView.close()
            _autoConnectFail.open()
            _cloud.fire(MVLDataCollection.CW_CONNECTION_LOST, "lost_timeout")
        }
        onIdleTimeout: {
            isReconnecting = false
            _message.titleText = qsTr("Connection timeout")
            _message.contentText = qsTr("You've been logged out due to inactivity.")
            _message.open()
            _cloud.idleTimeout()
            _cloud.fire(MVLDataCollection.CW_CONNECTION_LOST, "lost_idele_timeout")
        }
        onRoomDeleted: {
            if (_cloud.abortDataSyncProcess())
                return
            if (mode === MVLCloud.ModeClient)
                _cloud.openCloudFail(qsTr("The Cloud Whiteboard has ended. You can keep on editing contents on the whiteboard."))
            _cloud.roomDeleted()
        }
        onAboutToRefreshToken: MVLCloudToastView.open(qsTr("Waiting for update Cloud Whiteboard information."))
        onRefreshTokenFinished: succeeded => {
            MVLCloudToastView.close()
            if (!succeeded)
                _autoConnectFail.open()
        }
        onScreenFollowChanged: obj => _cloud.applyScreenFollow(obj)
        // The Google sign-in page opens in the user's browser; the card says so until the
        // sign-in ends, fails or is cancelled.
        onAboutToOpenUrl: url => {
            if (_cloud.googleLoginView)
                _cloud.googleLoginView.open(url)
        }
        onAboutToCloseWebview: {
            if (_cloud.googleLoginView)
                _cloud.googleLoginView.close()
        }
    }

    Connections {
        target: _cloud.googleLoginView
        function onCancelled() {
            _cloud.cancelGoogleSignIn()
        }
    }

    MVLCloudSnapshot {
        id: _snapshot

        manager: _manager
        scene: Mirvale.sceneModel
        interval: 5 * 60 * 1000
        running: _manager.mode === MVLCloud.ModeHost

        onUpdated: (fileUrl, pagesOnly) => {
            _cloud.uploadSnapshot(fileUrl, pagesOnly, ok => _cloud.snapshotFinished(ok))
        }
        onUpdateFailed: _cloud.snapshotFinished(false)
    }

    MVLDataSyncDialog {
        id: _dataSync
        objectName: "dataSyncDialog"
    }

    MVLCustomDialog {
        id: _dataSyncFail

        property var retryCallback: null

        objectName: "dataSyncFailDialog"
        contentText: qsTr("Data sync failed. Please check the Internet connection and try again.")
        buttonList: [{ title: qsTr("Back"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("Try again"), role: DialogButtonBox.AcceptRole }]
        onRejected: {
            retryCallback = null
            close()
            _cloud.handleBecomeLocal()
        }
        onAccepted: {
            const retry = retryCallback
            retryCallback = null
            close()
            if (retry)
                retry()
        }
    }

    MVLCustomDialog {
        id: _autoConnectFail

        objectName: "autoConnectFailDialog"
        contentText: qsTr("Connection failed. Please check your Internet connection and click Reconnect to restore the connection.")
        buttonList: [{ title: qsTr("Exit"), role: DialogButtonBox.RejectRole },
                     { title: qsTr("Try again"), role: DialogButtonBox.AcceptRole }]
        onRejected: {
            close()
            if (_cloud.mode === MVLCloud.ModeClient)
                _cloud.leaveRoom()
            else if (_cloud.mode === MVLCloud.ModeHost)
                _cloud.closeRoom()
        }
        onAccepted: {
            close()
            _cloud.reconnectToRoom()
        }
    }

    MVLCustomDialog {
        id: _message

        objectName: "cloudMessageDialog"
        titleText: qsTr("Connection timeout")
        contentText: qsTr("You've been logged out due to inactivity.")
        textAlignment: Text.AlignLeft
        buttonList: [{ title: qsTr("Confirm"), role: DialogButtonBox.AcceptRole }]
        onAccepted: close()
    }
}
