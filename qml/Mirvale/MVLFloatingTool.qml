import QtQuick
import QtQuick.Window
import Mirvale
import "MVLFloatingRules.js" as Rules

// The floating tool: a round palette of eight sectors over the desktop (highlighter, laser
// pointer, eraser, live stream, record, capture, select, pen, clockwise from the top) around a
// centre button that leaves floating mode. A tap selects a sector, a second tap on the same
// sector asks for its pop-up, and a drag moves the palette, kept on the screen. The workspace
// acts on the selection through sectorSelected.
Window {
    id: _tool

    property rect screenGeometry: MVLStyle.screenGeometry
    property color penColor: "#fd2e3a"
    property int currentSelectIndex: Rules.Select
    property int lastSelectIndex: Rules.Select
    property bool toOpenPopup: false
    // The dark disc over the palette while the countdown or a recorder message is up.
    property bool showMask: false
    // Without a recorder the live and record sectors are hidden and take no taps.
    property bool recorderAvailable: true
    property bool liveEnabled: true
    property bool recordEnabled: true
    property bool liveRunning: false
    property bool recordRunning: false
    // The sectors, by index (empty until they are made).
    readonly property var buttonList: {
        const buttons = []
        for (let i = 0; i < _sectors.count; ++i)
            buttons.push(_sectors.itemAt(i))
        return buttons
    }
    readonly property bool isDrawing: currentSelectIndex === Rules.Highlighter || currentSelectIndex === Rules.Pen
    readonly property bool isUsingPointer: currentSelectIndex === Rules.LaserPointer
    readonly property bool isErasing: currentSelectIndex === Rules.Eraser
    readonly property bool isCapturing: currentSelectIndex === Rules.Capture
    readonly property bool isLiveStreaming: currentSelectIndex === Rules.LiveStream
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real discSize: 252 * unit + 2 * unit
    readonly property real outerRadius: discSize / 2
    readonly property real innerRadius: 0.413 * discSize / 2
    readonly property alias pointerArea: _area

    signal aboutToClose()
    signal aboutToScreenShot()
    signal aboutToRecord()
    signal aboutToLive()
    // A sector was selected by a tap (or as if tapped).
    signal sectorSelected(int index)
    // Escape on the mask.
    signal maskEscaped()

    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
    transientParent: null
    // Qt makes a window declared inside an item transient for that item's window, and does not
    // show it while that window is hidden, as the main window is in floating mode.
    onTransientParentChanged: if (transientParent) transientParent = null
    color: "transparent"
    title: "Mirvale floating tool"
    width: discSize + 2 * unit
    height: width
    x: Rules.firstToolPosition(screenGeometry, width).x
    y: Rules.firstToolPosition(screenGeometry, width).y

    function hide() {
        visible = false
    }

    function show() {
        visible = true
    }

    function resetToSelectMode() {
        tapSector(Rules.Select)
    }

    function resetToLastSelectMode() {
        tapSector(lastSelectIndex)
    }

    // A tap on sector `index`, as the pointer gives it.
    function tapSector(index) {
        if (!isSectorShown(index))
            return
        const next = Rules.select(currentSelectIndex, lastSelectIndex, index)
        lastSelectIndex = next.last
        toOpenPopup = next.toOpenPopup
        currentSelectIndex = next.current
        buttonList[index].aboutToSelect()
    }

    function isSectorShown(index) {
        return recorderAvailable || (index !== Rules.LiveStream && index !== Rules.Record)
    }

    // The icon of a sector in its state.
    function iconOf(name, state) {
        return "qrc:/image/button/floating/" + name + "_" + (state === "select" ? "select" : "normal") + ".svg"
    }

    Item {
        id: _disc

        x: _tool.unit
        y: _tool.unit
        width: _tool.discSize
        height: _tool.discSize

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#e6ffffff"
            border.width: _tool.unit
            border.color: "#d9d9d9"
        }

        Repeater {
            id: _sectors

            model: [
                { name: "highlighter" }, { name: "laser" }, { name: "eraser" }, { name: "live" },
                { name: "record" }, { name: "capture" }, { name: "select" }, { name: "pen" }
            ]

            MVLFloatingMenuButton {
                required property var modelData
                required property int index
                readonly property string iconState: {
                    if (index === Rules.LiveStream)
                        return !_tool.liveEnabled ? "disable" : (_tool.liveRunning ? "select" : "normal")
                    if (index === Rules.Record)
                        return !_tool.recordEnabled ? "disable" : (_tool.recordRunning ? "select" : "normal")
                    return _tool.currentSelectIndex === index ? "select" : "normal"
                }

                objectName: "floatingSector_" + modelData.name
                visible: _tool.isSectorShown(index)
                counts: Rules.sectorCount
                outerRadius: _tool.outerRadius
                innerRadius: _tool.innerRadius
                showMask: _tool.currentSelectIndex === index
                showArc: showMask && (index === Rules.Pen || index === Rules.Highlighter)
                selectedColor: _tool.penColor
                source: _tool.iconOf(modelData.name, iconState)
                onAboutToSelect: _tool.sectorSelected(index)
            }
        }

        Rectangle {
            objectName: "floatingClose"
            anchors.centerIn: parent
            width: 2 * _tool.innerRadius
            height: width
            radius: width / 2
            color: "white"
            border.width: _tool.unit
            border.color: "#d9d9d9"

            Image {
                anchors.centerIn: parent
                width: 40 * _tool.unit
                height: width
                sourceSize: Qt.size(width, height)
                source: "qrc:/image/button/floating/close_normal.svg"
            }
        }

        // One area for the whole disc: a press outside the circle is not taken; a release after
        // moving along both axes ends a drag, anything else is a tap.
        MouseArea {
            id: _area

            property point _pressedAt
            property point _lastGlobal
            property real _totalX: 0
            property real _totalY: 0

            anchors.fill: parent
            onPressed: (mouse) => {
                const hit = Rules.hitAt(mouse.x, mouse.y, _tool.outerRadius, _tool.innerRadius)
                if (hit.kind === "outside") {
                    mouse.accepted = false
                    return
                }
                _totalX = 0
                _totalY = 0
                _lastGlobal = mapToGlobal(mouse.x, mouse.y)
            }
            onPositionChanged: (mouse) => {
                const now = mapToGlobal(mouse.x, mouse.y)
                const dx = now.x - _lastGlobal.x
                const dy = now.y - _lastGlobal.y
                _lastGlobal = now
                _totalX += Math.abs(dx)
                _totalY += Math.abs(dy)
                const moved = Rules.movedWindow(_tool.x, _tool.y, _tool.width, _tool.height, dx, dy, _tool.screenGeometry)
                _tool.x = moved.x
                _tool.y = moved.y
            }
            onReleased: (mouse) => {
                if (Rules.isDrag(_totalX, _totalY))
                    return
                const hit = Rules.hitAt(mouse.x, mouse.y, _tool.outerRadius, _tool.innerRadius)
                if (hit.kind === "close")
                    _tool.aboutToClose()
                else if (hit.kind === "sector")
                    _tool.tapSector(hit.index)
            }
        }

        Rectangle {
            objectName: "floatingMask"
            anchors.fill: parent
            radius: width / 2
            color: "#66000000"
            visible: _tool.showMask
            focus: visible
            Keys.onEscapePressed: _tool.maskEscaped()

            // The palette is blocked while the mask is up.
            MouseArea {
                anchors.fill: parent
            }
        }
    }
}
