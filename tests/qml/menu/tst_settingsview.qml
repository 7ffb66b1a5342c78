import QtQuick
import QtTest
import "MenuWarnings.js" as MenuWarnings
import Mirvale
import Mirvale.Toolbars

// The settings dialog: which rows show where, the version row, the rows that open the
// workspace's views, and the log export.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _settingsComponent

        MVLSettingsView {}
    }

    Component {
        id: _cloudComponent

        Item {
            property int mode: 0
            property bool isReadOnly: false
            property bool isSuspended: false
        }
    }

    // The workspace's agreement and privacy views as the settings reach them.
    Component {
        id: _agreementComponent

        QtObject {
            property int readOnlyOpens: 0
            function openReadOnly() { ++readOnlyOpens }
        }
    }

    Component {
        id: _privacyComponent

        QtObject {
            property int opens: 0
            property QtObject readBox: QtObject { property bool checked: true }
            function open() { ++opens }
        }
    }

    TestCase {
        id: _test

        name: "SettingsView"
        when: windowShown

        property var settings: null

        function init() {
            Mirvale.cloud = null
            settings = createTemporaryObject(_settingsComponent, _root)
            settings.open()
            tryVerify(function() { return settings.opened })
            qmlWarnings.install()
            qmlWarnings.take()
        }

        // A flow must run without script errors: only the failures a test provokes may be logged.
        function compareWarnings() {
            compare(MenuWarnings.unexpected(qmlWarnings.take()), [])
        }

        function cleanup() {
            compareWarnings()
            settings.close()
            Mirvale.cloud = null
        }

        // Clicks a row the way a user reaches it: scrolled into view first.
        function clickRow(index) {
            settings.scrollTo(index)
            waitForRendering(settings.contentItem)
            mouseClick(settings.row(index))
        }

        // Rows 4, 5 and 10 depend on the device, the platform and the room; rows 4 and 7 to 11
        // also on whether the feature they lead to is part of the program (rows 7 to 9, the
        // microphones and the recognisers, only on that; every case but the first two supposes all
        // of them are); every other row always shows.
        function test_rowsShown_data() {
            return [
                { tag: "linux, features not built yet", floating: true, minimize: true, recorder: true, os: "linux", client: false,
                  programsOwn: true, shown: { 4: false, 5: true, 7: false, 8: false, 9: false, 10: false, 11: false } },
                { tag: "windows, features not built yet", floating: true, minimize: true, recorder: true, os: "windows", client: false,
                  programsOwn: true, shown: { 4: false, 5: true, 7: false, 8: false, 9: false, 10: false, 11: false } },
                { tag: "linux, both device choices, alone", floating: true, minimize: true, recorder: true, os: "linux", client: false,
                  shown: { 4: true, 5: true, 7: true, 8: true, 9: true, 10: true } },
                { tag: "floating tool without minimise box", floating: true, minimize: false, recorder: true, os: "linux", client: false,
                  shown: { 4: false, 5: true, 7: true, 8: true, 9: true, 10: true } },
                { tag: "minimise box without floating tool", floating: false, minimize: true, recorder: false, os: "linux", client: false,
                  shown: { 4: false, 5: true, 7: true, 8: true, 9: true, 10: false } },
                { tag: "room member", floating: true, minimize: true, recorder: true, os: "linux", client: true,
                  shown: { 4: true, 5: false, 7: true, 8: true, 9: true, 10: true } },
                { tag: "windows", floating: false, minimize: false, recorder: false, os: "windows", client: false,
                  shown: { 4: false, 5: true, 7: true, 8: true, 9: true, 10: false } }
            ]
        }

        function test_rowsShown(data) {
            if (!data.programsOwn) {
                for (const name of ["floatingToolAvailable", "screenRecorderAvailable", "handwritingAvailable",
                                    "ocrAvailable", "liveStreamAvailable", "textToSpeechAvailable"])
                    settings[name] = true
            }
            settings.usingFloatingTool = data.floating
            settings.usingMinimizeBox = data.minimize
            settings.usingScreenRecorder = data.recorder
            settings.platformOs = data.os
            if (data.client)
                Mirvale.cloud = createTemporaryObject(_cloudComponent, _root, { mode: 2 })
            for (let index = 0; index <= 16; ++index) {
                const expected = data.shown[index] !== undefined ? data.shown[index] : true
                const row = settings.row(index)
                verify(row, "no row " + index)
                compare(row.visible, expected, "row " + index + " (" + settings.rowTexts[index] + ")")
                compare(row.height > 0, expected, "height of row " + index)
            }
        }

        function test_versionRow_data() {
            return [
                { tag: "staging server", location: "aws.staging", suffix: "_staging" },
                { tag: "production server", location: "aws", suffix: "" },
                { tag: "staging only in the middle", location: "staging.eu", suffix: "" }
            ]
        }

        function test_versionRow(data) {
            settings.serverLocation = data.location
            const text = findChild(settings.row(15), "versionText")
            verify(text)
            verify(MVLContext.version !== "")
            compare(text.text, MVLContext.version + data.suffix)
        }

        function test_qualityChoiceIsStored() {
            const combo = findChild(settings.row(1), "importQuality")
            verify(combo)
            settings.chooseQuality(true, 1)
            compare(Mirvale.importQuality, 1)
            compare(combo.currentIndex, 1)
            compare(MVLContext.setting("importQuality", 0), 1)
            settings.chooseQuality(true, 0)
            compare(MVLContext.setting("importQuality", 1), 0)
        }

        function test_toolSettingsViewsExposed() {
            verify(settings.handwritingSettings)
            verify(settings.ocrSettings)
            verify(settings.textToSpeechSettings)
        }

        function test_agreementOpensReadOnly() {
            const agreement = createTemporaryObject(_agreementComponent, _root)
            settings.eulaView = agreement
            clickRow(13)
            compare(agreement.readOnlyOpens, 1)
        }

        function test_privacyOpensWithTheBoxCleared() {
            const privacy = createTemporaryObject(_privacyComponent, _root)
            settings.privacyView = privacy
            clickRow(14)
            compare(privacy.opens, 1)
            verify(!privacy.readBox.checked)
        }

        function test_copyrightNotice() {
            clickRow(12)
            const view = settings.copyrightView
            tryVerify(function() { return view.opened })
            const text = findChild(view.contentItem, "noticeText")
            verify(text.text.indexOf("Copyright") >= 0)
            mouseClick(findChild(view.contentItem, "okButton"))
            tryVerify(function() { return !view.visible })
        }

        function test_logFileName() {
            const name = settings.logFileName(new Date(2026, 0, 2, 3, 4, 5))
            compare(name, "Mirvale6_log_20260102_030405.zip")
        }

        function test_reportIssuesAsksFirst() {
            clickRow(16)
            tryVerify(function() { return settings.logQuestion.opened })
            const buttons = settings.logQuestion.buttonRepeater
            compare(buttons.count, 2)
            compare(buttons.itemAt(0).text, "Cancel")
            compare(buttons.itemAt(1).text, "Export Log")
            mouseClick(buttons.itemAt(0))
            tryVerify(function() { return !settings.logQuestion.visible })
            verify(!settings.logDialog.visible)
        }

        // The chosen file receives a zip archive, and its folder is remembered.
        function test_exportLogWritesArchive() {
            const target = MVLContext.tempFolder + "Mirvale6_log_20260102_030405.zip"
            let answer = null
            settings.exportLogTo(target, function(ok) { answer = ok })
            tryVerify(function() { return answer !== null }, 10000)
            verify(answer)
            verify(MVLContext.urlFileSize(target) > 0)
            compare(Mirvale.lastFolder.toString(), MVLContext.urlFolder(target).toString())
        }

        function test_closeButtonCloses() {
            mouseClick(findChild(settings.contentItem, "closeButton"))
            tryVerify(function() { return !settings.visible })
        }
    }
}
