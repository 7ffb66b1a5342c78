import QtQuick
import QtTest
import Mirvale

// The licence agreement and the privacy policy on their own: the text per locale, the accept box
// locked until the text is read, the keys, and the privacy view's callback that runs once.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _eulaComponent
        MVLEULAView {}
    }

    Component {
        id: _privacyComponent
        MVLPrivacyView {}
    }

    TestCase {
        id: _test

        name: "Agreement"
        when: windowShown

        property int quitRequests: 0

        Connections {
            target: Mirvale
            // The test keeps running: every quit is vetoed, and counted.
            function onAboutToQuit() {
                _test.quitRequests++
                Mirvale.isReadyToQuit = false
            }
        }

        function init() {
            quitRequests = 0
        }

        function test_textForLocale_data() {
            return [
                { tag: "language and country", locale: "de_DE", url: "qrc:/EULA/EULA_de.txt" },
                { tag: "language only", locale: "de", url: "qrc:/EULA/EULA_de.txt" },
                { tag: "English", locale: "en_US", url: "qrc:/EULA/EULA_en.txt" },
                { tag: "no text for the language", locale: "fr_FR", url: "qrc:/EULA/EULA_en.txt" },
                { tag: "no locale", locale: "", url: "qrc:/EULA/EULA_en.txt" },
                { tag: "C locale", locale: "C", url: "qrc:/EULA/EULA_en.txt" },
            ]
        }

        function test_textForLocale(data) {
            const view = createTemporaryObject(_eulaComponent, _root, { localeName: data.locale })
            compare(view.agreementUrl, data.url)
            view.openWith(null)
            tryCompare(view, "opened", true)
            const lines = view.textArea.text.split("\n")
            const source = view.readText(data.url).split("\n")
            compare(lines[0], source[0])
            compare(lines[1], "[Mirvale]")
            compare(lines[2], source[1])
            compare(lines.length, source.length + 1)
        }

        // The texts come from the program's resources only.
        function test_onlyResourcesAreRead_data() {
            return [
                { tag: "local file", url: "file:///etc/hostname" },
                { tag: "web", url: "https://example.org/EULA_en.txt" },
                { tag: "missing resource", url: "qrc:/EULA/EULA_xx.txt" },
            ]
        }

        function test_onlyResourcesAreRead(data) {
            ignoreWarning(/\[FAIL\] .*/)
            compare(MVLResourceText.read(data.url), "")
            verify(!MVLResourceText.exists(data.url))
        }

        function test_acceptLockedUntilTheEnd() {
            const view = createTemporaryObject(_eulaComponent, _root, { localeName: "en_US" })
            let called = 0
            view.openWith(() => called++)
            tryCompare(view, "opened", true)
            const text = view.textView
            verify(text.contentHeight > text.height + 10)  // the text must be scrolled
            verify(!view.acceptBox.enabled)
            verify(!view.nextButton.enabled)
            mouseClick(view.acceptBox)
            verify(!view.acceptBox.checked)

            text.contentY = text.contentHeight - text.height - 1
            wait(0)
            verify(!view.acceptBox.enabled)
            text.contentY = text.contentHeight - text.height - 0.005
            tryCompare(view.acceptBox, "enabled", true)
            // Scrolling back up does not lock it again.
            text.contentY = 0
            verify(view.acceptBox.enabled)
            mouseClick(view.acceptBox)
            verify(view.acceptBox.checked)
            verify(view.nextButton.enabled)
            compare(called, 0)
            MVLContext.setSetting("EULAUpdatedDate", "0")
            mouseClick(view.nextButton)
            compare(called, 1)
            tryCompare(view, "visible", false)
            compare(MVLContext.setting("EULAUpdatedDate", "0"), String(MVLContext.env("EULA.updatedDate", "")))
            compare(quitRequests, 0)
        }

        function test_keyboard() {
            const view = createTemporaryObject(_eulaComponent, _root, { localeName: "en_US" })
            let called = 0
            view.openWith(() => called++)
            tryCompare(view, "opened", true)
            verify(view.textView.activeFocus)
            // Down scrolls until the end, then moves on to the box.
            for (let i = 0; i < 500 && !view.acceptBox.activeFocus; ++i)
                keyClick(Qt.Key_Down)
            verify(view.acceptBox.activeFocus)
            verify(view.hasReachedEnd)
            keyClick(Qt.Key_Return)
            verify(view.acceptBox.checked)
            keyClick(Qt.Key_Right)
            verify(view.nextButton.activeFocus)
            keyClick(Qt.Key_Right)
            verify(view.cancelButton.activeFocus)
            keyClick(Qt.Key_Left)
            verify(view.nextButton.activeFocus)
            keyClick(Qt.Key_Enter)
            compare(called, 1)
            tryCompare(view, "visible", false)
        }

        function test_cancelQuits() {
            const view = createTemporaryObject(_eulaComponent, _root, { localeName: "en_US" })
            let called = 0
            view.openWith(() => called++)
            tryCompare(view, "opened", true)
            mouseClick(view.cancelButton)
            compare(quitRequests, 1)
            compare(called, 0)
        }

        function test_readOnlyShowsOnlyOk() {
            const view = createTemporaryObject(_eulaComponent, _root, { localeName: "en_US" })
            MVLContext.setSetting("EULAUpdatedDate", "1999")
            view.openReadOnly()
            tryCompare(view, "opened", true)
            verify(view.okButton.visible)
            verify(!view.nextButton.visible)
            verify(!view.cancelButton.visible)
            verify(!view.acceptBox.visible)
            mouseClick(view.okButton)
            tryCompare(view, "visible", false)
            compare(quitRequests, 0)
            compare(MVLContext.setting("EULAUpdatedDate", "0"), "1999")
        }

        function test_privacyFirstChoice_data() {
            return [
                { tag: "agree", button: "agreeButton", stored: Mirvale.PrivacySelection.Agree, active: true },
                { tag: "disagree", button: "disagreeButton", stored: Mirvale.PrivacySelection.Disagree, active: false },
            ]
        }

        function test_privacyFirstChoice(data) {
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.None
            const view = createTemporaryObject(_privacyComponent, _root)
            let called = 0
            view.openWith(() => called++)
            tryCompare(view, "opened", true)
            verify(!view.hasStoredChoice)
            verify(view[data.button].visible)
            verify(!view.okButton.visible)
            verify(!view[data.button].enabled)
            mouseClick(view.readBox)
            verify(view[data.button].enabled)
            mouseClick(view[data.button])
            tryCompare(view, "visible", false)
            compare(called, 1)
            compare(Mirvale.agreePrivacyPolicy, data.stored)
            compare(MVLContext.setting("agreePrivacyPolicy", -1), data.stored)
            compare(MVLDataCollection.isActive, data.active)
        }

        // Opened again from the settings, the first start's callback must not run again.
        function test_privacyCallbackRunsOnce() {
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.None
            const view = createTemporaryObject(_privacyComponent, _root)
            let called = 0
            view.openWith(() => called++)
            tryCompare(view, "opened", true)
            mouseClick(view.readBox)
            mouseClick(view.agreeButton)
            tryCompare(view, "visible", false)
            compare(called, 1)

            view.open()
            tryCompare(view, "opened", true)
            verify(view.hasStoredChoice)
            verify(!view.readBox.checked)
            verify(view.agreeChoice.checked)
            verify(!view.agreeChoice.enabled)
            mouseClick(view.readBox)
            mouseClick(view.disagreeChoice)
            mouseClick(view.okButton)
            tryCompare(view, "visible", false)
            compare(called, 1)
            compare(Mirvale.agreePrivacyPolicy, Mirvale.PrivacySelection.Disagree)

            // Cancel keeps the stored choice.
            view.open()
            tryCompare(view, "opened", true)
            verify(view.disagreeChoice.checked)
            mouseClick(view.readBox)
            mouseClick(view.agreeChoice)
            mouseClick(view.cancelButton)
            tryCompare(view, "visible", false)
            compare(Mirvale.agreePrivacyPolicy, Mirvale.PrivacySelection.Disagree)
            compare(called, 1)
        }
    }
}
