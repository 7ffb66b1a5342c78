import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "MVLPenMemory.js" as PenMemory

// The pen pop: pen type, width and colour. Every pen type keeps its last colour and width while
// the program runs (nothing is stored). The pop reports its choices through three signals; its
// toolbar applies them to the editor. Each toolbar owns one; a switch of presentation mode puts
// both in step with the editor.
MVLAnimatedItem {
    id: _penPop

    readonly property real _unit: MVLStyle.uiScaleFactor
    // The editor whose mode, colour and width the pop follows (its toolbar's).
    property var editor: Mirvale.editor
    readonly property int editorMode: editor && editor.mode !== undefined ? editor.mode : currentPenMode

    property int currentPenMode: MVLStyle.penMode
    property color lastPenColor: MVLStyle.defaultPenColor
    property color lastHLColor: MVLStyle.toHighlightColor(MVLStyle.defaultHLPenColor)
    property color lastBrushColor: MVLStyle.defaultBrushPenColor
    property color lastLaserColor: MVLStyle.defaultLaserPointerPenColor
    property int lastPenWidthIndex: 0
    property int lastHLWidthIndex: 5
    property int lastBrushWidthIndex: 0
    property int lastLaserWidthIndex: 0
    property color currentSelectColor: MVLStyle.defaultPenColor
    // The highlighted width button.
    property int currentWidthIndex: 0
    readonly property alias colorPanel: _panel
    readonly property bool usingCalligraphy: _isTrue(MVLContext.envDeviceChoice("using.calligraphy", false))
    readonly property bool isPresentationMode: Mirvale.isPresentationMode

    signal selectedPenColorChanged(color color)
    signal lineWidthChanged(int index)
    signal penModeChanged(int mode)

    width: 520 * _unit
    height: 312 * _unit

    function _isTrue(value) {
        return value === true || value === "true" || value === 1 || value === "1"
    }

    // ---- memory per pen type ----

    readonly property var _memoryNames: ({
        1: { color: "lastPenColor", width: "lastPenWidthIndex" },
        6: { color: "lastHLColor", width: "lastHLWidthIndex" },
        4: { color: "lastBrushColor", width: "lastBrushWidthIndex" },
        9: { color: "lastLaserColor", width: "lastLaserWidthIndex" }
    })

    function lastColorOf(editorMode) {
        const names = _memoryNames[editorMode]
        return names ? _penPop[names.color] : MVLStyle.defaultPenColor
    }

    function lastWidthIndexOf(editorMode) {
        const names = _memoryNames[editorMode]
        return names ? _penPop[names.width] : 0
    }

    function _remember(editorMode, color, widthIndex) {
        const names = _memoryNames[editorMode]
        if (!names)
            return
        if (color !== undefined)
            _penPop[names.color] = color
        if (widthIndex !== undefined)
            _penPop[names.width] = widthIndex
    }

    // ---- functions ----

    function setPenSetting(mode, color, width) {
        currentPenMode = mode
        selectedColor(color)
        selectPenWidth(width)
    }

    function resetPenSetting() {
        if (currentPenMode !== MVLStyle.penMode)
            currentPenMode = MVLStyle.penMode
        else
            penModeChanged(MVLStyle.penMode)
        selectedColor(MVLStyle.defaultPenColor)
        selectPenWidth(0)
    }

    // The colour of the current pen type: with alpha 0.3 for the highlighter, opaque otherwise.
    function selectedColor(sc) {
        const c = currentPenMode === MVLStyle.highlightMode ? MVLStyle.toHighlightColor(sc)
                                                            : MVLStyle.toNormalColor(sc)
        if (PenMemory.isRememberedMode(editorMode))
            updatePenSourceColor(PenMemory.panelModeFor(editorMode), c)
        currentSelectColor = c
        _panel.currentSelectColor = c
        selectedPenColorChanged(c)
    }

    // A pen type's colour changed (its swatch follows the remembered colour).
    function updatePenSourceColor(panelMode, color) {
        const editorMode = PenMemory.editorModeFor(panelMode)
        if (!PenMemory.isRememberedMode(editorMode))
            return
        _remember(editorMode, editorMode === MVLStyle.highlightMode ? MVLStyle.toHighlightColor(color)
                                                                     : MVLStyle.toNormalColor(color))
    }

    function selectPenWidth(index) {
        const mode = editorMode
        if (PenMemory.isRememberedMode(mode)) {
            if (index !== lastWidthIndexOf(mode))
                MVLDataCollection.fire(MVLDataCollection.B_PEN, MVLDataCollection.PEN_STROKESIZE,
                                       PenMemory.widthOf(mode, index))
            _remember(mode, undefined, index)
        }
        currentWidthIndex = index
        lineWidthChanged(index)
    }

    function _sameOpaque(a, b) {
        return Qt.colorEqual(MVLStyle.toNormalColor(a), MVLStyle.toNormalColor(b))
    }

    function _fireColor(color) {
        MVLDataCollection.color(MVLDataCollection.B_PEN, MVLDataCollection.PEN_COLOR,
                                MVLStyle.isStandardColor(MVLStyle.toNormalColor(color)), color)
    }

    // The pen type changed: the editor first, then the type's colour, width and panel.
    function _applyPenType() {
        const mode = currentPenMode
        penModeChanged(mode)
        if (PenMemory.isRememberedMode(mode)) {
            selectedColor(lastColorOf(mode))
            selectPenWidth(lastWidthIndexOf(mode))
            _panel.mode = PenMemory.panelModeFor(mode)
        }
        _panel.switchToSelectColorTab(MVLStyle.toNormalColor(currentSelectColor))
        MVLDataCollection.fire(MVLDataCollection.B_PEN, MVLDataCollection.PEN_TYPE,
                               PenMemory.analyticsName(mode))
    }

    // Presentation mode switched: take over what the editor uses now, then leave a pen type the
    // new mode does not offer.
    function followPresentationMode() {
        if (!editor)
            return
        const mode = editor.mode
        if (PenMemory.isRememberedMode(mode)) {
            const index = PenMemory.widthIndexOf(mode, editor.lineWidth)
            const color = editor.lineColor
            _remember(mode, color, index)
            setPenSetting(mode, color, index)
        }
        // (Mirvale's own: a toolbar may call this before isPresentationMode has heard of the switch.)
        if (PenMemory.needsReset(mode, Mirvale.isPresentationMode))
            resetPenSetting()
    }

    // Bindings evaluated while the pop is made give the properties their first values; that is
    // no choice of the user's and must not reach the editor or the analytics.
    property bool _ready: false

    onCurrentPenModeChanged: {
        if (_ready)
            _applyPenType()
    }
    // Off for a pop whose toolbar calls followPresentationMode() itself on every switch.
    property bool followsPresentationMode: true

    onIsPresentationModeChanged: {
        if (_ready && followsPresentationMode)
            followPresentationMode()
    }
    Component.onCompleted: _ready = true

    function _closeCustomPop() {
        _panel.closeCustomizedColorPop()
    }

    DropShadow {
        anchors.fill: _background
        source: _background
        radius: 16
        samples: 33
        color: "#33000000"
    }

    Rectangle {
        id: _background

        anchors.fill: parent
        radius: 16 * _penPop._unit
        color: "white"
    }

    // Presses on the pop never reach the canvas, and close the custom colour pop.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: _penPop._closeCustomPop()
    }

    // The pen types.
    Column {
        id: _types

        x: 12 * _penPop._unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * _penPop._unit

        Repeater {
            model: [
                { mode: MVLStyle.penMode, tip: qsTr("Normal pen"), brush: "brush_one", icon: "one_stroke", light: true },
                { mode: MVLStyle.highlightMode, tip: qsTr("Highlighter"), brush: "brush_highlight", icon: "hightlight", light: true },
                { mode: MVLStyle.dualPenMode, tip: qsTr("Dual Pen"), brush: "brush_two", icon: "two_stroke", light: false },
                { mode: MVLStyle.brushMode, tip: qsTr("Calligraphy"), brush: "brush_draw", icon: "brush", light: true },
                { mode: MVLStyle.laserPointerMode, tip: qsTr("LaserPointer"), brush: "brush_laser", icon: "pen_laser", light: false }
            ]

            delegate: Rectangle {
                id: _typeButton

                required property var modelData
                readonly property color swatchColor: MVLStyle.toNormalColor(_penPop.lastColorOf(modelData.mode))

                objectName: "penType_" + modelData.mode
                visible: PenMemory.isShown(modelData.mode, _penPop.isPresentationMode, _penPop.usingCalligraphy)
                width: _penPop.width * 0.2 - 24 * _penPop._unit
                height: (_penPop.height - 4 * 8 * _penPop._unit) / 3
                radius: 12 * _penPop._unit
                border.width: 2
                border.color: _penPop.editorMode === modelData.mode ? MVLStyle.mainVisualColor
                                                                      : MVLStyle.penPopLineBorderColor

                Image {
                    id: _brushMask

                    anchors.left: parent.left
                    anchors.leftMargin: parent.width * 0.12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width * 0.28
                    height: parent.height * 0.7
                    sourceSize: Qt.size(width, height)
                    source: "qrc:/image/pen/" + _typeButton.modelData.brush + ".svg"
                    visible: false
                }

                ColorOverlay {
                    objectName: "swatch"
                    anchors.fill: _brushMask
                    source: _brushMask
                    color: _typeButton.swatchColor
                }

                Image {
                    anchors.fill: _brushMask
                    sourceSize: Qt.size(width, height)
                    visible: _typeButton.modelData.light && MVLContext.isLightColor(_typeButton.swatchColor)
                    source: visible ? "qrc:/image/pen/" + _typeButton.modelData.brush + "_lightcolor.svg" : ""
                }

                Image {
                    anchors.right: parent.right
                    anchors.rightMargin: parent.width * 0.08
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.height * 0.7
                    height: parent.width * 0.45
                    sourceSize: Qt.size(width, height)
                    rotation: 270
                    source: "qrc:/image/pen/" + _typeButton.modelData.icon + ".svg"
                }

                MouseArea {
                    id: _typeArea

                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        _penPop.currentPenMode = _typeButton.modelData.mode
                        _penPop._closeCustomPop()
                    }
                }

                MVLToolTip {
                    visible: _typeArea.containsMouse
                    contentText: _typeButton.modelData.tip
                }
            }
        }
    }

    // The widths of the current pen type: six dots, four for the laser, none for the brush.
    Column {
        id: _widths

        readonly property var outer: _penPop.currentPenMode === MVLStyle.laserPointerMode
                                     ? MVLStyle.laserPointerWidthOuterArray : MVLStyle.penWidthOuterArray
        readonly property var inner: _penPop.currentPenMode === MVLStyle.laserPointerMode
                                     ? MVLStyle.laserPointerWidthInnerArray : MVLStyle.penWidthInnerArray
        readonly property real buttonSide: (_penPop.height - 32 * _penPop._unit) / 6

        anchors.left: _types.right
        anchors.leftMargin: 12 * _penPop._unit
        anchors.verticalCenter: parent.verticalCenter
        width: buttonSide

        Repeater {
            model: PenMemory.widthsFor(_penPop.currentPenMode).length

            delegate: Item {
                id: _widthButton

                required property int index
                readonly property bool isSelected: _penPop.currentWidthIndex === index
                readonly property real outerSide: MVLStyle.relativeSize(width, _widths.outer[index])

                objectName: "penWidth_" + index
                width: _widths.buttonSide
                height: width

                Rectangle {
                    anchors.centerIn: parent
                    width: _widthButton.outerSide
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.width: _widthButton.isSelected ? 1 : 0
                    border.color: MVLStyle.comboBoxVisualColor
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: MVLStyle.relativeSize(_widthButton.outerSide, _widths.inner[_widthButton.index])
                    height: width
                    radius: width / 2
                    color: _widthButton.isSelected ? MVLStyle.comboBoxVisualColor : MVLStyle.customizedWheelColorBorder
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        _penPop.selectPenWidth(_widthButton.index)
                        _penPop._closeCustomPop()
                    }
                }
            }
        }
    }

    Rectangle {
        id: _separator

        x: _penPop.width - _panel.width - 24 * _penPop._unit
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: _penPop.height * 0.8
        color: MVLStyle.penPopLineBorderColor
    }

    MVLColorPanel {
        id: _panel

        objectName: "penColorPanel"
        anchors.right: parent.right
        anchors.rightMargin: 12 * _penPop._unit
        anchors.verticalCenter: parent.verticalCenter
        width: _penPop.width * 0.61832
        height: _penPop.height * 0.929
        containerHeight: _penPop.height
        model: _penPop.currentPenMode === MVLStyle.laserPointerMode ? MVLStyle.standardLaserPointerColorModel
                                                                     : MVLStyle.standardColorModel
        onSelectedColorChanged: (color, isCloseNeeded) => {
            if (!_penPop._sameOpaque(color, _penPop.currentSelectColor))
                _penPop._fireColor(color)
            _penPop.selectedColor(color)
        }
        onAboutToSetPenSourceColor: (panelMode, color) => _penPop.updatePenSourceColor(panelMode, color)
        onAboutToSetDefaultColor: (panelMode) => {
            const editorMode = PenMemory.editorModeFor(panelMode)
            const color = PenMemory.defaultColorOf(editorMode)
            if (editorMode === _penPop.currentPenMode) {
                if (!_penPop._sameOpaque(color, _penPop.currentSelectColor))
                    _penPop._fireColor(color)
                _penPop.selectedColor(color)
            } else {
                _penPop.updatePenSourceColor(panelMode, color)
            }
        }
    }
}
