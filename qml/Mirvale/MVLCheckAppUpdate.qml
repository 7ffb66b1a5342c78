import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls

// The update dialogs around the updater: says whether the application is up to date, offers a
// newer version for download and then for installation, and shows the download's progress.
// A silent check (at start) stays quiet about errors and about a version the user declined
// before; a check the user starts always asks.
Item {
    id: _checker

    // The updater driven; tests hand in their own with the same face.
    property QtObject updater: _updater
    // True for checks nobody asked for: no alerts, and a declined version is not offered again.
    property bool silent: false
    property bool isCancelDownload: false
    // The workspace clears it when the first check has finished.
    property bool isFirstTimeChecking: true
    // No check runs and none of the dialogs is showing.
    property bool isFinished: true

    // The dialogs are made when the first of them is needed (most starts find nothing to say);
    // each reads null until then.
    readonly property QtObject upToDateDialog: _dialogs ? _dialogs.upToDate : null
    readonly property QtObject downloadQuestion: _dialogs ? _dialogs.downloadQuestion : null
    readonly property QtObject installQuestion: _dialogs ? _dialogs.installQuestion : null
    readonly property QtObject networkErrorDialog: _dialogs ? _dialogs.networkError : null
    readonly property QtObject progressDialog: _dialogs ? _dialogs.progress : null
    readonly property QtObject stopQuestion: _dialogs ? _dialogs.stopQuestion : null
    readonly property QtObject failureDialog: _dialogs ? _dialogs.failure : null
    property Item _dialogs: null

    // The dialogs, made now if they do not exist yet.
    function dialogs() {
        if (!_dialogs)
            _dialogs = _dialogsComponent.createObject(_checker)
        return _dialogs
    }

    // The status seen last, to tell the end of a download from a fresh answer.
    property int lastStatus: MVLAppUpdate.StatusNone

    function needUpdate() {
        return !!updater && (updater.status === MVLAppUpdate.StatusNewVersionAvailable
                             || updater.status === MVLAppUpdate.StatusNewVersionDownloaded)
    }

    function checkUpdate(showAlert) {
        if (!updater)
            return
        silent = !showAlert
        isFinished = false
        if (!updater.checkUpdate())
            updateFinished()
    }

    function isChecking() {
        return !!updater && updater.status === MVLAppUpdate.StatusChecking
    }

    function updateFinished() {
        isFinished = !isChecking() && !(_dialogs && _dialogs.anyShown)
    }

    // Silent checks do not offer again a version the user said no to.
    function isDeclined(version) {
        return silent && MVLContext.setting("lastAbandonedVersion", "") === version
    }

    function decline() {
        if (silent && updater)
            MVLContext.setSetting("lastAbandonedVersion", updater.versionName)
    }

    function onStatus(status, previous) {
        switch (status) {
        case MVLAppUpdate.StatusUpToDate:
            MVLContext.setSetting("lastAbandonedVersion", "")
            if (!silent)
                dialogs().upToDate.open()
            break
        case MVLAppUpdate.StatusNewVersionAvailable:
            // A download that failed or was cancelled falls back to this status; its own
            // handler tells the user.
            if (previous !== MVLAppUpdate.StatusDownloading && !isDeclined(updater.versionName))
                dialogs().downloadQuestion.open()
            break
        case MVLAppUpdate.StatusNewVersionDownloaded:
            if (previous === MVLAppUpdate.StatusDownloading)
                dialogs().progress.close()
            if (previous === MVLAppUpdate.StatusDownloading || !isDeclined(updater.versionName))
                dialogs().installQuestion.open()
            break
        case MVLAppUpdate.StatusNetworkError:
            if (!silent)
                dialogs().networkError.open()
            break
        default:
            break
        }
        updateFinished()
    }

    function startDownload() {
        isCancelDownload = false
        const shown = dialogs()
        if (!updater.startDownload()) {
            shown.failure.open()
            updateFinished()
            return
        }
        shown.progress.received = 0
        shown.progress.total = 0
        shown.progress.open()
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.OTA_DOWNLOAD)
        updateFinished()
    }

    // The installer is checked again and handed to the user; the scene is saved first if the
    // user wants (the question cannot be cancelled: installing replaces the application).
    function install() {
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.OTA_INSTALL)
        const hand = function() {
            if (!_checker.updater.installUpdate()) {
                _checker.dialogs().failure.open()
                _checker.updateFinished()
            }
        }
        if (Mirvale.editor)
            Mirvale.editor.openSaveWarning(hand, true)
        else
            hand()
    }

    Connections {
        target: _checker.updater
        ignoreUnknownSignals: true

        function onStatusChanged() {
            const previous = _checker.lastStatus
            _checker.lastStatus = _checker.updater.status
            _checker.onStatus(_checker.updater.status, previous)
        }

        function onDownloadProgress(received, total) {
            const progress = _checker.dialogs().progress
            progress.received = received
            progress.total = total
        }

        function onDownloadFailed(error, reason) {
            console.warn("[NETWORK] Download installer fail, error: " + error + " " + reason)
            const shown = _checker.dialogs()
            shown.progress.close()
            shown.stopQuestion.close()
            if (!_checker.isCancelDownload)
                shown.failure.open()
            _checker.updateFinished()
        }
    }

    MVLAppUpdate {
        id: _updater
    }

    Component {
        id: _dialogsComponent

        Item {
            anchors.fill: parent

            readonly property alias upToDate: _upToDate
            readonly property alias downloadQuestion: _downloadQuestion
            readonly property alias installQuestion: _installQuestion
            readonly property alias networkError: _networkError
            readonly property alias progress: _progress
            readonly property alias stopQuestion: _stopQuestion
            readonly property alias failure: _failure
            readonly property bool anyShown: _upToDate.visible || _downloadQuestion.visible
                                             || _installQuestion.visible || _networkError.visible
                                             || _progress.visible || _stopQuestion.visible
                                             || _failure.visible

            MVLCustomDialog {
                id: _upToDate

                contentText: qsTr("Mirvale 6  is up to date.")
                buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
                onAccepted: close()
                onClosed: _checker.updateFinished()
            }

            MVLCustomDialog {
                id: _downloadQuestion

                contentText: qsTr("New update v%1 is available and is ready to download")
                             .arg(_checker.updater ? _checker.updater.versionName : "")
                buttonList: [
                    { title: qsTr("No"), role: DialogButtonBox.NoRole },
                    { title: qsTr("Yes"), role: DialogButtonBox.YesRole }
                ]
                onNo: {
                    _checker.decline()
                    close()
                }
                onYes: {
                    close()
                    _checker.startDownload()
                }
                onClosed: _checker.updateFinished()
            }

            MVLCustomDialog {
                id: _installQuestion

                contentText: qsTr("v%1 is available for your device and is ready to install")
                             .arg(_checker.updater ? _checker.updater.versionName : "")
                buttonList: [
                    { title: qsTr("No"), role: DialogButtonBox.NoRole },
                    { title: qsTr("Yes"), role: DialogButtonBox.YesRole }
                ]
                onNo: {
                    _checker.decline()
                    close()
                }
                onYes: {
                    close()
                    _checker.install()
                }
                onClosed: _checker.updateFinished()
            }

            MVLCustomDialog {
                id: _networkError

                contentText: qsTr("No Internet connection! Please check the Internet connection again.")
                buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
                onAccepted: close()
                onClosed: _checker.updateFinished()
            }

            // The download's progress: received over total bytes, with Cancel.
            Popup {
                id: _progress

                property real received: 0
                property real total: 0
                readonly property real unit: MVLStyle.uiScaleFactor

                signal rejected()

                parent: Overlay.overlay
                anchors.centerIn: parent
                width: 512 * unit
                padding: 32 * unit
                modal: true
                closePolicy: Popup.NoAutoClose
                onRejected: {
                    close()
                    _stopQuestion.open()
                }
                onClosed: _checker.updateFinished()

                background: Rectangle {
                    color: "white"
                    radius: 16 * _progress.unit
                }

                contentItem: Column {
                    spacing: 24 * _progress.unit

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Downloading")
                        font.bold: true
                        font.pixelSize: 24 * _progress.unit
                        color: MVLStyle.comboBoxVisualColor
                    }
                    ProgressBar {
                        width: parent.width
                        from: 0
                        to: 1
                        value: _progress.total > 0 ? _progress.received / _progress.total : 0
                    }
                    Button {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Cancel")
                        onClicked: _progress.rejected()
                    }
                }
            }

            MVLCustomDialog {
                id: _stopQuestion

                contentText: qsTr("Do you want to stop the download task?")
                buttonList: [
                    { title: qsTr("No"), role: DialogButtonBox.NoRole },
                    { title: qsTr("Yes"), role: DialogButtonBox.YesRole }
                ]
                onNo: {
                    close()
                    if (_checker.updater.status === MVLAppUpdate.StatusDownloading)
                        _progress.open()
                }
                onYes: {
                    _checker.isCancelDownload = true
                    close()
                    _checker.decline()
                    _checker.updater.cancelDownload()
                }
                onClosed: _checker.updateFinished()
            }

            MVLCustomDialog {
                id: _failure

                contentText: qsTr("Download Failed. Please check the network and try again.")
                buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
                onAccepted: close()
                onClosed: _checker.updateFinished()
            }
        }
    }
}
