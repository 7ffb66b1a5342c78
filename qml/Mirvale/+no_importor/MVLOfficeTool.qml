import QtQuick

// Stands in for the converter when the PDF tool is switched off: the same interface, no size,
// and every conversion fails at once as not supported, so the caller's failure message shows.
Item {
    width: 0
    height: 0

    property url source
    property url targetFolder

    signal convertCompleted(var images)
    signal convertFailed(int error)
    signal convertProgress(int index, int total)

    // 1: not supported, as the converter reports it.
    function startConvert(maxWidth, maxHeight) {
        convertFailed(1)
    }

    function stopConvert() {
    }
}
