import QtQuick
import QtTest
import Mirvale

// The editor's keys, pressed as the platform spells them, against an editor that records the
// functions they call: which call each key makes in which state, the two roles of the arrow keys,
// the Ctrl+S save kinds and the hotkey analytics throttle.
TestCase {
    id: _test

    name: "Shortcut"
    when: windowShown
    width: 800
    height: 600

    // The editor's face the keys use; every call is recorded as a text.
    Component {
        id: _editorComponent

        Item {
            id: _editor

            property var calls: []
            property int pageIndex: 0
            property int pageCount: 1
            readonly property QtObject selection: QtObject {
                property int count: 0
                property bool isLocked: false
                property bool isInfiniteClone: false
            }
            readonly property QtObject sceneLoader: QtObject {
                readonly property QtObject scene: QtObject {
                    property url sourceUrl
                }
            }

            function record(text) {
                calls = calls.concat([text])
            }

            function saveScene(saveType, type, callback) { record("saveScene(" + saveType + "," + type + ")") }
            function pasteFromClipboard() { record("pasteFromClipboard") }
            function copySelectedItemsToClipboard() { record("copySelectedItemsToClipboard") }
            function deleteSelectedItems() { record("deleteSelectedItems") }
            function groupSelectedItems() { record("groupSelectedItems") }
            function ungroupSelectedItems() { record("ungroupSelectedItems") }
            function undo() { record("undo") }
            function redo() { record("redo") }
            function closeAllPop() { record("closeAllPop") }
            function selectPage(at) { record("selectPage(" + at + ")") }
            function moveSelectedItems(dx, dy) { record("moveSelectedItems(" + dx + "," + dy + ")") }
        }
    }

    // A room as the singleton sees it.
    Component {
        id: _roomComponent

        Item {
            property int mode: 2  // ModeClient
            property bool isReadOnly: false
            property bool isSuspended: false
        }
    }

    Component {
        id: _analyticsComponent

        QtObject {
            property var events: []

            function fire(category, action, name) {
                events = events.concat([[category, action, name]])
            }
        }
    }

    Component {
        id: _shortcutComponent

        MVLShortcut {}
    }

    property Item editor
    property QtObject analytics
    property Item shortcuts

    function init() {
        Mirvale.cloud = null
        editor = createTemporaryObject(_editorComponent, _test)
        analytics = createTemporaryObject(_analyticsComponent, _test)
        shortcuts = createTemporaryObject(_shortcutComponent, _test, { editor: editor, analytics: analytics })
        _test.forceActiveFocus()
        qmlWarnings.install()
        qmlWarnings.take()
    }

    function cleanup() {
        Mirvale.cloud = null
        compare(qmlWarnings.take(), [])
    }

    // The platform's sequences of a standard key, but for those the table gives to another
    // command of its own (X11's Delete also reads "Ctrl+D", which duplicates here).
    function platformSequences(standardKey, givenElsewhere) {
        return MVLContext.keyBindings(standardKey).filter(s => (givenElsewhere || []).indexOf(s) < 0)
    }

    function setState(state) {
        editor.selection.count = state.count || 0
        editor.selection.isLocked = !!state.locked
        editor.selection.isInfiniteClone = !!state.clone
        editor.pageCount = state.pageCount || 3
        editor.pageIndex = state.pageIndex === undefined ? 1 : state.pageIndex
        if (state.room) {
            Mirvale.cloud = createTemporaryObject(_roomComponent, _test,
                                                  { isReadOnly: !!state.readOnly, isSuspended: !!state.suspended })
        }
    }

    function press(sequence) {
        editor.calls = []
        keySequence(sequence)
        return editor.calls
    }

    // Each row: the keys, the state, and what every one of those keys must call (nothing: []).
    function test_keyTable_data() {
        const one = { count: 1 }
        const rows = [
            { tag: "save", keys: platformSequences(StandardKey.Save), state: {},
              calls: ["saveScene(save,mirvale)"] },
            { tag: "save in a read-only room", keys: platformSequences(StandardKey.Save),
              state: { room: true, readOnly: true }, calls: ["saveScene(save,mirvale)"] },
            { tag: "paste", keys: platformSequences(StandardKey.Paste), state: {},
              calls: ["pasteFromClipboard"] },
            { tag: "paste without control", keys: platformSequences(StandardKey.Paste),
              state: { room: true, readOnly: true }, calls: [] },
            { tag: "copy", keys: platformSequences(StandardKey.Copy), state: one,
              calls: ["copySelectedItemsToClipboard"] },
            { tag: "copy infinite clone", keys: platformSequences(StandardKey.Copy),
              state: { count: 1, clone: true }, calls: ["copySelectedItemsToClipboard"] },
            { tag: "copy locked", keys: platformSequences(StandardKey.Copy), state: { count: 1, locked: true },
              calls: [] },
            { tag: "cut", keys: platformSequences(StandardKey.Cut), state: one,
              calls: ["copySelectedItemsToClipboard", "deleteSelectedItems"] },
            { tag: "cut infinite clone", keys: platformSequences(StandardKey.Cut),
              state: { count: 1, clone: true }, calls: [] },
            { tag: "delete", keys: platformSequences(StandardKey.Delete, ["Ctrl+D"]).concat(["Backspace"]),
              state: one, calls: ["deleteSelectedItems"] },
            { tag: "delete locked", keys: platformSequences(StandardKey.Delete, ["Ctrl+D"]).concat(["Backspace"]),
              state: { count: 1, locked: true }, calls: [] },
            { tag: "delete infinite clone", keys: platformSequences(StandardKey.Delete, ["Ctrl+D"]).concat(["Backspace"]),
              state: { count: 1, clone: true }, calls: [] },
            { tag: "delete suspended", keys: platformSequences(StandardKey.Delete, ["Ctrl+D"]).concat(["Backspace"]),
              state: { count: 1, room: true, suspended: true }, calls: [] },
            { tag: "duplicate", keys: ["Ctrl+D"], state: one,
              calls: ["copySelectedItemsToClipboard", "pasteFromClipboard"] },
            { tag: "duplicate locked", keys: ["Ctrl+D"], state: { count: 1, locked: true }, calls: [] },
            { tag: "group", keys: ["Ctrl+G"], state: { count: 2 }, calls: ["groupSelectedItems"] },
            { tag: "ungroup", keys: ["Ctrl+Shift+G"], state: { count: 2 }, calls: ["ungroupSelectedItems"] },
            { tag: "group in an editable room", keys: ["Ctrl+G"], state: { count: 2, room: true },
              calls: ["groupSelectedItems"] },
            { tag: "undo", keys: platformSequences(StandardKey.Undo), state: {}, calls: ["undo"] },
            { tag: "redo", keys: ["Ctrl+Shift+Z", "Ctrl+Y"], state: {}, calls: ["redo"] },
            { tag: "undo in a room", keys: platformSequences(StandardKey.Undo), state: { room: true }, calls: [] },
            { tag: "redo in a room", keys: ["Ctrl+Shift+Z", "Ctrl+Y"], state: { room: true }, calls: [] },
            // Arrows and page keys turn pages with nothing selected, only where a page exists.
            { tag: "previous page", keys: platformSequences(StandardKey.MoveToPreviousPage).concat(["Up", "Left"]),
              state: { pageIndex: 1 }, calls: ["closeAllPop", "selectPage(0)"] },
            { tag: "previous on the first page", keys: platformSequences(StandardKey.MoveToPreviousPage).concat(["Up", "Left"]),
              state: { pageIndex: 0 }, calls: [] },
            { tag: "next page", keys: platformSequences(StandardKey.MoveToNextPage).concat(["Down", "Right"]),
              state: { pageIndex: 1 }, calls: ["closeAllPop", "selectPage(2)"] },
            { tag: "next on the last page", keys: platformSequences(StandardKey.MoveToNextPage).concat(["Down", "Right"]),
              state: { pageIndex: 2 }, calls: [] },
            { tag: "pages without control", keys: ["Up", "Down"], state: { room: true, readOnly: true }, calls: [] },
            // With a selection the arrows move it by 20 instead.
            { tag: "move up", keys: ["Up"], state: one, calls: ["moveSelectedItems(0,-20)"] },
            { tag: "move down", keys: ["Down"], state: one, calls: ["moveSelectedItems(0,20)"] },
            { tag: "move left", keys: ["Left"], state: one, calls: ["moveSelectedItems(-20,0)"] },
            { tag: "move right", keys: ["Right"], state: one, calls: ["moveSelectedItems(20,0)"] },
            { tag: "move locked", keys: ["Up", "Right"], state: { count: 1, locked: true }, calls: [] },
            { tag: "move infinite clone", keys: ["Down", "Left"], state: { count: 1, clone: true }, calls: [] },
            { tag: "page keys with a selection", keys: platformSequences(StandardKey.MoveToNextPage),
              state: one, calls: [] },
        ]
        return rows
    }

    function test_keyTable(data) {
        setState(data.state)
        verify(data.keys.length > 0, "the platform has keys for the row")
        data.keys.forEach(function(sequence) {
            compare(press(sequence), data.calls, sequence)
        })
    }

    // Switched off by the editor (spotlight, large split view), no key does anything.
    function test_disabledSetDoesNothing() {
        setState({ count: 1 })
        shortcuts.enabled = false
        const keys = ["Ctrl+D", "Ctrl+G", "Up", "Backspace"].concat(platformSequences(StandardKey.Save),
                                                                  platformSequences(StandardKey.Undo),
                                                                  platformSequences(StandardKey.Paste))
        keys.forEach(sequence => compare(press(sequence), [], sequence))
        compare(analytics.events, [])
    }

    // Ctrl+S saves the own format and IWB over their file; anything read from another format is
    // saved as a new document of the own format; a scene without a file asks for a name.
    function test_saveKinds_data() {
        return [
            { tag: "no file", source: "", call: "saveScene(save,mirvale)" },
            { tag: "own format", source: "file:///docs/lesson.mirvale", call: "saveScene(save,mirvale)" },
            { tag: "own format upper case", source: "file:///docs/LESSON.MIRVALE", call: "saveScene(save,mirvale)" },
            { tag: "iwb", source: "file:///docs/board.IWB", call: "saveScene(save,iwb)" },
            { tag: "notebook", source: "file:///docs/class.notebook", call: "saveScene(saveAs,mirvale)" },
            { tag: "flipchart", source: "file:///docs/old.flipchart", call: "saveScene(saveAs,mirvale)" },
            { tag: "no suffix", source: "file:///docs/noname", call: "saveScene(saveAs,mirvale)" },
        ]
    }

    function test_saveKinds(data) {
        editor.sceneLoader.scene.sourceUrl = data.source
        compare(press(platformSequences(StandardKey.Save)[0]), [data.call])
    }

    // Ten keys within a second send one hotkey event, named after the first key; once the second
    // has passed, the next key is sent again.
    function test_hotkeyEventsThrottled() {
        setState({ count: 2 })
        for (let i = 0; i < 10; ++i)
            keySequence(i === 0 ? "Ctrl+G" : "Ctrl+Shift+G")
        compare(editor.calls.length, 10, "every key still acts")
        tryVerify(() => analytics.events.length > 0)
        wait(300)
        compare(analytics.events, [[MVLDataCollection.B_HOTKEYS, MVLDataCollection.HOTKEYS_AND_SHORTCUT, "ctrl+g"]])
        wait(shortcuts.sendFrequency)
        keySequence("Ctrl+Y")
        tryVerify(() => analytics.events.length === 2)
        compare(analytics.events[1][2], "ctrl+y")
    }
}
