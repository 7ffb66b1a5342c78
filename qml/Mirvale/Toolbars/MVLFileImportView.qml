import QtQuick
import QtQuick.Controls

// The page picker: a list of entries (pages or files) with check boxes, "OK" and "Cancel".
// The owner fills it with setModel, opens it, and hears the choice through aboutToSelect (the
// chosen entries in list order) or aboutToCancel. Either way the list is emptied and the
// picker closes.
Popup {
    id: _picker

    property string title: qsTr("Import pages")
    // The canvas whose page views draw page thumbnails.
    property Item canvas: null
    // What the entries are and what they are chosen for.
    property bool isPageModel: false
    property bool isToExport: false
    property bool isToCloud: false
    property bool isToWatermark: false
    property bool showFormatOption: false
    // Passed back unchanged with aboutToSelect.
    property bool autoFit: false
    property string folderName: ""

    // The entries shown, and the indexes of the chosen ones in ascending order.
    property var entries: []
    property var indexSelection: []
    readonly property int selectedCount: indexSelection.length

    signal aboutToSelect(var selections, bool autoFit, string folderName)
    signal aboutToCancel()

    // Shows the entries of a list model or array; the chosen ones are the given indexes, or
    // every entry when none are given. Indexes outside the list are dropped.
    function setModel(model, indexSelections) {
        var list = []
        if (model) {
            var count = model.length !== undefined ? model.length : model.count
            for (var i = 0; i < count; ++i)
                list.push(model.length !== undefined ? model[i] : model.get(i))
        }
        entries = list
        var chosen = []
        if (indexSelections && indexSelections.length > 0) {
            for (var j = 0; j < indexSelections.length; ++j) {
                var index = indexSelections[j]
                if (index >= 0 && index < list.length && chosen.indexOf(index) < 0)
                    chosen.push(index)
            }
            chosen.sort(function(a, b) { return a - b })
        } else {
            for (var k = 0; k < list.length; ++k)
                chosen.push(k)
        }
        indexSelection = chosen
    }

    function isSelected(index) {
        return indexSelection.indexOf(index) >= 0
    }

    function setSelected(index, selected) {
        var chosen = indexSelection.filter(function(i) { return i !== index })
        if (selected)
            chosen.push(index)
        chosen.sort(function(a, b) { return a - b })
        indexSelection = chosen
    }

    function clearModel() {
        entries = []
        indexSelection = []
    }

    // "OK": hands the chosen entries over in list order.
    function accept() {
        var selections = indexSelection.map(function(i) { return entries[i] })
        clearModel()
        close()
        aboutToSelect(selections, autoFit, folderName)
    }

    // "Cancel".
    function cancel() {
        clearModel()
        close()
        aboutToCancel()
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 640
    height: 480

    contentItem: Column {
        spacing: 8

        Label {
            text: _picker.title
            font.pixelSize: 20
        }

        ListView {
            id: _list

            width: parent.width
            height: parent.height - 100
            clip: true
            model: _picker.entries.length

            delegate: Item {
                id: _entry

                required property int index
                readonly property bool checked: _picker.isSelected(index)

                width: _list.width
                height: 40

                Rectangle {
                    id: _box

                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    radius: 4
                    border.color: "#4a6ee4"
                    border.width: 2
                    color: _entry.checked ? "#4a6ee4" : "white"
                }
                Text {
                    anchors.left: _box.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: (_picker.isPageModel ? qsTr("Page %1") : qsTr("File %1")).arg(_entry.index + 1)
                    font.pixelSize: 18
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: _picker.setSelected(_entry.index, !_entry.checked)
                }
            }
        }

        Row {
            spacing: 8

            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: _picker.cancel()
            }
            Button {
                objectName: "ok"
                text: qsTr("OK")
                enabled: _picker.selectedCount > 0
                onClicked: _picker.accept()
            }
        }
    }
}
