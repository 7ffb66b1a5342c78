import QtQuick
import QtTest
import Mirvale

// The root window with the virtual keyboard as input method: its on-screen keyboard arrives
// once the window's workspace is there, with and without the splash in front.
TestCase {
    id: _case

    name: "RootKeyboard"

    readonly property Component _rootComponent: Qt.createComponent("qrc:/qml/Mirvale/main.qml")

    function findPanel(item) {
        if (String(item).startsWith("MVLKeyboardPanel"))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findPanel(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function test_keyboardFollowsTheWorkspace_data() {
        return [
            { tag: "no splash", showsSplash: false },
            { tag: "splash first", showsSplash: true }
        ]
    }

    function test_keyboardFollowsTheWorkspace(data) {
        verify(MVLContext.keyboardAvailable)
        compare(_rootComponent.status, Component.Ready, _rootComponent.errorString())
        const root = createTemporaryObject(_rootComponent, null, {
            workspaceSource: Qt.resolvedUrl("fixtures/PlainWorkspace.qml"),
            showsSplash: data.showsSplash
        })
        verify(root)
        tryVerify(() => findPanel(root.contentItem) !== null, 5000, "the keyboard never came")
        root.release()
        verify(findPanel(root.contentItem) === null)
    }
}
