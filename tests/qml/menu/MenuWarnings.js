.pragma library

// The warnings the menu's flows may log: failures a test provokes on purpose, and one notice of
// Qt's own. Everything else (type errors, failed bindings) is a fault of the flow.
const expected = [
    /^\[FAIL\] can't write to zip file/,
    /^\[FAIL\] save url:/,
    /No native FileDialog/,
    /^\[FAIL\] watermark picture is no file/,
    // The menu's harness registers no scene: an export it forwards reaches the toolbar's real
    // export view, which says there is nothing to export.
    /^\[SKIP\] MVLFileExportView: no scene to export/,
    // Qt 3D's parenting hook, loaded with the 3D item view, reports every non-visual object (a
    // scene loader) that is given a visual parent.
    /^QQmlComponent: Created graphical object was not placed in the graphics scene\.$/,
    // The media devices, opened on the turn after first use, find no sound server here.
    /^PulseAudioService: pa_context_connect\(\) failed$/,
]

// The messages no expected pattern accounts for.
function unexpected(messages) {
    return messages.filter(function(message) {
        return !expected.some(function(pattern) { return pattern.test(message) })
    })
}
