import QtQuick
import QtQuick.Window
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import "qrc:/qml/Mirvale/MVLFloatingRules.js" as Rules

// The floating tool's parts offscreen: the palette worked with the pointer, the colour pop-up's
// custom colours through the real custom colour editor and the settings, and the workspace's
// sectors with its overlay canvas. Offscreen there is no window manager: the workspace refuses to
// open, which sends the main window to the task bar instead.
Item {
    id: _root

    width: 1920
    height: 1080

    MirvaleModule {
        id: _registry
    }

    Component {
        id: _toolComponent

        MVLFloatingTool {
            screenGeometry: Qt.rect(0, 0, 1920, 1080)
            visible: true
        }
    }

    Component {
        id: _colorPopComponent

        Item {
            property alias pop: _pop

            width: 1920
            height: 1080

            MVLFloatingColorPop {
                id: _pop
            }
        }
    }

    Component {
        id: _workspaceComponent

        MVLFloatingWorkspace {
            editor: null
            widgets: null
            module: _registry
            screenGeometry: Qt.rect(0, 0, 1920, 1080)
        }
    }

    // The workspace where the program keeps it: inside the main window, which is hidden while
    // floating.
    Component {
        id: _hiddenMainWindowComponent

        Window {
            property alias workspace: _held

            width: 640
            height: 480
            visible: false

            MVLFloatingWorkspace {
                id: _held

                editor: null
                widgets: null
                module: _registry
                screenGeometry: Qt.rect(0, 0, 1920, 1080)
            }
        }
    }

    SignalSpy {
        id: _selected
        signalName: "sectorSelected"
    }

    SignalSpy {
        id: _closing
        signalName: "aboutToClose"
    }

    // A point of the palette's disc, `degrees` clockwise from the top, halfway along the ring.
    function sectorPoint(tool, degrees) {
        const r = (tool.outerRadius + tool.innerRadius) / 2
        const a = degrees * Math.PI / 180
        return Qt.point(tool.outerRadius + r * Math.sin(a), tool.outerRadius - r * Math.cos(a))
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = findNamed(children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "FloatingTool"
        when: windowShown

        property var tool: null
        property var area: null

        function init() {
            tool = createTemporaryObject(_toolComponent, _root)
            verify(tool)
            tryVerify(() => tool.buttonList.length === 8)
            area = tool.pointerArea
            _selected.clear()
            _selected.target = tool
            _closing.clear()
            _closing.target = tool
        }

        function test_firstPlace() {
            fuzzyCompare(tool.x + tool.width, 1920 * 0.97917, 1)
            fuzzyCompare(tool.y, 1080 * 0.03704, 1)
            compare(tool.currentSelectIndex, Rules.Select)
        }

        function test_tapSelectsTheSectorUnderThePointer_data() {
            return [
                { tag: "pen", degrees: 315, index: Rules.Pen },
                { tag: "eraser", degrees: 90, index: Rules.Eraser },
                { tag: "record", degrees: 180, index: Rules.Record }
            ]
        }

        function test_tapSelectsTheSectorUnderThePointer(data) {
            const p = sectorPoint(tool, data.degrees)
            mouseClick(area, p.x, p.y)
            compare(_selected.count, 1)
            compare(_selected.signalArguments[0][0], data.index)
            compare(tool.currentSelectIndex, data.index)
            compare(tool.lastSelectIndex, Rules.Select)
            compare(tool.toOpenPopup, false)
            mouseClick(area, p.x, p.y)
            compare(tool.toOpenPopup, true, "a second tap on the same sector asks for its pop-up")
        }

        function test_centreLeaves() {
            mouseClick(area, tool.outerRadius, tool.outerRadius)
            compare(_closing.count, 1)
            compare(_selected.count, 0)
        }

        function test_outsideTheDiscIsNotTaken() {
            mouseClick(area, 2, 2)
            compare(_selected.count, 0)
            compare(_closing.count, 0)
        }

        // Moving along one axis only is still a tap where the pointer is released; moving along
        // both is a drag that moves the palette and selects nothing.
        function test_dragOrTap() {
            // From the select sector towards the centre, staying on the ring.
            const start = sectorPoint(tool, 270)
            const step = 0.08 * tool.outerRadius
            const x0 = tool.x
            mousePress(area, start.x, start.y)
            mouseMove(area, start.x + step, start.y)
            mouseMove(area, start.x + 2 * step, start.y)
            mouseRelease(area, start.x + 2 * step, start.y)
            compare(_selected.count, 1, "horizontal only: a tap")
            compare(_selected.signalArguments[0][0], Rules.Select)
            verify(tool.x > x0, "the palette followed the pointer")

            _selected.clear()
            const y0 = tool.y
            const p = sectorPoint(tool, 180)
            mousePress(area, p.x, p.y)
            mouseMove(area, p.x - 30, p.y + 30)
            mouseMove(area, p.x - 60, p.y + 60)
            mouseRelease(area, p.x - 60, p.y + 60)
            compare(_selected.count, 0, "both axes: a drag")
            verify(tool.y > y0, "the palette followed the pointer")
        }

        function test_dragKeepsThePaletteOnTheScreen() {
            const p = sectorPoint(tool, 90)
            mousePress(area, p.x, p.y)
            for (let i = 1; i <= 5; ++i)
                mouseMove(area, p.x + 200 * i, p.y - 200 * i)
            mouseRelease(area, p.x + 1000, p.y - 1000)
            compare(tool.x, 1920 - tool.width)
            compare(tool.y, 0)
        }
    }

    TestCase {
        name: "FloatingColorPop"
        when: windowShown

        property var holder: null
        property var pop: null

        function init() {
            MVLContext.setSetting("customColorListFT", [])
            holder = createTemporaryObject(_colorPopComponent, _root)
            pop = holder.pop
        }

        function test_defaults() {
            compare(pop.lastPenColor, ["#fd2e3a", "#ffed00"])
            compare(pop.lastPenWidthIndex, [1, 4])
            pop.mode = MVLFloatingColorPop.Mode.HIGHLIGHTER
            compare(pop.currentWidth, 28)
            pop.mode = MVLFloatingColorPop.Mode.PEN
            compare(pop.currentWidth, 6)
        }

        function test_storedListIsReadOnOpen() {
            MVLContext.setSetting("customColorListFT", ["#123456", "addColor"])
            pop.open()
            compare(pop.customColorList, ["#123456", "addColor"])
            verify(findNamed(pop, "floatingCustom0"))
        }

        // Add, change and delete go through the real editor and end in the setting.
        function test_customColoursThroughTheEditor() {
            pop.open()
            mouseClick(findNamed(pop, "floatingCustomAdd"))
            const editor = pop.customColorEditor
            verify(editor.visible)
            compare(editor.act, "Add")
            compare(editor.currentSelectColor, "#8241ff")
            editor.currentSelectColor = "#00ff00"
            editor.save()
            compare(pop.customColorList, ["#00ff00", "addColor"])
            compare(pop.currentColor, "#00ff00")
            compare(pop.customColorSelectIndex[MVLFloatingColorPop.Mode.PEN], 0)
            compare(MVLContext.setting("customColorListFT", []), ["#00ff00", "addColor"])
            verify(!editor.visible)

            // The highlighter takes the same colour; changing it from the pen carries it along.
            pop.mode = MVLFloatingColorPop.Mode.HIGHLIGHTER
            waitForItemPolished(findNamed(pop, "floatingCustom0").parent)
            mouseClick(findNamed(pop, "floatingCustom0"))
            compare(pop.currentColor, "#00ff00")
            pop.mode = MVLFloatingColorPop.Mode.PEN
            mouseClick(findNamed(pop, "floatingCustom0"), 5, 5, Qt.RightButton)
            verify(editor.visible)
            compare(editor.act, "Update")
            editor.currentSelectColor = "#0000ff"
            editor.save()
            compare(pop.customColorList, ["#0000ff", "addColor"])
            compare(pop.lastPenColor, ["#0000ff", "#0000ff"])

            waitForItemPolished(findNamed(pop, "floatingCustom0").parent)
            mouseClick(findNamed(pop, "floatingCustom0"), 5, 5, Qt.RightButton)
            editor.deleteColor()
            compare(pop.customColorList, ["addColor"])
            compare(pop.lastPenColor, ["#fd2e3a", "#fd2e3a"])
            compare(pop.customColorSelectIndex, [-1, -1])
            compare(MVLContext.setting("customColorListFT", []), ["addColor"])
        }

        function test_widthsAndPresets() {
            pop.open()
            mouseClick(findNamed(pop, "floatingWidth2"))
            compare(pop.currentWidth, 20)
            mouseClick(findNamed(pop, "floatingPreset_#4a6ee4"))
            compare(pop.currentColor, "#4a6ee4")
            pop.mode = MVLFloatingColorPop.Mode.HIGHLIGHTER
            compare(pop.currentColor, "#ffed00", "each mode keeps its own colour")
            compare(pop.currentWidth, 28)
        }
    }

    TestCase {
        name: "FloatingWorkspace"
        when: windowShown

        property var workspace: null
        property var tool: null

        function init() {
            workspace = createTemporaryObject(_workspaceComponent, _root)
            verify(workspace)
            tool = workspace.tool
            tryVerify(() => tool.buttonList.length === 8)
        }

        function cleanup() {
            if (workspace)
                workspace.close()
        }

        // Without a window manager and a compositor nothing is shown and the caller hears so.
        function test_refusesWithoutADesktopForIt() {
            compare(workspace.open(), false)
            verify(!tool.visible)
            verify(!workspace.drawingOverlay.visible)
        }

        // The sectors' effects, with the windows up as open() would have them.
        function test_penTapsAndOverlay() {
            workspace.isOpen = true
            tool.resetToSelectMode()
            verify(tool.visible)
            verify(!workspace.drawingOverlay.visible)

            tool.tapSector(Rules.Pen)
            verify(workspace.drawingOverlay.visible, "drawing shows the overlay")
            verify(!workspace.colorPop.visible, "a first tap opens no pop-up")
            compare(workspace.canvas.mode, MVLCanvasView.ModePolyline)
            compare(workspace.canvas.lineWidth, 6)
            compare(workspace.canvas.lineCap, MVLShapeModel.LineCapRound)
            verify(Qt.colorEqual(workspace.canvas.lineColor, "#fd2e3a"))

            tool.tapSector(Rules.Pen)
            verify(workspace.colorPop.visible, "the second tap opens the colour pop-up")
            tool.tapSector(Rules.Pen)
            verify(!workspace.colorPop.visible, "a third tap closes it")

            tool.tapSector(Rules.Highlighter)
            compare(workspace.colorPop.mode, MVLFloatingColorPop.Mode.HIGHLIGHTER)
            compare(workspace.canvas.lineWidth, 28)
            compare(workspace.canvas.lineCap, MVLShapeModel.LineCapSquare)
            fuzzyCompare(workspace.canvas.lineColor.a, 0.3, 0.01)

            tool.tapSector(Rules.LaserPointer)
            compare(workspace.canvas.mode, MVLCanvasView.ModeLaserPointer)
            verify(workspace.drawingOverlay.visible)

            tool.tapSector(Rules.Select)
            verify(!workspace.drawingOverlay.visible, "select gives the desktop back")
        }

        // Every window of floating mode is a window of its own: none hangs on the hidden main
        // window, which would keep it from showing.
        function test_windowsShowBesideAHiddenMainWindow() {
            const main = createTemporaryObject(_hiddenMainWindowComponent, _root)
            verify(main)
            const held = main.workspace
            tryVerify(() => held.tool.buttonList.length === 8)
            for (const window of [held.tool, held.drawingOverlay, held.liveOverlay, held.countdownWindow,
                                  held.messageWindow, held.recorderPanel])
                compare(window.transientParent, null, window.objectName + " has no transient parent")
            held.isOpen = true
            held.tool.resetToSelectMode()
            verify(held.tool.visible, "the palette shows")
            held.tool.tapSector(Rules.Pen)
            verify(held.drawingOverlay.visible, "the drawing overlay shows")
            held.close()
            verify(!held.tool.visible && !held.drawingOverlay.visible)
        }

        // Without a recorder nothing on the palette leads to recording.
        function test_noRecorderNoRecordingSectors() {
            workspace.isOpen = true
            tool.tapSector(Rules.Pen)
            for (const index of [Rules.Record, Rules.LiveStream]) {
                verify(!tool.buttonList[index].visible)
                tool.tapSector(index)
                compare(tool.currentSelectIndex, Rules.Pen)
            }
            verify(tool.buttonList[Rules.Capture].visible)
        }
    }
}
