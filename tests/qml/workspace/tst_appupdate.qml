import QtQuick
import QtTest
import Mirvale

// The update dialogs driven by an updater of the test's own whose status the test sets, as the
// real updater's checks and downloads would.
Item {
    id: _root

    width: 1280
    height: 720

    // The updater's face as the dialogs use it; records what it is asked to do.
    Component {
        id: _updaterComponent
        QtObject {
            property int status: MVLAppUpdate.StatusNone
            property string versionName: "6.2.0"
            property int checks: 0
            property int downloads: 0
            property int cancels: 0
            property int installs: 0
            property bool installAccepted: true

            signal downloadProgress(real received, real total)
            signal downloadFailed(int error, string reason)

            function checkUpdate() { checks++; status = MVLAppUpdate.StatusChecking; return true }
            function startDownload() { downloads++; status = MVLAppUpdate.StatusDownloading; return true }
            function cancelDownload() {
                cancels++
                status = MVLAppUpdate.StatusNewVersionAvailable
                downloadFailed(MVLAppUpdate.DownloadCancelled, "cancelled")
            }
            function installUpdate() { installs++; return installAccepted }
        }
    }

    Component {
        id: _checkerComponent
        MVLCheckAppUpdate {}
    }

    // The editor's save question, recorded; answers at once.
    Component {
        id: _editorComponent
        Item {
            property var notCancelable: []
            function openSaveWarning(callback, flag) {
                notCancelable.push(flag)
                callback()
            }
        }
    }

    TestCase {
        id: _test

        name: "AppUpdate"
        when: windowShown

        property var updater
        property var checker

        function init() {
            MVLContext.setSetting("lastAbandonedVersion", "")
            updater = createTemporaryObject(_updaterComponent, _test)
            checker = createTemporaryObject(_checkerComponent, _root, { updater: updater })
        }

        function cleanup() {
            Mirvale.editor = null
        }

        function shownDialogs() {
            const dialogs = {
                upToDate: checker.upToDateDialog, download: checker.downloadQuestion,
                install: checker.installQuestion, networkError: checker.networkErrorDialog,
                progress: checker.progressDialog, stop: checker.stopQuestion,
                failure: checker.failureDialog
            }
            return Object.keys(dialogs).filter(key => !!dialogs[key] && dialogs[key].visible)
        }

        function answer(showAlert, status) {
            checker.checkUpdate(showAlert)
            compare(updater.checks, 1)
            compare(checker.silent, !showAlert)
            updater.status = status
        }

        function test_decision_data() {
            const S = MVLAppUpdate
            return [
                { tag: "up to date, asked", status: S.StatusUpToDate, showAlert: true, declined: "6.2.0",
                  shown: ["upToDate"], after: "" },
                { tag: "up to date, silent", status: S.StatusUpToDate, showAlert: false, declined: "6.2.0",
                  shown: [], after: "" },
                { tag: "new version, silent", status: S.StatusNewVersionAvailable, showAlert: false, declined: "",
                  shown: ["download"], after: "" },
                { tag: "new version declined, silent", status: S.StatusNewVersionAvailable, showAlert: false,
                  declined: "6.2.0", shown: [], after: "6.2.0" },
                { tag: "other version declined, silent", status: S.StatusNewVersionAvailable, showAlert: false,
                  declined: "6.1.0", shown: ["download"], after: "6.1.0" },
                { tag: "new version declined, asked", status: S.StatusNewVersionAvailable, showAlert: true,
                  declined: "6.2.0", shown: ["download"], after: "6.2.0" },
                { tag: "downloaded, silent", status: S.StatusNewVersionDownloaded, showAlert: false, declined: "",
                  shown: ["install"], after: "" },
                { tag: "downloaded declined, silent", status: S.StatusNewVersionDownloaded, showAlert: false,
                  declined: "6.2.0", shown: [], after: "6.2.0" },
                { tag: "downloaded declined, asked", status: S.StatusNewVersionDownloaded, showAlert: true,
                  declined: "6.2.0", shown: ["install"], after: "6.2.0" },
                { tag: "network error, asked", status: S.StatusNetworkError, showAlert: true, declined: "",
                  shown: ["networkError"], after: "" },
                { tag: "network error, silent", status: S.StatusNetworkError, showAlert: false, declined: "",
                  shown: [], after: "" },
                { tag: "other error, asked", status: S.StatusOtherError, showAlert: true, declined: "6.2.0",
                  shown: [], after: "6.2.0" },
            ]
        }

        function test_decision(data) {
            MVLContext.setSetting("lastAbandonedVersion", data.declined)
            answer(data.showAlert, data.status)
            compare(shownDialogs(), data.shown)
            // A check with nothing to say makes no dialogs at all.
            compare(checker.upToDateDialog === null, data.shown.length === 0)
            const texts = {
                upToDate: "Mirvale 6  is up to date.",
                download: "New update v6.2.0 is available and is ready to download",
                install: "v6.2.0 is available for your device and is ready to install",
                networkError: "No Internet connection! Please check the Internet connection again."
            }
            const dialogs = { upToDate: checker.upToDateDialog, download: checker.downloadQuestion,
                              install: checker.installQuestion, networkError: checker.networkErrorDialog }
            for (const key of data.shown)
                compare(dialogs[key].contentText, texts[key])
            compare(MVLContext.setting("lastAbandonedVersion", "?"), data.after)
            compare(checker.isFinished, data.shown.length === 0)
            compare(checker.needUpdate(), data.status === MVLAppUpdate.StatusNewVersionAvailable
                                          || data.status === MVLAppUpdate.StatusNewVersionDownloaded)
        }

        function test_no_data() {
            return [
                { tag: "download, silent", status: MVLAppUpdate.StatusNewVersionAvailable, showAlert: false,
                  dialog: "downloadQuestion", stored: "6.2.0" },
                { tag: "download, asked", status: MVLAppUpdate.StatusNewVersionAvailable, showAlert: true,
                  dialog: "downloadQuestion", stored: "" },
                { tag: "install, silent", status: MVLAppUpdate.StatusNewVersionDownloaded, showAlert: false,
                  dialog: "installQuestion", stored: "6.2.0" },
                { tag: "install, asked", status: MVLAppUpdate.StatusNewVersionDownloaded, showAlert: true,
                  dialog: "installQuestion", stored: "" },
            ]
        }

        // Only a silent check remembers the declined version; the user's own check never does.
        function test_no(data) {
            answer(data.showAlert, data.status)
            const dialog = checker[data.dialog]
            tryCompare(dialog, "opened", true)
            dialog.no()
            tryCompare(checker, "isFinished", true)
            compare(MVLContext.setting("lastAbandonedVersion", "?"), data.stored)
            compare(updater.downloads, 0)
            compare(updater.installs, 0)
        }

        function test_downloadThenInstall() {
            const editor = createTemporaryObject(_editorComponent, _test)
            Mirvale.editor = editor
            answer(false, MVLAppUpdate.StatusNewVersionAvailable)
            tryCompare(checker.downloadQuestion, "opened", true)
            checker.downloadQuestion.yes()
            compare(updater.downloads, 1)
            tryCompare(checker.progressDialog, "opened", true)
            verify(!checker.isFinished)
            updater.downloadProgress(25, 100)
            compare(checker.progressDialog.received, 25)
            compare(checker.progressDialog.total, 100)
            updater.status = MVLAppUpdate.StatusNewVersionDownloaded
            tryCompare(checker.progressDialog, "visible", false)
            tryCompare(checker.installQuestion, "opened", true)
            checker.installQuestion.yes()
            // Installing asks the save question that cannot be cancelled, then hands over.
            compare(editor.notCancelable, [true])
            compare(updater.installs, 1)
            tryCompare(checker, "isFinished", true)
            verify(!checker.failureDialog.visible)
        }

        // An installer that no longer matches its digest is not handed over: the user is told.
        function test_refusedInstallIsReported() {
            updater.installAccepted = false
            answer(true, MVLAppUpdate.StatusNewVersionDownloaded)
            tryCompare(checker.installQuestion, "opened", true)
            checker.installQuestion.yes()
            compare(updater.installs, 1)
            tryCompare(checker.failureDialog, "opened", true)
        }

        function test_failedDownloadIsReportedOnce() {
            answer(true, MVLAppUpdate.StatusNewVersionAvailable)
            tryCompare(checker.downloadQuestion, "opened", true)
            checker.downloadQuestion.yes()
            tryCompare(checker.progressDialog, "opened", true)
            ignoreWarning(/\[NETWORK\] Download installer fail, error: -3 .*/)
            updater.status = MVLAppUpdate.StatusNewVersionAvailable
            updater.downloadFailed(-3, "host not found")
            tryCompare(checker.failureDialog, "opened", true)
            tryCompare(checker.progressDialog, "visible", false)
            // Falling back to "available" after a failed download does not offer it again.
            verify(!checker.downloadQuestion.visible)
            checker.failureDialog.accepted()
            tryCompare(checker, "isFinished", true)
        }

        function test_cancelDownload_data() {
            return [
                { tag: "silent", showAlert: false, stored: "6.2.0" },
                { tag: "asked", showAlert: true, stored: "" },
            ]
        }

        function test_cancelDownload(data) {
            answer(data.showAlert, MVLAppUpdate.StatusNewVersionAvailable)
            tryCompare(checker.downloadQuestion, "opened", true)
            checker.downloadQuestion.yes()
            tryCompare(checker.progressDialog, "opened", true)
            checker.progressDialog.rejected()
            tryCompare(checker.stopQuestion, "opened", true)
            // "No" goes back to the download.
            checker.stopQuestion.no()
            tryCompare(checker.progressDialog, "opened", true)
            compare(updater.cancels, 0)
            checker.progressDialog.rejected()
            tryCompare(checker.stopQuestion, "opened", true)
            ignoreWarning(/\[NETWORK\] Download installer fail, error: .*/)
            checker.stopQuestion.yes()
            compare(updater.cancels, 1)
            verify(checker.isCancelDownload)
            tryCompare(checker, "isFinished", true)
            compare(shownDialogs(), [])
            compare(MVLContext.setting("lastAbandonedVersion", "?"), data.stored)
        }

        function test_isChecking() {
            checker.checkUpdate(true)
            verify(checker.isChecking())
            verify(!checker.isFinished)
            updater.status = MVLAppUpdate.StatusOtherError
            verify(!checker.isChecking())
            verify(checker.isFinished)
        }
    }
}
