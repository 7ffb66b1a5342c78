import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Mirvale
import Mirvale.Toolbars
import Mirvale.InteractiveTools

// The way to a recording or a stream: the record pop, the stream settings pop with its address
// check, the 3-2-1 countdown that cannot be dismissed, and the "Stream settings" page, on the
// real widgets view and its recorder widget.
Item {
    id: _root

    width: 1920
    height: 1080

    Component {
        id: _setupComponent

        Item {
            readonly property alias widgets: _widgets
            readonly property alias recordPop: _recordPop
            readonly property alias streamPop: _streamPop
            property int liveCount: 0

            anchors.fill: parent

            MVLWidgetsView {
                id: _widgets
                anchors.fill: parent
                editor: null
            }
            MVLRecordPop {
                id: _recordPop
                widgets: _widgets
                onAboutToGoLive: _streamPop.aboutToOpen()
            }
            MVLJoinLiveStreamPop {
                id: _streamPop
                recorder: _widgets.screenRecorder
                onAboutToLive: parent.liveCount += 1
            }
        }
    }

    Component {
        id: _streamViewComponent

        MVLLiveStreamView {
        }
    }

    TestCase {
        id: _test

        name: "RecorderPops"
        when: windowShown

        property var setup: null

        function init() {
            Mirvale.liveStreamKey = ""
            Mirvale.liveStreamUrl = ""
            Mirvale.isCustomLiveUrl = false
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Agree
            setup = createTemporaryObject(_setupComponent, _root)
            verify(setup)
        }

        // A pop opens growing from nothing: clicks land once it has its full size.
        function waitOpened(pop) {
            tryVerify(() => pop.visible && pop.scale === 1)
        }

        function clickNamed(under, name) {
            const item = findChild(under, name)
            verify(item, name)
            verify(item.visible && item.enabled, name + " can be clicked")
            mouseClick(item)
        }

        // The custom address decides whether the stream can start; a "file:" address, which
        // ffmpeg would write over, never enables "Go live".
        function test_goLiveFollowsTheAddress_data() {
            return [
                { tag: "service with a key", key: "k-1", custom: false, url: "", enabled: true },
                { tag: "no key", key: "", custom: false, url: "", enabled: false },
                { tag: "custom without an address", key: "k-1", custom: true, url: "", enabled: false },
                { tag: "custom file address", key: "k-1", custom: true, url: "file:///tmp/lesson.mvl", enabled: false },
                { tag: "custom plain path", key: "k-1", custom: true, url: "/tmp/out.flv", enabled: false },
                { tag: "custom rtmp", key: "k-1", custom: true, url: "rtmp://127.0.0.1:1935/live", enabled: true },
                { tag: "custom rtmps", key: "k-1", custom: true, url: "rtmps://live.example.org/app", enabled: true }
            ]
        }

        function test_goLiveFollowsTheAddress(data) {
            const pop = setup.streamPop
            pop.aboutToOpen()
            waitOpened(pop)
            mouseClick(data.custom ? pop.form.customButton : pop.form.youtubeButton)
            pop.form.keyField.text = data.key
            pop.form.urlField.text = data.url
            compare(pop.goLiveButton.enabled, data.enabled)
            compare(pop.form.urlField.enabled, data.custom)
            compare(pop.form.urlHint.visible, data.custom && data.url !== "" && !data.enabled)
            // Even a call past the disabled button does not go live.
            pop.goLive()
            compare(setup.liveCount, data.enabled ? 1 : 0)
            compare(Mirvale.liveStreamKey, data.enabled ? data.key : "")
        }

        // "Go live" sets the recorder up, stores the settings, and the next "Go live" of the record
        // pop goes straight to the stream without asking again.
        function test_goLiveStoresAndIsNotAskedAgain() {
            const pop = setup.streamPop
            const recorder = setup.widgets.screenRecorder
            setup.recordPop.open()
            waitOpened(setup.recordPop)
            clickNamed(setup.recordPop, "goLiveButton")
            waitOpened(pop)
            compare(pop.form.keyField.echoMode, TextInput.Password, "the key shows as stars")
            mouseClick(pop.form.customButton)
            pop.form.keyField.text = " key-2 "
            pop.form.urlField.text = "rtmp://127.0.0.1:1935/live/"
            mouseClick(pop.goLiveButton)
            compare(setup.liveCount, 1)
            tryVerify(() => !pop.visible)
            compare(recorder.type, 1)
            compare(recorder.liveStreamKey, "key-2")
            compare(recorder.liveStreamUrl, "rtmp://127.0.0.1:1935/live/")
            compare(Mirvale.liveStreamKey, "key-2")
            compare(Mirvale.liveStreamUrl, "rtmp://127.0.0.1:1935/live/")
            compare(Mirvale.isCustomLiveUrl, true)

            recorder.liveStreamKey = ""
            pop.aboutToOpen()
            compare(setup.liveCount, 2)
            verify(!pop.visible)
            compare(recorder.liveStreamKey, "key-2")
        }

        // Stored settings that could not stream (a custom "file:" address from an older version,
        // a missing key) open the pop instead of streaming.
        function test_incompleteStoredSettingsAsk_data() {
            return [
                { tag: "no key", key: "", custom: false, url: "" },
                { tag: "custom without address", key: "k", custom: true, url: "" },
                { tag: "custom file address", key: "k", custom: true, url: "file:///home/t/x.mvl" }
            ]
        }

        function test_incompleteStoredSettingsAsk(data) {
            Mirvale.liveStreamKey = data.key
            Mirvale.isCustomLiveUrl = data.custom
            Mirvale.liveStreamUrl = data.url
            setup.streamPop.aboutToOpen()
            tryVerify(() => setup.streamPop.visible)
            compare(setup.liveCount, 0)
            compare(setup.streamPop.form.keyField.text, data.key)
            compare(setup.streamPop.form.isCustom, data.custom)
        }

        // The service's address is the environment's, whatever was typed for a custom one.
        function test_serviceUsesTheDefaultAddress() {
            Mirvale.liveStreamKey = "k"
            Mirvale.liveStreamUrl = "rtmp://custom.example.org/live"
            Mirvale.isCustomLiveUrl = false
            setup.streamPop.aboutToOpen()
            compare(setup.liveCount, 1)
            compare(setup.widgets.screenRecorder.liveStreamUrl, Mirvale.defaultLiveStreamUrl)
            verify(Mirvale.defaultLiveStreamUrl !== "")
        }

        // 3, 2, 1 a second apart; neither Escape nor a click outside ends it; at the end the
        // recorder widget is opened, which starts the recorder.
        function test_countdownCountsAndOpensTheRecorder() {
            const countdown = setup.widgets.countdownView
            const recorder = setup.widgets.screenRecorder
            recorder.type = 1
            setup.recordPop.open()
            waitOpened(setup.recordPop)
            clickNamed(setup.recordPop, "recordVideoButton")
            compare(recorder.type, 0, "the record pop sets up a recording")
            tryVerify(() => countdown.popup.opened)
            compare(countdown.digit, 3)
            keyClick(Qt.Key_Escape)
            mouseClick(_root, 10, 10)
            verify(countdown.popup.visible, "the countdown cannot be dismissed")
            verify(!recorder.isRecording, "nothing records during the countdown")
            const seen = [countdown.digit]
            const digitChanged = () => seen.push(countdown.digit)
            countdown.digitChanged.connect(digitChanged)
            tryVerify(() => !countdown.popup.visible, 5000)
            countdown.digitChanged.disconnect(digitChanged)
            compare(seen, [3, 2, 1, 0])
            tryVerify(() => recorder.isRecording, 5000)
            recorder.stop()
            tryVerify(() => !recorder.isRecording, 10000)
            verify(testFiles.cancelFileDialog())
        }

        // The settings page: shows what is stored with the key hidden, "Clear settings" and
        // "Cancel" store nothing, "OK" stores; a custom address ffmpeg could write over is refused.
        function test_streamSettingsPage() {
            Mirvale.liveStreamKey = "stored-key"
            Mirvale.liveStreamUrl = "rtmp://stored.example.org/live"
            Mirvale.isCustomLiveUrl = true
            const view = createTemporaryObject(_streamViewComponent, _root)
            verify(view)
            view.open()
            tryVerify(() => view.opened)
            compare(view.form.keyField.text, "stored-key")
            compare(view.form.keyField.echoMode, TextInput.Password)
            compare(view.form.urlField.text, "rtmp://stored.example.org/live")
            verify(view.form.customButton.checked)

            clickNamed(view.contentItem, "streamClearButton")
            compare(view.form.keyField.text, "")
            verify(view.form.youtubeButton.checked)
            clickNamed(view.contentItem, "streamCancelButton")
            tryVerify(() => !view.visible)
            compare(Mirvale.liveStreamKey, "stored-key", "nothing is stored before OK")

            view.open()
            tryVerify(() => view.opened)
            compare(view.form.keyField.text, "stored-key")
            view.form.urlField.text = "file:///home/teacher/lesson.mvl"
            verify(!view.okButton.enabled)
            view.form.urlField.text = "rtmps://new.example.org/app"
            view.form.keyField.text = "new-key"
            verify(view.okButton.enabled)
            mouseClick(view.okButton)
            tryVerify(() => !view.visible)
            compare(Mirvale.liveStreamKey, "new-key")
            compare(Mirvale.liveStreamUrl, "rtmps://new.example.org/app")
            compare(Mirvale.isCustomLiveUrl, true)
        }

        // The buttons show only once the user has answered the privacy question.
        function test_streamSettingsButtonsWaitForThePrivacyChoice() {
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.None
            const view = createTemporaryObject(_streamViewComponent, _root)
            view.open()
            tryVerify(() => view.opened)
            verify(!findChild(view.contentItem, "streamSettingsButtons").visible)
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Disagree
            verify(findChild(view.contentItem, "streamSettingsButtons").visible)
            view.close()
        }
    }
}
