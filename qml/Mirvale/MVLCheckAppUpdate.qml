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

    readonly property alias upToDateDialog: _upToDate
    readonly property alias downloadQuestion: _downloadQuestion
    readonly property alias installQuestion: _installQuestion
    readonly property alias networkErrorDialog: _networkError
    readonly property alias progressDialog: _progress
    readonly property alias stopQuestion: _stopQuestion
    readonly property alias failureDialog: _failure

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
        isFinished = !isChecking() && !(_upToDate.visible || _downloadQuestion.visible || _installQuestion.visible
                       || _networkError.visible || _progress.visible || _stopQuestion.visible
                       || _failure.visible)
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
                _upToDate.open()
            break
        case MVLAppUpdate.StatusNewVersionAvailable:
            // A download that failed or was cancelled falls back to this status; its own
            // handler tells the user.
            if (previous !== MVLAppUpdate.StatusDownloading && !isDeclined(updater.versionName))
                _downloadQuestion.open()
            break
        case MVLAppUpdate.StatusNewVersionDownloaded:
            if (previous === MVLAppUpdate.StatusDownloading)
                _progress.close()
            if (previous === MVLAppUpdate.StatusDownloading || !isDeclined(updater.versionName))
                _installQuestion.open()
            break
        case MVLAppUpdate.StatusNetworkError:
            if (!silent)
                _networkError.open()
            break
        default:
            break
        }
        updateFinished()
    }

    function startDownload() {
        isCancelDownload = false
        if (!updater.startDownload()) {
            _failure.open()
            updateFinished()
            return
        }
        _progress.received = 0
        _progress.total = 0
        _progress.open()
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.OTA_DOWNLOAD)
        updateFinished()
    }

    // The installer is checked again and handed to the user; the scene is saved first if the
    // user wants (the question cannot be cancelled: installing replaces the application).
    function install() {
        MVLDataCollection.fire(MVLDataCollection.A_SETTINGS, MVLDataCollection.OTA_INSTALL)
        const hand = function() {
            if (!_checker.updater.installUpdate()) {
                _failure.open()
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
            _progress.received = received
            _progress.total = total
        }

        function onDownloadFailed(error, reason) {
            console.warn("[NETWORK] Download installer fail, error: " + error + " " + reason)
            _progress.close()
            _stopQuestion.close()
            if (!_checker.isCancelDownload)
                _failure.open()
            _checker.updateFinished()
        }
    }

    MVLAppUpdate {
        id: _updater
    }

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
