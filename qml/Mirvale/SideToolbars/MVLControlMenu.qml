import QtQuick
import Mirvale
import Mirvale.Models
import "MVLSideToolbarRules.js" as Rules

// The side toolbar host: chooses the bar that fits the selection and keeps it beside the
// selection while it moves, resizes or rotates. Bars are made on first use, by name, and kept,
// so that switching between them and following a drag only moves and shows existing items.
Item {
    id: _host

    // The bar shown next to the selection, or null.
    property Item tool: null
    // The editor whose canvas and selection the host follows.
    property Item editor: Mirvale.editor
    readonly property Item canvas: editor ? editor.canvas : null
    readonly property Item selection: canvas ? canvas.selection : null
    readonly property bool isAcquiring: !!Mirvale.coordinator && Mirvale.coordinator.isAcquiring
    // The made bars by name.
    property var _bars: ({})

    // Which bar shows for one selected item of each type; the pen bar needs no model.
    readonly property var barsByType: {
        const t = {}
        t[MVLModuleItem.TypePolyline] = "MVLPenSideToolBar"
        t[MVLModuleItem.TypeCalligraphy] = "MVLPenSideToolBar"
        t[MVLModuleItem.TypeImage] = "MVLImageSideToolBar"
        t[MVLModuleItem.TypeText] = "MVLTextSideToolBar"
        t[MVLModuleItem.TypeLine] = "MVLLineSideToolBar"
        t[MVLModuleItem.TypeRect] = "MVLShapeSideToolBar"
        t[MVLModuleItem.TypeOval] = "MVLShapeSideToolBar"
        t[MVLModuleItem.TypePolygon] = "MVLShapeSideToolBar"
        t[MVLModuleItem.TypeVectorImage] = "MVLShapeSideToolBar"
        t[MVLModuleItem.TypeMemo] = "MVLMemoSideToolBar"
        t[MVLModuleItem.TypeVideo] = "MVLMediaSideToolBar"
        t[MVLModuleItem.TypeAudio] = "MVLMediaSideToolBar"
        t[MVLModuleItem.TypeBookmark] = "MVLBookmarkSideToolBar"
        t[MVLModuleItem.TypeSlides] = "MVLImageSlidesSideToolBar"
        t[MVLModuleItem.TypeYoutube] = "MVLYoutubeSideToolBar"
        t[MVLModuleItem.TypeTable] = "MVLTableSideToolBar"
        t[MVLModuleItem.TypeThreeD] = "MVLThreeDSideToolBar"
        t[MVLModuleItem.TypeRevealer] = "MVLRevealerSideToolBar"
        return t
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    enabled: tool !== null && !isAcquiring
    opacity: enabled ? 1 : 0

    // The name of the bar that fits the current selection ("" for none).
    function chosenBarName() {
        const sel = selection
        if (!sel)
            return ""
        const models = sel.models
        return Rules.chooseBar({
            controlled: Mirvale.isUserControlled,
            count: sel.count,
            isLocked: sel.isLocked,
            isInfiniteClone: sel.isInfiniteClone,
            type: models.length === 1 && models[0] ? models[0].type : -1
        }, barsByType)
    }

    // The bar of that name, made on first use; null when no such bar exists.
    function barNamed(name) {
        if (name === "")
            return null
        if (_bars[name] !== undefined)
            return _bars[name]
        const component = Qt.createComponent(Qt.resolvedUrl(name + ".qml"))
        let bar = null
        if (component.status === Component.Ready) {
            bar = component.createObject(_host, { visible: false, objectName: name })
            if (!bar)
                console.warn("[FAIL] MVLControlMenu: cannot make", name, component.errorString())
        } else {
            console.info("[SKIP] MVLControlMenu: no side toolbar", name, component.errorString())
        }
        _bars[name] = bar
        return bar
    }

    // Chooses the bar for the selection and shows it.
    function showToolBar() {
        const name = chosenBarName()
        const bar = barNamed(name)
        if (bar && name !== "MVLPenSideToolBar" && name !== "MVLGroupSideToolBar"
                && name !== "MVLUnlockSideToolBar" && name !== "MVLUnInfiniteCloneSideToolBar"
                && bar.model !== undefined) {
            const models = selection.models
            bar.model = models.length === 1 ? models[0] : null
        }
        // The text bar reads its item aloud through the editor's speech.
        if (bar && name === "MVLTextSideToolBar" && editor && bar.model) {
            const tts = typeof editor.ttsNow === "function" ? editor.ttsNow() : editor.tts
            if (tts && ("text" in tts))
                tts.text = bar.model.text ?? ""
        }
        change(bar)
    }

    // Shows exactly that bar (or none) and closes every pop of the editor.
    function change(bar) {
        if (editor && editor.closeAllPop)
            editor.closeAllPop()
        for (const name in _bars) {
            const other = _bars[name]
            if (other && other !== bar)
                hideBar(other)
        }
        tool = bar
        if (bar)
            updatePosition()
    }

    function hide() {
        change(null)
    }

    function hideBar(bar) {
        if (bar.closeSubBars)
            bar.closeSubBars()
        bar.visible = false
    }

    // Places the shown bar beside the selection. It runs on every move of a dragged selection,
    // so it only reads a few geometries and changes visibility only when it really changes.
    function updatePosition() {
        const bar = tool
        if (!bar || !selection)
            return
        const r = selection.mapToItem(_host, 0, 0, selection.width, selection.height)
        const handle = selection.cornerRotateProxy
        let rp = null
        if (handle && handle.visible)
            rp = handle.mapToItem(_host, handle.width, handle.height)
        const place = Rules.placeBar(r, rp, {
            width: bar.width,
            height: bar.height,
            buttonWidth: bar.buttonWidth !== undefined ? bar.buttonWidth : 48 * MVLStyle.uiScaleFactor,
            isRevealer: bar.objectName === "MVLRevealerSideToolBar"
        }, { width: width, height: height })
        if (!place.visible) {
            if (bar.visible)
                hideBar(bar)
            return
        }
        bar.x = place.x
        bar.y = place.y
        if (!bar.visible)
            bar.visible = true
    }

    Connections {
        target: _host.selection
        ignoreUnknownSignals: true
        function onPositionChanged() { _host.updatePosition() }
        function onSizeChanged() { _host.updatePosition() }
        function onRotationChanged() { _host.updatePosition() }
        function onSelectionChanged() { _host.showToolBar() }
        function onIsLockedChanged() { _host.showToolBar() }
        function onIsInfiniteCloneChanged() { _host.showToolBar() }
    }

    // Entering a presentation: no long-tap menus, nothing selected, the select mode, and the text
    // and sticky-note editors confirmed and read-only; leaving makes them editable again.
    function switchPresentationMode(presenting) {
        if (canvas) {
            canvas.isLongTapEnabled = !presenting
            canvas.tryDeselectAll()
        }
        if (editor) {
            if (presenting) {
                editor.mode = MVLStyle.selectMode
                if (editor.textEditor)
                    editor.textEditor.confirm()
                if (editor.memoEditor)
                    editor.memoEditor.confirm()
            }
            if (editor.textEditor)
                editor.textEditor.readOnly = presenting
            if (editor.memoEditor)
                editor.memoEditor.readOnly = presenting
        }
        updatePosition()
    }

    Connections {
        target: Mirvale
        function onIsPresentationModeChanged() { _host.switchPresentationMode(Mirvale.isPresentationMode) }
        function onIsUserControlledChanged() { _host.showToolBar() }
    }

    onWidthChanged: updatePosition()
    onHeightChanged: updatePosition()
}
