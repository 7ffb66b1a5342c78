import QtQuick

// The parts of the canvas that media views use: the mode, the selection with its change signal,
// page turns, and the try operations, granting or refusing as the test says.
Item {
    id: _canvas

    property int mode: 0
    property bool grants: true
    property var updates: []
    readonly property QtObject selection: QtObject {
        property var models: []
        readonly property int count: models.length
        signal selectionChanged()
    }

    signal pageIndexChanged()

    function select(models) {
        selection.models = models
        selection.selectionChanged()
    }

    function trySelectItems(items, confirm) {
        if (grants)
            select(items)
        confirm(grants)
    }

    function tryUpdateItem(item, title, callback) {
        updates = updates.concat([title])
        callback(grants ? { title: title } : null)
    }
}
