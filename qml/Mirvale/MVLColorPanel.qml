import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLCustomColors.js" as CustomColors

// The colour chooser of the pen pop and the side toolbars' colour pops: a tab of preset colours
// and a tab of the user's own colours, which every panel shares through the setting
// "customColorList". Each use of the panel (its mode) remembers which custom colour it has
// selected, so that editing or deleting that colour carries through to the pens using it.
Item {
    id: _panel

    // ---- modes: the uses of the panel (not the editor's mode numbers) ----
    readonly property int penMode: 0
    readonly property int highLightMode: 1
    readonly property int dualPenMode: 2
    readonly property int brushMode: 3
    readonly property int textColorMode: 4
    readonly property int textBGMode: 5
    readonly property int shapeFrameMode: 6
    readonly property int shapeFillMode: 7
    readonly property int memoBgColor: 8
    readonly property int laserPointerMode: 9
    readonly property var modes: ({
        penMode: 0, highLightMode: 1, dualPenMode: 2, brushMode: 3, textColorMode: 4,
        textBGMode: 5, shapeFrameMode: 6, shapeFillMode: 7, memoBgColor: 8, laserPointerMode: 9
    })

    // The current use.
    property int mode: penMode
    // The preset list of the standard tab; the standard colours when unset.
    property var model: null
    // The colour of the current use.
    property color currentSelectColor: MVLStyle.defaultPenColor
    // Per mode, the index of its custom colour, -1 for none.
    property var customizedSelectIndex: CustomColors.noIndexes()
    // The custom entry shown as selected, -1 for none.
    property int currentCustomizedSelectIndex: -1
    readonly property alias customColorModel: _customModel
    // The custom colours as stored ("#rrggbb" texts, oldest first).
    property var customColorList: []
    // Height of the container the panel sits in; places the custom colour pop.
    property real containerHeight: height
    // 0: the standard tab, 1: the custom tab.
    property int currentTab: 0
    // Made in idle time after the panel, or at once when first opened; null until then.
    readonly property Item customColorPop: _popLazy.item
    readonly property var presetModel: model ? model : MVLStyle.standardColorModel
    readonly property string addMarker: "AddNew"
    readonly property string addImage: "qrc:/image/button/add_color_normal.svg"
    readonly property real _unit: MVLStyle.uiScaleFactor

    signal selectedColorChanged(color color, bool isCloseNeeded)
    signal aboutToSetDefaultColor(int mode)
    signal aboutToSetPenSourceColor(int mode, color color)

    function isPenMode(m) {
        return CustomColors.isPenMode(m === undefined ? mode : m)
    }

    // ---- the custom list ----

    function _readStored() {
        return CustomColors.fromStored(MVLContext.setting("customColorList", []),
                                       c => MVLContext.asColor(c), c => MVLContext.colorHex(c))
    }

    function _showList(list) {
        customColorList = list
        _customModel.clear()
        for (const c of list)
            _customModel.append({ elementColor: c, elementImage: "" })
        if (CustomColors.withAddCell(list))
            _customModel.append({ elementColor: addMarker, elementImage: addImage })
    }

    function resetCustomColorListFromSettings() {
        _showList(_readStored())
        if (currentCustomizedSelectIndex >= customColorList.length)
            currentCustomizedSelectIndex = -1
    }

    function _hex(c) {
        return MVLContext.colorHex(MVLStyle.toNormalColor(c))
    }

    function _presetContains(c) {
        const m = presetModel
        const wanted = MVLContext.asColor(c)
        for (let i = 0; m && i < m.count; ++i) {
            if (Qt.colorEqual(m.get(i).elementColor, wanted))
                return true
        }
        return false
    }

    function isModelColor(c) {
        const found = _presetContains(c)
        _showTabFor(found)
        return found
    }

    function isStandardColor(c) {
        const found = MVLStyle.isStandardColor(c)
        _showTabFor(found)
        return found
    }

    function _showTabFor(isPreset) {
        if (isPreset) {
            setModeCustomizedColorIndex(mode, -1)
            currentTab = 0
        } else {
            currentTab = 1
        }
    }

    function setModeCustomizedColorIndex(m, index) {
        const indexes = customizedSelectIndex.slice()
        indexes[m] = index
        customizedSelectIndex = indexes
        currentCustomizedSelectIndex = index
    }

    function getModeCustomizedColorIndex(m) {
        const index = customizedSelectIndex[m]
        currentCustomizedSelectIndex = index
        return index
    }

    function setCustomColorIndex(c) {
        const index = CustomColors.indexOfColor(customColorList, _hex(c))
        setModeCustomizedColorIndex(mode, index)
        if (index < 0)
            currentTab = 0
    }

    function closeCustomizedColorPop() {
        if (customColorPop)
            customColorPop.closeCustomColorPop()
        _addPending = false
    }

    // Shows the tab and the entry of a colour.
    function switchToSelectColorTab(c) {
        if (_presetContains(c)) {
            setModeCustomizedColorIndex(mode, -1)
            currentTab = 0
            return
        }
        if (!isPenMode()) {
            setCustomColorIndex(c)
            if (currentCustomizedSelectIndex >= 0)
                currentTab = 1
            return
        }
        const index = customizedSelectIndex[mode]
        if (index >= 0 && index < customColorList.length) {
            currentCustomizedSelectIndex = index
            currentTab = 1
            const own = customColorList[index]
            if (!Qt.colorEqual(own, MVLStyle.toNormalColor(c))) {
                currentSelectColor = own
                selectedColorChanged(own, false)
                closeCustomizedColorPop()
            }
            return
        }
        selectLastCustomizedColor()
    }

    function _emit(events) {
        for (const e of events) {
            if (e.name === "selectedColorChanged")
                selectedColorChanged(e.color, e.close)
            else if (e.name === "aboutToSetPenSourceColor")
                aboutToSetPenSourceColor(e.mode, e.color)
            else if (e.name === "aboutToSetDefaultColor")
                aboutToSetDefaultColor(e.mode)
        }
    }

    function selectLastCustomizedColor() {
        const result = CustomColors.selectLast(customColorList, customizedSelectIndex, mode)
        customizedSelectIndex = result.indexes
        currentCustomizedSelectIndex = result.shown
        if (result.shown >= 0) {
            currentSelectColor = customColorList[result.shown]
            currentTab = 1
        } else {
            currentTab = 0
        }
        closeCustomizedColorPop()
        _emit(result.events)
    }

    // An edit from the custom colour pop. The stored list is read again first, so that a colour
    // another panel added meanwhile is kept.
    function updateCustomColorModel(act, c) {
        const shown = customColorList
        const fresh = _readStored()
        const hex = _hex(c)
        let result = null
        if (act === "Add") {
            result = CustomColors.add(fresh, customizedSelectIndex, mode, hex)
            if (result.changed)
                result.shown = result.list.length - 1
        } else if (act === "Delete") {
            result = CustomColors.remove(fresh, customizedSelectIndex, mode,
                                         CustomColors.relocate(fresh, shown, currentCustomizedSelectIndex))
        } else if (act === "Update") {
            result = CustomColors.update(fresh, customizedSelectIndex, mode,
                                         CustomColors.relocate(fresh, shown, currentCustomizedSelectIndex), hex)
        } else {
            return
        }
        _showList(result.list)
        if (result.changed) {
            customizedSelectIndex = result.indexes
            currentCustomizedSelectIndex = result.shown
            if (act === "Delete")
                currentTab = result.standardTab ? 0 : 1
            else
                currentTab = 1
            if (act !== "Delete" || (isPenMode() && result.shown >= 0))
                currentSelectColor = act === "Delete" ? result.list[result.shown] : hex
            MVLContext.setSetting("customColorList", result.list)
        }
        closeCustomizedColorPop()
        if (result.changed)
            _emit(result.events)
    }

    // ---- cell actions ----

    function _chooseCell(index, isCustom) {
        const c = isCustom ? _customModel.get(index).elementColor : presetModel.get(index).elementColor
        setModeCustomizedColorIndex(mode, isCustom ? index : -1)
        currentSelectColor = c
        closeCustomizedColorPop()
        selectedColorChanged(c, true)
    }

    function _holdCell(index, isCustom) {
        if (!isCustom) {
            const c = presetModel.get(index).elementColor
            setModeCustomizedColorIndex(mode, -1)
            currentSelectColor = c
            selectedColorChanged(c, true)
            return
        }
        const c = _customModel.get(index).elementColor
        setModeCustomizedColorIndex(mode, index)
        currentSelectColor = c
        selectedColorChanged(c, false)
        _openPop("Update", c)
    }

    function _openAdd() {
        _addPending = true
        _openPop("Add", MVLStyle.customizedDefaultColor)
    }

    function _openPop(act, c) {
        _popLazy.get().action(act, c)
        _placePop()
    }

    // Beside the panel, its bottom a little below the panel's; never above the screen's top.
    function _placePop() {
        const pop = _popLazy.get()
        pop.x = width + 16 * _unit
        let y = containerHeight + 24 * _unit - pop.height
        const top = mapToItem(null, 0, y).y
        if (top < 0)
            y -= top
        pop.y = y
    }

    property bool _addPending: false

    onVisibleChanged: {
        if (visible)
            resetCustomColorListFromSettings()
        else
            closeCustomizedColorPop()
    }
    onModeChanged: {
        if (mode === laserPointerMode)
            currentTab = 0
        currentCustomizedSelectIndex = customizedSelectIndex[mode]
    }
    Component.onCompleted: {
        resetCustomColorListFromSettings()
        _popLazy.prepare()
    }

    ListModel {
        id: _customModel
    }

    // Presses on the panel go no further, and close the custom colour pop.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: _panel.closeCustomizedColorPop()
    }

    Item {
        id: _tabs

        width: parent.width
        height: 48 * _panel._unit

        Row {
            id: _tabRow

            anchors.fill: parent

            Repeater {
                model: [
                    { title: qsTr("Standard color"), icon: "qrc:/image/pen/basiccolor.svg", name: "standardTab" },
                    { title: qsTr("Custom Color"), icon: "qrc:/image/pen/custom_normal.svg", name: "customTab" }
                ]

                delegate: Item {
                    id: _tab

                    required property var modelData
                    required property int index

                    objectName: modelData.name
                    visible: index === 0 || _panel.mode !== _panel.laserPointerMode
                    width: _tabs.width / 2
                    height: _tabs.height

                    Row {
                        anchors.centerIn: parent
                        spacing: 6 * _panel._unit

                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            source: _tab.modelData.icon
                            sourceSize: Qt.size(24 * _panel._unit, 24 * _panel._unit)
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: _tab.modelData.title
                            font.pixelSize: 16 * _panel._unit
                            color: _panel.currentTab === _tab.index ? MVLStyle.mainVisualColor
                                                                     : MVLStyle.dialogTextColor
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            _panel.closeCustomizedColorPop()
                            _panel.currentTab = _tab.index
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "tabUnderline"
            width: _tabs.width / 2 * 0.6
            height: 2
            y: _tabs.height - height
            x: _panel.currentTab * _tabs.width / 2 + (_tabs.width / 2 - width) / 2
            color: MVLStyle.mainVisualColor

            Behavior on x {
                NumberAnimation {
                    duration: 200
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            anchors.bottom: parent.bottom
            color: MVLStyle.penPopLineBorderColor
        }
    }

    GridView {
        id: _grid

        objectName: "colorGrid"
        anchors.top: _tabs.bottom
        anchors.topMargin: 8 * _panel._unit
        width: parent.width
        height: cellHeight * 4
        cellWidth: width / 6
        cellHeight: Math.min(cellWidth, (_panel.height - _tabs.height - 8 * _panel._unit) / 4)
        interactive: false
        clip: true
        model: _panel.currentTab === 0 ? _panel.presetModel : _customModel
        currentIndex: _panel.currentTab === 1 ? _panel.currentCustomizedSelectIndex : -1

        delegate: Item {
            id: _cell

            required property string elementColor
            required property string elementImage
            required property int index
            readonly property bool isCustom: _panel.currentTab === 1
            readonly property bool isAdd: isCustom && elementColor === _panel.addMarker
            readonly property color cellColor: isAdd ? "transparent" : elementColor
            readonly property bool isPale: !isAdd && (Qt.colorEqual(cellColor, "#ffffff") || cellColor.a === 0)
            readonly property bool isLight: !isAdd && MVLContext.isLightColor(cellColor)
            readonly property bool isSelected: {
                if (isAdd)
                    return false
                if (isCustom)
                    return index === _panel.currentCustomizedSelectIndex
                if (_panel.customizedSelectIndex[_panel.mode] >= 0)
                    return false
                const current = _panel.currentSelectColor.a > 0 ? MVLStyle.toNormalColor(_panel.currentSelectColor)
                                                                 : _panel.currentSelectColor
                return Qt.colorEqual(cellColor, current)
            }
            readonly property real circle: Math.min(width, height) * 0.8
            property bool hovered: false

            objectName: isAdd ? "addColor" : (isCustom ? "customColor_" : "presetColor_") + index
            width: _grid.cellWidth
            height: _grid.cellHeight

            // The selection ring.
            Rectangle {
                anchors.centerIn: parent
                width: _cell.circle
                height: width
                radius: width / 2
                color: "transparent"
                visible: _cell.isSelected
                border.width: Math.max(1, width * 0.05882)
                border.color: _cell.isCustom ? (_cell.isLight ? MVLStyle.whitePenColorBorder : _cell.cellColor)
                                             : (_cell.isPale ? MVLStyle.whitePenColorBorder : _cell.cellColor)
            }

            Rectangle {
                objectName: "disc"
                anchors.centerIn: parent
                width: _cell.circle * 0.765
                height: width
                radius: width / 2
                visible: !_cell.isAdd && _cell.elementImage === ""
                color: _cell.cellColor
                border.width: Math.max(1, _cell.circle * 0.04615)
                border.color: {
                    if (!_cell.isCustom)
                        return _cell.isPale ? MVLStyle.whitePenColorBorder : _cell.cellColor
                    if (_cell.isSelected && !_cell.isLight)
                        return _cell.cellColor
                    return MVLStyle.customizedColorBorder
                }
            }

            Image {
                anchors.centerIn: parent
                visible: _cell.isAdd || _cell.elementImage !== ""
                width: _cell.circle * 0.765
                height: width
                sourceSize: Qt.size(width, height)
                source: {
                    if (!_cell.isAdd)
                        return _cell.elementImage
                    if (_cellArea.pressed)
                        return "qrc:/image/button/add_color_press.svg"
                    if (_panel._addPending && _panel.customColorPop.visible)
                        return "qrc:/image/button/add_color_select.svg"
                    if (_cell.hovered)
                        return "qrc:/image/button/add_color_hover.svg"
                    return "qrc:/image/button/add_color_normal.svg"
                }
            }

            MouseArea {
                id: _cellArea

                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onEntered: _cell.hovered = true
                onExited: _cell.hovered = false
                onClicked: (mouse) => {
                    if (_cell.isAdd)
                        _panel._openAdd()
                    else if (mouse.button === Qt.RightButton)
                        _panel._holdCell(_cell.index, _cell.isCustom)
                    else
                        _panel._chooseCell(_cell.index, _cell.isCustom)
                }
                onPressAndHold: {
                    if (_cell.isAdd)
                        _panel._openAdd()
                    else
                        _panel._holdCell(_cell.index, _cell.isCustom)
                }
            }

            MVLToolTip {
                visible: _cell.isAdd && _cell.hovered
                contentText: qsTr("Add custom colors")
            }
        }
    }

    MVLLazyItem {
        id: _popLazy

        parentItem: _panel
        source: Qt.resolvedUrl("MVLCustomColorPop.qml")
        properties: ({ objectName: "customColorPop", z: 10 })
    }

    Connections {
        target: _popLazy.item
        function onCustomColorChanged(act, color) { _panel.updateCustomColorModel(act, color) }
    }
}
