import QtQuick
import QtTest
import Mirvale
import Mirvale.Toolbars
import Mirvale.SideToolbars
import Mirvale.Stationeries
import Mirvale.InteractiveTools
import Mirvale.MemberListViews

// The components the editor creates before they are built: each loads cleanly with the answers
// of "nothing open, not in a room", and every operation it cannot carry out says so in the log
// and reports failure to its caller, never success.
TestCase {
    id: _test

    name: "Stubs"
    when: windowShown
    width: 800
    height: 600

    Component { id: _cloud; MVLCloud {} }
    Component { id: _toolBar; MVLToolBar {} }
    Component { id: _widgets; MVLWidgetsView {} }
    Component { id: _presentationToolBar; MVLPresentationToolBar {} }
    Component { id: _navigator; MVLNavigatorView {} }
    Component { id: _toolsView; MVLToolsView {} }
    Component { id: _controlMenu; MVLControlMenu {} }
    Component { id: _colorPop; MVLCustomColorPop {} }
    Component { id: _keystone; MVLKeystoneCorrector {} }
    Component { id: _urlPop; MVLUrlInputPop {} }
    Component { id: _roomId; MVLHostRoomIDView {} }
    Component { id: _followMask; MVLScreenFollowMask {} }
    Component { id: _memberList; MVLMemberListView {} }
    Component { id: _googleLogin; MVLGoogleLoginView {} }
    Component { id: _splitWhiteboard; MVLSplittedWhiteboard {} }
    Component { id: _spotlight; MVLSpotlightView {} }

    // Just enough of an editor for the toolbar's faces.
    Component {
        id: _editorStandIn

        Item {
            property int mode: 0
            property Item navigatorView: null
            property Item memberListView: null
            property Item interactiveViews: null

            function finishEditing() {
            }
        }
    }

    function init() {
        messageLog.install()
        messageLog.take()
    }

    function messagesOf(type) {
        return messageLog.take().filter(m => m.type === type).map(m => m.text)
    }

    function make(component, properties) {
        const object = createTemporaryObject(component, _test, properties || {})
        verify(object, "the component loads")
        return object
    }

    function test_loadsCleanly_data() {
        return [
            { tag: "MVLCloud", component: _cloud },
            { tag: "MVLToolBar", component: _toolBar },
            { tag: "MVLWidgetsView", component: _widgets },
            { tag: "MVLPresentationToolBar", component: _presentationToolBar },
            { tag: "MVLNavigatorView", component: _navigator },
            { tag: "MVLToolsView", component: _toolsView },
            { tag: "MVLControlMenu", component: _controlMenu },
            { tag: "MVLCustomColorPop", component: _colorPop },
            { tag: "MVLKeystoneCorrector", component: _keystone },
            { tag: "MVLUrlInputPop", component: _urlPop },
            { tag: "MVLHostRoomIDView", component: _roomId },
            { tag: "MVLScreenFollowMask", component: _followMask },
            { tag: "MVLMemberListView", component: _memberList },
            { tag: "MVLGoogleLoginView", component: _googleLogin },
            { tag: "MVLSplittedWhiteboard", component: _splitWhiteboard },
            { tag: "MVLSpotlightView", component: _spotlight },
        ]
    }

    // Loaded, shown and given a size, none warns or claims to be doing something.
    function test_loadsCleanly(data) {
        const object = make(data.component)
        object.width = 640
        object.height = 480
        wait(0)
        const messages = messageLog.take()
        compare(messages.filter(m => m.type !== "info" && m.type !== "debug").map(m => m.text), [])
        compare(messages.filter(m => m.text.indexOf(data.tag) >= 0).map(m => m.text), [])
    }

    // The neutral faces the editor and the shortcuts read.
    function test_neutralFaces() {
        const cloud = make(_cloud)
        compare(cloud.mode, MVLCloud.ModeLocal)
        verify(!cloud.isActive && !cloud.isReadOnly && !cloud.isSuspended)
        verify(!cloud.isUsingScreenFollow && !cloud.isUsingUserMark)
        compare(cloud.memberList.count, 0)
        compare(cloud.member("anyone"), null)
        compare(cloud.userMarksForPage(null), [])

        const tools = make(_toolsView)
        verify(!tools.toolVisible && !tools.someToolDrawing)
        // The stationery is made when first asked for, hidden, and once.
        const names = ["compass", "protractor", "setSquare", "ruler", "calculator"]
        compare(names.map(name => tools[name]), [null, null, null, null, null])
        compare(tools.drawingToolViews, [])
        const made = names.map(name => tools.toolNow(name))
        compare(made.map(tool => !!tool && tool.visible), [false, false, false, false, false])
        compare(names.map(name => tools[name]), made)
        compare(names.map(name => tools.toolNow(name)), made)
        compare(tools.drawingToolViews, [made[0].compassView, made[1].protractorView,
                                         made[2].setSquareView, made[3].rulerView])
        verify(!tools.toolVisible && !tools.someToolDrawing)

        const menu = make(_controlMenu)
        compare(menu.tool, null)
        verify(!menu.enabled)
        compare(menu.opacity, 0)

        const toolBar = make(_toolBar, { editor: createTemporaryObject(_editorStandIn, _test) })
        verify(!toolBar.isBarOpened)
        verify(!toolBar.hasImportError)
        verify(toolBar.mainBarSelectBtn, "a focus target for the select button")
        // The shared dialogs, the file dialogs and the conversion's cancel pop wait for their
        // first use, and are made once.
        const dialogs = toolBar.dialogs, fileFlows = toolBar.fileFlows, importFlows = toolBar.importFlows
        compare([dialogs.dialogSet, dialogs.messageDialog, fileFlows.saveDialog, fileFlows.openDialog,
                 fileFlows.formatQuestion, importFlows.pickers, importFlows.cancelPop],
                [null, null, null, null, null, null, null])
        compare(toolBar.warningDialog.text, "")
        verify(!toolBar.warningDialog.opened)
        toolBar.warningDialog.close()
        dialogs.openMessage("Hello")
        verify(dialogs.dialogSet && dialogs.messageDialog)
        compare(dialogs.dialogsNow(), dialogs.dialogSet)
        tryVerify(() => toolBar.warningDialog.opened)
        compare(toolBar.warningDialog.text, "Hello")
        toolBar.warningDialog.close()
        tryVerify(() => !toolBar.warningDialog.visible)
        const pickers = fileFlows.pickersNow()
        compare([fileFlows.saveDialog, fileFlows.openDialog], [pickers.saveDialog, pickers.openDialog])
        compare(fileFlows.pickersNow(), pickers)
        compare(fileFlows.formatQuestionNow(), fileFlows.formatQuestion)
        verify(!!fileFlows.formatQuestion && !fileFlows.formatQuestion.opened)
        const importPickers = importFlows.pickersNow()
        verify(!!importPickers && !!importPickers.imageDialog && !!importPickers.projectDialog)
        compare(importFlows.pickersNow(), importPickers)
        compare(importFlows.cancelPopNow(), importFlows.cancelPop)
        verify(!!importFlows.cancelPop && !importFlows.cancelPop.opened)

        const widgets = make(_widgets)
        // Widgets not part of the program yet: the controls that lead to them stay hidden.
        for (const name of ["aiFunction"])
            verify(widgets[name].isAvailable === false, name)
        // No browser is open: its pill stays hidden.
        verify(!widgets.browser.visible)
        verify(!widgets.screenRecorder.isRecording)
        compare(messageLog.take(), [])
    }

    // Each row calls one operation the component cannot carry out yet. The call must log its
    // "[SKIP]" notice, never a warning, and the callback (when the operation takes one) must
    // learn of the failure, never of success.
    function test_operationsReportFailure_data() {
        const url = imageFolder + "small.png"
        return [
            { tag: "widgets AI", component: _widgets, name: "MVLWidgetsView.openAIFunction",
              call: (o, cb) => o.openAIFunction(url, Qt.size(16, 16)), answers: [] },
        ]
    }

    function test_operationsReportFailure(data) {
        const object = make(data.component, data.component === _toolBar
                            ? { editor: createTemporaryObject(_editorStandIn, _test) } : {})
        messageLog.take()
        const answers = []
        const result = data.call(object, function() { answers.push(Array.from(arguments)) })
        verify(result !== true, "no success is reported")
        const messages = messageLog.take()
        compare(messages.filter(m => m.type !== "info"), [], "only notices")
        compare(messages.map(m => m.text), ["[SKIP] " + data.name + ": not built yet"])
        compare(answers, data.answers)
    }

    // The spotlight gives back on closing exactly the values the editor handed in, so the editor's
    // remembered values survive a spotlight that shows nothing.
    function test_spotlightReturnsTheValuesItWasGiven() {
        const spotlight = make(_spotlight)
        const closed = []
        spotlight.aboutToClose.connect(function() { closed.push(Array.from(arguments)) })
        spotlight.resetValue(Qt.rect(0, 0, 1920, 1080), 0.6, false, 300, 200, true, MVLSpotlightView.Shape.Square)
        spotlight.close()
        compare(closed.length, 1)
        compare(closed[0][0], 0.6)
        compare(closed[0].slice(1), [false, 300, 200, true, MVLSpotlightView.Shape.Square])
        verify(spotlight.contourMargin > 0)
    }

    function test_splitWhiteboardFinishes() {
        const split = make(_splitWhiteboard)
        compare(split.splittedNumber, 2)
        let finished = 0
        split.finished.connect(() => ++finished)
        split.finish()
        compare(finished, 1)
    }

    // The toolbar's closeAllPop closes the navigator and the thumbnail strip, but not while a
    // drag in them is under way, and hides the member list.
    function test_toolbarCloseAllPopSparesBusyViews_data() {
        return [
            { tag: "idle", busy: false, closes: 1 },
            { tag: "busy", busy: true, closes: 0 },
        ]
    }

    function test_toolbarCloseAllPopSparesBusyViews(data) {
        const pops = Qt.createQmlObject(`
            import QtQuick
            Item {
                property alias navigator: _navigator
                property alias thumbs: _thumbs
                property alias members: _members
                Item { id: _navigator; property bool isBusy: false; property int closes: 0
                       function close() { ++closes } }
                Item { id: _thumbs; property bool isBusy: false; property int closes: 0
                       function close() { ++closes } }
                Item { id: _members; visible: true }
            }`, _test)
        const editor = createTemporaryObject(_editorStandIn, _test,
                                             { navigatorView: pops.navigator, memberListView: pops.members })
        const toolBar = make(_toolBar, { editor: editor, thumbnailView: pops.thumbs })
        pops.navigator.isBusy = data.busy
        pops.thumbs.isBusy = data.busy
        toolBar.closeAllPop()
        compare(pops.navigator.closes, data.closes)
        compare(pops.thumbs.closes, data.closes)
        verify(!pops.members.visible)
        pops.destroy()
    }

    // Quitting asks a recording screen recorder to stop (and lets it veto); an idle one is left.
    function test_toolbarStopsARecordingRecorderOnQuit_data() {
        return [
            { tag: "recording", recording: true, quits: 1 },
            { tag: "idle", recording: false, quits: 0 },
        ]
    }

    function test_toolbarStopsARecordingRecorderOnQuit(data) {
        const widgets = Qt.createQmlObject(`
            import QtQuick
            Item {
                readonly property QtObject screenRecorder: QtObject {
                    property bool isRecording: false
                    property int quits: 0
                    function quit() { ++quits }
                }
            }`, _test)
        widgets.screenRecorder.isRecording = data.recording
        const editor = createTemporaryObject(_editorStandIn, _test)
        editor.interactiveViews = widgets
        make(_toolBar, { editor: editor })
        Mirvale.aboutToQuit()
        compare(widgets.screenRecorder.quits, data.quits)
        widgets.destroy()
    }
}
