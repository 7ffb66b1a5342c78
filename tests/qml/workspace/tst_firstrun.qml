import QtQuick
import QtQuick.Controls
import QtTest
import Mirvale

// The first start through the real workspace: the agreement when its date changed, the privacy
// policy while no choice is stored, then the screen choice, then screenDetected.
Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _workspaceComponent
        MVLWorkspace {
            // Counted from the start: with one screen the report comes during completion.
            property int detectedCount: 0
            anchors.fill: parent
            onScreenDetected: detectedCount++
        }
    }

    // Enough of a screen for the screen choice: a name.
    Component {
        id: _screenComponent
        QtObject {
            property string name
        }
    }

    TestCase {
        id: _test

        name: "FirstRun"
        when: windowShown

        property var steps: []
        property string agreedDate: String(MVLContext.env("EULA.updatedDate", ""))

        function screensNamed(names) {
            return names.map(name => createTemporaryObject(_screenComponent, _test, { name: name }))
        }

        function init() {
            steps = []
            MVLContext.preferredScreen = ""
        }

        function cleanup() {
            MVLContext.preferredScreen = ""
        }

        function startWorkspace(screenNames) {
            const workspace = createTemporaryObject(_workspaceComponent, _root,
                                                    { screens: screensNamed(screenNames) })
            verify(workspace)
            return workspace
        }

        function readAgreement(view) {
            tryCompare(view, "opened", true)
            view.textView.contentY = Math.max(0, view.textView.contentHeight - view.textView.height)
            tryCompare(view.acceptBox, "enabled", true)
            mouseClick(view.acceptBox)
            verify(view.nextButton.enabled)
            mouseClick(view.nextButton)
        }

        function agreeToPrivacy(view) {
            tryCompare(view, "opened", true)
            mouseClick(view.readBox)
            mouseClick(view.agreeButton)
        }

        function test_sequence_data() {
            return [
                { tag: "new agreement, no privacy choice", accepted: "0",
                  privacy: Mirvale.PrivacySelection.None, expected: ["agreement", "privacy", "screens"] },
                { tag: "new agreement, privacy agreed", accepted: "0",
                  privacy: Mirvale.PrivacySelection.Agree, expected: ["agreement", "screens"] },
                { tag: "same agreement, no privacy choice", accepted: agreedDate,
                  privacy: Mirvale.PrivacySelection.None, expected: ["privacy", "screens"] },
                { tag: "same agreement, privacy agreed", accepted: agreedDate,
                  privacy: Mirvale.PrivacySelection.Agree, expected: ["screens"] },
                { tag: "same agreement, privacy refused earlier", accepted: agreedDate,
                  privacy: Mirvale.PrivacySelection.Disagree, expected: ["screens"] },
            ]
        }

        function test_sequence(data) {
            verify(agreedDate !== "" && agreedDate !== "0")
            MVLContext.setSetting("EULAUpdatedDate", data.accepted)
            Mirvale.agreePrivacyPolicy = data.privacy

            const workspace = startWorkspace(["left", "right"])
            workspace.eulaView.aboutToShow.connect(() => steps.push("agreement"))
            workspace.privacyView.aboutToShow.connect(() => steps.push("privacy"))
            workspace.screenDetector.monitorQuestion.aboutToShow.connect(() => steps.push("screens"))
            // Views opened during completion, before these connections.
            if (workspace.eulaView.visible)
                steps.push("agreement")
            else if (workspace.privacyView.visible)
                steps.push("privacy")
            else if (workspace.screenDetector.monitorQuestion.visible)
                steps.push("screens")

            if (data.expected.indexOf("agreement") >= 0) {
                readAgreement(workspace.eulaView)
                compare(MVLContext.setting("EULAUpdatedDate", "0"), agreedDate)
            }
            if (data.expected.indexOf("privacy") >= 0) {
                agreeToPrivacy(workspace.privacyView)
                compare(Mirvale.agreePrivacyPolicy, Mirvale.PrivacySelection.Agree)
                compare(MVLContext.setting("agreePrivacyPolicy", 0), Mirvale.PrivacySelection.Agree)
            }
            const question = workspace.screenDetector.monitorQuestion
            tryCompare(question, "opened", true)
            compare(workspace.detectedCount, 0)
            question.no()
            tryCompare(workspace, "detectedCount", 1)
            compare(steps, data.expected)
            compare(MVLContext.preferredScreen, "left")
            verify(!workspace.eulaView.visible)
            verify(!workspace.privacyView.visible)
        }

        function test_publishesItsParts() {
            MVLContext.setSetting("EULAUpdatedDate", agreedDate)
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Agree
            const workspace = startWorkspace(["only"])
            compare(Mirvale.workspace, workspace)
            compare(Mirvale.editor, workspace.editor)
            compare(Mirvale.canvas, workspace.editor.canvas)
            compare(Mirvale.selection, workspace.editor.selection)
            compare(Mirvale.cloud, workspace.cloud)
            compare(Mirvale.appUpdate, workspace.appUpdate)
            compare(Mirvale.module, workspace.module)
            compare(Mirvale.cloud.mode, MVLCloud.ModeLocal)
            verify(Mirvale.isLocalEditing)
            // The editor works on a scene made by the registry it was handed.
            tryVerify(() => Mirvale.sceneModel !== null)
            verify(Mirvale.pageModel !== null)
        }

        // The cloud view is the canvas's coordinator; outside a room it grants at once and
        // leaves edits, their undo and redo to the canvas.
        function test_cloudCoordinatesTheCanvas() {
            MVLContext.setSetting("EULAUpdatedDate", agreedDate)
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Agree
            const workspace = startWorkspace(["only"])
            const canvas = Mirvale.canvas
            tryVerify(() => Mirvale.pageModel !== null)
            compare(Mirvale.coordinator, workspace.cloud)
            compare(workspace.cloud.canvas, canvas)
            verify(workspace.cloud.manager !== null)
            compare(workspace.cloud.sqs, workspace.cloud.manager.sqs)
            verify(!workspace.cloud.isActive && !workspace.cloud.isReadOnly && !workspace.cloud.isAcquiring)

            const page = Mirvale.pageModel
            const before = page.items.count
            const item = canvas.insertRect(Qt.rect(10, 10, 40, 40))
            verify(item)
            compare(page.items.count, before + 1)
            const answers = []
            canvas.trySelectItems([item], granted => answers.push(granted))
            compare(answers, [true])
            canvas.tryDeselectAll(granted => answers.push(granted))
            compare(answers, [true, true])
            Mirvale.sceneModel.commandStack.undo()
            compare(page.items.count, before)
            Mirvale.sceneModel.commandStack.redo()
            compare(page.items.count, before + 1)
        }

        function test_oneScreenReportsAtOnce() {
            MVLContext.setSetting("EULAUpdatedDate", agreedDate)
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Agree
            const workspace = createTemporaryObject(_workspaceComponent, _root,
                                                    { screens: screensNamed(["only"]) })
            // Reported during completion: nothing to ask.
            compare(workspace.detectedCount, 1)
            compare(workspace.screenDetector.screenCount, 1)
            verify(workspace.screenDetector.isWatching)
            verify(!workspace.screenDetector.monitorQuestion.visible)
            verify(!workspace.eulaView.visible)
            verify(!workspace.privacyView.visible)
        }

        function test_cloudQuitsAtOnce() {
            MVLContext.setSetting("EULAUpdatedDate", agreedDate)
            Mirvale.agreePrivacyPolicy = Mirvale.PrivacySelection.Agree
            const workspace = startWorkspace(["only"])
            let called = 0
            workspace.cloud.quit(() => called++)
            compare(called, 1)
        }
    }
}
