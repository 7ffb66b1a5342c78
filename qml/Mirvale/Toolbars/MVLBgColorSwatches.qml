import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The colour part of the background pops: the row of fixed colours and the grid of the user's
// own colours, which ends with an add entry while there is room for another colour. The custom
// colour pop adds, updates and deletes the user's colours; every change is stored at once.
Item {
    id: _swatches

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property var fixedColors: ["#d9d9d9", "#f2f2f2", "#faf5eb", "#373737", "#2d3c37"]
    // The colour value of the add entry.
    readonly property string addMarker: "AddNew"
    readonly property url addImage: "qrc:/image/button/add_color_normal.svg"

    property int maxCustomizedCount: 5
    // The stored colours as hex texts, in the order shown.
    property var customBgColorList: []
    property alias customBgColorModel: _customModel
    property alias customColorPop: _colorPop
    // Where the custom colour pop opens beside the pop: "left" or "above".
    property string colorPopSide: "left"
    // The custom colour being updated or deleted, -1 while adding.
    property int selectedIndex: -1

    signal colorChosen(color value)

    // The stored colours (at most maxCustomizedCount), then the add entry while there is room.
    function rebuild() {
        const stored = MVLContext.setting("customBgColorList", [])
        const list = []
        for (let i = 0; stored && i < stored.length && list.length < maxCustomizedCount; ++i)
            list.push(String(stored[i]))
        customBgColorList = list
        _customModel.clear()
        for (let j = 0; j < list.length; ++j)
            _customModel.append({ elementColor: list[j], imageSource: "" })
        if (list.length < maxCustomizedCount)
            _appendAddEntry()
        selectedIndex = -1
    }

    function hasAddEntry() {
        return _customModel.count > 0 && _customModel.get(_customModel.count - 1).elementColor === addMarker
    }

    // One answer of the custom colour pop: "Add", "Delete" or "Update" with the colour.
    function applyColorAction(act, color) {
        const list = customBgColorList.slice()
        if (act === "Add") {
            // Only through the add entry, and only while it has room before it.
            if (!hasAddEntry() || _customModel.count > maxCustomizedCount)
                return
            const hex = MVLContext.colorHex(color)
            const at = _customModel.count - 1
            _customModel.insert(at, { elementColor: hex, imageSource: "" })
            list.splice(at, 0, hex)
            if (_customModel.count > maxCustomizedCount)
                _customModel.remove(_customModel.count - 1)
        } else if (act === "Delete") {
            if (_customModel.count <= 1 || !_isColorIndex(selectedIndex))
                return
            _customModel.remove(selectedIndex)
            list.splice(selectedIndex, 1)
            if (_customModel.count === maxCustomizedCount - 1 && !hasAddEntry())
                _appendAddEntry()
            selectedIndex = -1
        } else if (act === "Update") {
            if (!_isColorIndex(selectedIndex))
                return
            const hex = MVLContext.colorHex(color)
            _customModel.setProperty(selectedIndex, "elementColor", hex)
            list[selectedIndex] = hex
        } else {
            return
        }
        customBgColorList = list
        MVLContext.setSetting("customBgColorList", list)
    }

    function openAdd() {
        selectedIndex = -1
        _colorPop.action("Add", MVLStyle.defaultBgColor)
    }

    function openUpdate(index) {
        if (!_isColorIndex(index))
            return
        selectedIndex = index
        _colorPop.action("Update", _customModel.get(index).elementColor)
    }

    function closeColorPop() {
        _colorPop.closeCustomColorPop()
        rebuild()
    }

    function _isColorIndex(index) {
        return index >= 0 && index < _customModel.count && _customModel.get(index).elementColor !== addMarker
    }

    function _appendAddEntry() {
        _customModel.append({ elementColor: addMarker, imageSource: addImage.toString() })
    }

    implicitWidth: _column.implicitWidth
    implicitHeight: _column.implicitHeight

    ListModel {
        id: _customModel
    }

    Column {
        id: _column

        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12 * _swatches._unit

        Row {
            id: _fixedRow

            anchors.horizontalCenter: parent.horizontalCenter

            Repeater {
                model: _swatches.fixedColors

                delegate: Item {
                    id: _fixedCell

                    required property string modelData
                    required property int index

                    objectName: "fixedColor_" + index
                    width: 56 * _swatches._unit
                    height: 40 * _swatches._unit

                    Rectangle {
                        anchors.centerIn: parent
                        width: 32 * _swatches._unit
                        height: width
                        radius: width / 4
                        color: _fixedCell.modelData
                        border.color: MVLStyle.customizedColorBorder
                        border.width: 1
                    }

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        // A right click (a pen's long press) does nothing here.
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.LeftButton)
                                _swatches.colorChosen(_fixedCell.modelData)
                        }
                    }
                }
            }
        }

        GridView {
            id: _customGrid

            objectName: "customColorGrid"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 5 * cellWidth
            height: cellHeight
            cellWidth: 56 * _swatches._unit
            cellHeight: 32 * _swatches._unit
            interactive: false
            model: _customModel

            delegate: Item {
                id: _customCell

                required property string elementColor
                required property string imageSource
                required property int index
                readonly property bool isAddEntry: elementColor === _swatches.addMarker

                objectName: isAddEntry ? "addColor" : "customColor_" + index
                width: _customGrid.cellWidth
                height: _customGrid.cellHeight

                Rectangle {
                    anchors.centerIn: parent
                    width: 28 * _swatches._unit
                    height: width
                    radius: width / 4
                    visible: !_customCell.isAddEntry
                    color: _customCell.isAddEntry ? "transparent" : _customCell.elementColor
                    border.color: MVLStyle.customizedColorBorder
                    border.width: 1
                }

                Image {
                    anchors.centerIn: parent
                    visible: _customCell.isAddEntry
                    source: _customCell.imageSource
                    sourceSize: Qt.size(28 * _swatches._unit, 28 * _swatches._unit)
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (_customCell.isAddEntry)
                            _swatches.openAdd()
                        else if (mouse.button === Qt.RightButton)
                            _swatches.openUpdate(_customCell.index)
                        else
                            _swatches.colorChosen(_customCell.elementColor)
                    }
                    onPressAndHold: {
                        if (!_customCell.isAddEntry)
                            _swatches.openUpdate(_customCell.index)
                    }
                }
            }
        }
    }

    MVLCustomColorPop {
        id: _colorPop

        objectName: "customColorPop"
        x: _swatches.colorPopSide === "left" ? -width - 16 * _swatches._unit : 0
        y: _swatches.colorPopSide === "left" ? -_swatches.y : -height - 16 * _swatches._unit - _swatches.y
        z: 10
        onCustomColorChanged: (act, color) => _swatches.applyColorAction(act, color)
    }
}
