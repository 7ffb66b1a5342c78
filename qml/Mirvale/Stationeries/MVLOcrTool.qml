import QtQuick

// Text recognition in images. No recogniser is offered here: a request says so in the log and
// ends with an empty result for that image, so the editor can tell the user.
QtObject {
    id: _ocr

    readonly property bool isAvailable: false
    readonly property var availableRecognizers: []
    readonly property string defaultRecognizer: ""
    property int recognizerIndex: -1
    property rect selectedRect

    signal ocrResultChanged(string ocrResult, rect selectedRect)

    function performOcr(model) {
        console.info("[SKIP] MVLOcrTool.performOcr: no text recogniser on this system")
        const area = model ? Qt.rect(model.x, model.y, model.width, model.height) : Qt.rect(0, 0, 0, 0)
        selectedRect = area
        ocrResultChanged("", area)
    }

    function openManagementDialog() {
        console.info("[SKIP] MVLOcrTool.openManagementDialog: no text recogniser on this system")
    }
}
