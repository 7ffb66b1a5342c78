import QtQuick

// What a media view needs from its surroundings: the canvas that shows it and the editor hub
// (media pops, warnings, snapshots, the toolbar's import error). Both are found through the
// application singleton unless the owner sets them.
QtObject {
    id: _self

    property Item canvas: null
    property Item editor: null

    readonly property Item theCanvas: canvas ? canvas : _fromApp("canvas")
    readonly property Item theEditor: editor ? editor : _fromApp("editor")
    // The room view: page metadata and downloads.
    property Item cloud: null
    readonly property Item theCloud: cloud ? cloud : _fromApp("cloud")

    // Whether `model` is the one selected item of the canvas.
    function isOnlySelected(model) {
        const selection = theCanvas ? theCanvas.selection : null
        return !!selection && selection.count === 1 && selection.models[0] === model
    }

    function showMediaWarning(message) {
        if (theEditor && theEditor.openMediaWarning)
            theEditor.openMediaWarning(message)
        else
            console.warn("[FAIL]", message)
    }

    function markImportError() {
        const toolBar = theEditor ? theEditor.toolBar : null
        if (toolBar && toolBar.hasImportError !== undefined)
            toolBar.hasImportError = true
    }

    function rateController() { return theEditor ? theEditor.mediaRateController : null }
    function volumeController() { return theEditor ? theEditor.mediaVolumeController : null }

    function _fromApp(name) {
        return (typeof Mirvale !== "undefined" && Mirvale[name]) ? Mirvale[name] : null
    }
}
