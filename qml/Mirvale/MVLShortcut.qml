import QtQuick
import Mirvale

// The editor's keyboard commands. Every key calls one function of the editor, so keys edit the
// document exactly as the toolbars do. The editor switches the whole set on and off through
// `enabled`; each key adds its own condition. The arrow keys have two roles: with nothing
// selected they turn pages, with a selection they move it.
Item {
    id: _shortcuts

    // The editor whose functions the keys call.
    property Item editor: null
    // Where the hotkey analytics events go.
    property QtObject analytics: MVLDataCollection

    // At most one hotkey event per this many milliseconds.
    readonly property int sendFrequency: 1000
    // How far an arrow key moves the selection, in canvas units.
    readonly property real moveOffset: 20

    readonly property QtObject selection: editor ? editor.selection : null
    readonly property bool hasControl: Mirvale.isUserControlled
    readonly property int selectedCount: selection ? selection.count : 0
    readonly property bool isLocked: selection ? selection.isLocked : false
    readonly property bool isInfiniteClone: selection ? selection.isInfiniteClone : false
    readonly property bool canChangeSelection: hasControl && !isLocked && !isInfiniteClone
    readonly property bool canMoveSelection: selectedCount > 0 && canChangeSelection
    readonly property bool canTurnPages: selectedCount === 0 && hasControl && editor !== null
    readonly property bool hasPreviousPage: canTurnPages && editor.pageIndex > 0
    readonly property bool hasNextPage: canTurnPages && editor.pageIndex < editor.pageCount - 1

    // Keys this table binds itself: the platform's sequences of the standard keys leave them
    // out, or one key would have two meanings (on X11 the standard Delete is also "Ctrl+D").
    readonly property var ownSequences: ["Backspace", "Ctrl+D", "Ctrl+G", "Ctrl+Shift+G", "Ctrl+Shift+Z",
        "Ctrl+Y", "Up", "Down", "Left", "Right"]

    // The platform's sequences of a standard key, without the ones bound here to other commands.
    function standardSequences(standardKey) {
        return MVLContext.keyBindings(standardKey).filter(sequence => ownSequences.indexOf(sequence) < 0)
    }

    // The type and save kind of Ctrl+S. The own format and IWB save over their file; a scene read
    // from any other format is saved as a new document of the own format, never over the file it
    // came from; a scene without a file is saved under a name to ask for.
    function saveArguments() {
        const scene = editor && editor.sceneLoader ? editor.sceneLoader.scene : null
        const source = scene ? scene.sourceUrl : ""
        if (!source || source.toString() === "")
            return { saveType: "save", type: "mirvale" }
        const suffix = MVLContext.urlFileSuffix(source).toLowerCase()
        if (suffix === "mirvale" || suffix === "iwb")
            return { saveType: "save", type: suffix }
        return { saveType: "saveAs", type: "mirvale" }
    }

    function save() {
        const target = saveArguments()
        editor.saveScene(target.saveType, target.type)
    }

    function turnToPage(index) {
        editor.closeAllPop()
        editor.selectPage(index)
    }

    // Sends the hotkey event, at most one per sendFrequency: the first key of a burst is sent,
    // the others until the pause has passed are not counted.
    property bool isThrottling: false

    function sendHotkey(name) {
        if (isThrottling)
            return
        isThrottling = true
        MVLContext.postLater(_shortcuts, "dc-control", 0, function() {
            if (_shortcuts.analytics)
                _shortcuts.analytics.fire(MVLDataCollection.B_HOTKEYS, MVLDataCollection.HOTKEYS_AND_SHORTCUT, name)
        })
        MVLContext.postLater(_shortcuts, "dc-control", sendFrequency, function() {
            _shortcuts.isThrottling = false
        })
    }

    Shortcut {
        objectName: "save"
        sequences: _shortcuts.standardSequences(StandardKey.Save)
        enabled: _shortcuts.enabled && _shortcuts.editor !== null
        autoRepeat: false
        onActivated: {
            _shortcuts.sendHotkey("save")
            _shortcuts.save()
        }
    }

    Shortcut {
        objectName: "paste"
        sequences: _shortcuts.standardSequences(StandardKey.Paste)
        enabled: _shortcuts.enabled && _shortcuts.hasControl
        onActivated: {
            _shortcuts.sendHotkey("ctrl+v")
            _shortcuts.editor.pasteFromClipboard()
        }
    }

    Shortcut {
        objectName: "copy"
        sequences: _shortcuts.standardSequences(StandardKey.Copy)
        enabled: _shortcuts.enabled && _shortcuts.hasControl && !_shortcuts.isLocked
        onActivated: {
            _shortcuts.sendHotkey("ctrl+c")
            _shortcuts.editor.copySelectedItemsToClipboard()
        }
    }

    Shortcut {
        objectName: "cut"
        sequences: _shortcuts.standardSequences(StandardKey.Cut)
        enabled: _shortcuts.enabled && _shortcuts.canChangeSelection
        onActivated: {
            _shortcuts.sendHotkey("ctrl+x")
            _shortcuts.editor.copySelectedItemsToClipboard()
            _shortcuts.editor.deleteSelectedItems()
        }
    }

    Shortcut {
        objectName: "delete"
        sequences: _shortcuts.standardSequences(StandardKey.Delete)
        enabled: _shortcuts.enabled && _shortcuts.canChangeSelection
        onActivated: {
            _shortcuts.sendHotkey("delete")
            _shortcuts.editor.deleteSelectedItems()
        }
    }

    Shortcut {
        objectName: "backspace"
        sequence: "Backspace"
        enabled: _shortcuts.enabled && _shortcuts.canChangeSelection
        onActivated: {
            _shortcuts.sendHotkey("backspace")
            _shortcuts.editor.deleteSelectedItems()
        }
    }

    // Duplicates through the clipboard, so the clipboard picture becomes the duplicated items'.
    Shortcut {
        objectName: "duplicate"
        sequence: "Ctrl+D"
        enabled: _shortcuts.enabled && _shortcuts.canChangeSelection
        onActivated: {
            _shortcuts.sendHotkey("ctrl+d")
            _shortcuts.editor.copySelectedItemsToClipboard()
            _shortcuts.editor.pasteFromClipboard()
        }
    }

    Shortcut {
        objectName: "group"
        sequence: "Ctrl+G"
        enabled: _shortcuts.enabled && _shortcuts.hasControl
        onActivated: {
            _shortcuts.sendHotkey("ctrl+g")
            _shortcuts.editor.groupSelectedItems()
        }
    }

    Shortcut {
        objectName: "ungroup"
        sequence: "Ctrl+Shift+G"
        enabled: _shortcuts.enabled && _shortcuts.hasControl
        onActivated: {
            _shortcuts.sendHotkey("ctrl+shift+g")
            _shortcuts.editor.ungroupSelectedItems()
        }
    }

    // Undo and redo are local: a room's history is not the member's to rewind.
    Shortcut {
        objectName: "undo"
        sequences: _shortcuts.standardSequences(StandardKey.Undo)
        enabled: _shortcuts.enabled && Mirvale.isLocalEditing
        onActivated: {
            _shortcuts.sendHotkey("ctrl+z")
            _shortcuts.editor.undo()
        }
    }

    Shortcut {
        objectName: "redo"
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        enabled: _shortcuts.enabled && Mirvale.isLocalEditing
        onActivated: {
            _shortcuts.sendHotkey("ctrl+y")
            _shortcuts.editor.redo()
        }
    }

    Shortcut {
        objectName: "previousPage"
        sequences: _shortcuts.standardSequences(StandardKey.MoveToPreviousPage).concat(["Up", "Left"])
        enabled: _shortcuts.enabled && _shortcuts.hasPreviousPage
        onActivated: {
            _shortcuts.sendHotkey("pageup")
            _shortcuts.turnToPage(_shortcuts.editor.pageIndex - 1)
        }
    }

    Shortcut {
        objectName: "nextPage"
        sequences: _shortcuts.standardSequences(StandardKey.MoveToNextPage).concat(["Down", "Right"])
        enabled: _shortcuts.enabled && _shortcuts.hasNextPage
        onActivated: {
            _shortcuts.sendHotkey("pagedown")
            _shortcuts.turnToPage(_shortcuts.editor.pageIndex + 1)
        }
    }

    Shortcut {
        objectName: "moveUp"
        sequence: "Up"
        enabled: _shortcuts.enabled && _shortcuts.canMoveSelection
        onActivated: {
            _shortcuts.sendHotkey("up")
            _shortcuts.editor.moveSelectedItems(0, -_shortcuts.moveOffset)
        }
    }

    Shortcut {
        objectName: "moveDown"
        sequence: "Down"
        enabled: _shortcuts.enabled && _shortcuts.canMoveSelection
        onActivated: {
            _shortcuts.sendHotkey("down")
            _shortcuts.editor.moveSelectedItems(0, _shortcuts.moveOffset)
        }
    }

    Shortcut {
        objectName: "moveLeft"
        sequence: "Left"
        enabled: _shortcuts.enabled && _shortcuts.canMoveSelection
        onActivated: {
            _shortcuts.sendHotkey("left")
            _shortcuts.editor.moveSelectedItems(-_shortcuts.moveOffset, 0)
        }
    }

    Shortcut {
        objectName: "moveRight"
        sequence: "Right"
        enabled: _shortcuts.enabled && _shortcuts.canMoveSelection
        onActivated: {
            _shortcuts.sendHotkey("right")
            _shortcuts.editor.moveSelectedItems(_shortcuts.moveOffset, 0)
        }
    }
}
