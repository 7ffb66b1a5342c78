import QtQuick

// The editor functions the background pops call, recorded in order. The image flow hands the
// chosen file straight to the chooser, as the toolbar's flow does with a prepared image.
QtObject {
    property var calls: []

    function record(name, args) {
        const list = calls.slice()
        list.push({ name: name, args: args })
        calls = list
    }

    function callsOf(name) {
        return calls.filter(function(call) { return call.name === name })
    }

    function updateBackgroundStyle(style) { record("updateBackgroundStyle", [style]) }
    function updateBackgroundColor(color) { record("updateBackgroundColor", [String(color)]) }
    function updateBackgroundImage(url, isDefault) { record("updateBackgroundImage", [String(url), isDefault]) }
    function openMediaWarning(message) { record("openMediaWarning", [message]) }
    function insertImages(files, templateList, dropPosition) {
        record("insertImages", [files, templateList])
        for (let i = 0; i < files.length; ++i)
            templateList.addCustomBgImage(files[i])
    }
}
