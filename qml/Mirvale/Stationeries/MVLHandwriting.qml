import QtQuick

// Handwriting to text. No handwriting recogniser exists on this system: recognition says so in
// the log and gives an empty text, never a made-up one.
QtObject {
    id: _handwriting

    readonly property bool isAvailable: false
    readonly property var availableRecognizers: []
    readonly property string defaultRecognizer: ""
    property int recognizerIndex: -1
    // The strokes' bounding rectangle, in page coordinates.
    property rect selectedRect
    property color strokeColor: "black"

    property var _strokes: []

    function activate() {
        _strokes = []
    }

    // Keeps the polylines among `models` and widens selectedRect to hold them.
    function addStroke(models) {
        const strokes = (models || []).filter(m => m && m.isFreehand !== undefined)
        _strokes = _strokes.concat(strokes)
        if (_strokes.length === 0)
            return
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (const m of _strokes) {
            left = Math.min(left, m.x)
            top = Math.min(top, m.y)
            right = Math.max(right, m.x + m.width)
            bottom = Math.max(bottom, m.y + m.height)
        }
        selectedRect = Qt.rect(left, top, right - left, bottom - top)
        strokeColor = _strokes.every(m => Qt.colorEqual(m.lineColor, _strokes[0].lineColor))
                      ? _strokes[0].lineColor : "black"
    }

    function recognize() {
        console.info("[SKIP] MVLHandwriting.recognize: no handwriting recogniser on this system")
        return ""
    }

    function deactivate() {
        _strokes = []
    }

    function openManagementDialog() {
        console.info("[SKIP] MVLHandwriting.openManagementDialog: no handwriting recogniser on this system")
    }
}
