import QtQuick
import QtTest
import Mirvale
import Mirvale.Models

// The Google sign-in as the room controller shows it, on the real room client and its Google
// manager against the Google stand-in, with the recording browser: the page goes to the browser,
// the editor's card says to continue there while the sign-in waits, and goes when the sign-in
// ends, fails or is cancelled with its Cancel.
Item {
    id: root

    width: 1920
    height: 1080

    MirvaleModule {
        id: _module
    }

    MVLEditor {
        id: _editor

        anchors.fill: parent
        module: _module
    }

    MVLCloud {
        id: _cloud
        anchors.fill: parent
    }

    SignalSpy {
        id: _shown
        target: _editor.googleLoginView
        signalName: "aboutToShow"
    }

    // The member ids the room client took, in order.
    property var memberIds: []

    Connections {
        target: _cloud.manager
        function onMemberIdChanged() {
            root.memberIds.push(_cloud.memberId)
        }
    }

    SignalSpy {
        id: _cancelled
        target: _editor.googleLoginView
        signalName: "cancelled"
    }

    TestCase {
        name: "GoogleSignIn"
        when: windowShown

        readonly property var card: _editor.googleLoginView

        function initTestCase() {
            Mirvale.module = _module
            Mirvale.editor = _editor
            Mirvale.canvas = _editor.canvas
            Mirvale.selection = _editor.selection
            Mirvale.workspace = root
            Mirvale.cloud = _cloud
            googleSignIn.prepare(_cloud.manager)
        }

        function init() {
            _shown.clear()
            _cancelled.clear()
            root.memberIds = []
        }

        function cleanup() {
            googleSignIn.setBrowserWaits(false)
            googleSignIn.setAnswer("code")
            _cloud.cancelGoogleSignIn()
            card.close()
            tryVerify(() => !card.visible)
        }

        // Waits until the browser was given one more page, and answers it.
        function pageOpened(before) {
            tryVerify(() => googleSignIn.browserLog().length > before, 10000, "no page went to the browser")
            const log = googleSignIn.browserLog()
            return log[log.length - 1]
        }

        // However the sign-in ends in the browser, the page went there, the card said so, and
        // the card goes without its Cancel; only a sign-in that succeeded goes on to the user's
        // Google profile.
        function test_cardUntilTheSignInEnds_data() {
            return [
                { tag: "signed in", answer: "code", linked: true },
                { tag: "answer with a foreign state", answer: "foreign state", linked: false },
                { tag: "declined in the browser", answer: "declined", linked: false }
            ]
        }

        function test_cardUntilTheSignInEnds(data) {
            googleSignIn.setAnswer(data.answer)
            const students = googleSignIn.requestCount("/v1/courses/c1/students")
            const before = googleSignIn.browserLog().length
            _cloud.linkGoogleAccount()
            const page = pageOpened(before)
            verify(page.startsWith(googleSignIn.authorizeUrl()), page)
            compare(_shown.count, 1)
            compare(decodeURIComponent(String(card.url)), decodeURIComponent(page))
            tryVerify(() => !card.visible, 15000, "the card stayed after the sign-in ended")
            compare(_cancelled.count, 0)
            tryVerify(() => googleSignIn.replyPort(_cloud.manager) === 0, 5000, "the sign-in still waits")
            // The room client names the signed-in teacher "GH" and the user's Google id.
            if (data.linked) {
                tryVerify(() => root.memberIds.includes("GHt1"), 15000, "the signed-in user was not read")
                // The sign-in goes on to the course's roster; the next sign-in waits for it.
                tryVerify(() => googleSignIn.requestCount("/v1/courses/c1/students") > students, 15000,
                          "the roster was not read")
            } else {
                wait(300)
                verify(!root.memberIds.includes("GHt1"), root.memberIds.join(","))
            }
        }

        // While the user is still on the page in the browser the card stays and says where to
        // go on; its Cancel ends the sign-in, which no longer waits for the browser's answer.
        function test_cancelEndsTheSignIn() {
            googleSignIn.setBrowserWaits(true)
            const before = googleSignIn.browserLog().length
            _cloud.linkGoogleAccount()
            pageOpened(before)
            tryVerify(() => card.opened, 5000, "no card while the browser shows the page")
            verify(googleSignIn.replyPort(_cloud.manager) > 0, "the sign-in does not wait for the browser")
            wait(200)
            verify(card.visible, "the card went while the sign-in waits")
            mouseClick(card.cancelButton)
            compare(_cancelled.count, 1)
            tryVerify(() => !card.visible)
            compare(googleSignIn.replyPort(_cloud.manager), 0)
        }
    }
}
