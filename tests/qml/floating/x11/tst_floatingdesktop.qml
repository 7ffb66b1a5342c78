import QtQuick
import QtQuick.Window
import QtTest
import Mirvale
import Mirvale.InteractiveTools
import Mirvale.Views
import "qrc:/qml/Mirvale/MVLFloatingRules.js" as Rules

// Floating mode on a desktop with a window manager and a compositor: the program's main window
// (main.qml) steps aside for the floating tool, which stays above another program's window,
// draws over it, hands the pointer back to it, takes typed colour values, and records the screen
// from the palette.
Item {
    id: _root

    width: 64
    height: 64

    MirvaleModule {
        id: _registry
    }

    // Another program's window, under the palette's first place.
    Window {
        id: _other

        property int clicks: 0

        x: 500
        y: 0
        width: 780
        height: 560
        color: "#2040e0"
        title: "Another program"
        flags: Qt.FramelessWindowHint

        MouseArea {
            anchors.fill: parent
            onClicked: _other.clicks += 1
        }
    }

    // The editor as the floating workspace uses it, with the real widgets view and its recorder.
    Item {
        id: _editor

        property int mode: MVLStyle.penMode
        readonly property alias widgetView: _widgets

        function finishEditing() {
        }

        function insertImage(url) {
        }

        width: 1280
        height: 720

        MVLWidgetsView {
            id: _widgets

            anchors.fill: parent
            editor: null
        }
    }

    TestCase {
        id: _test

        name: "FloatingDesktop"
        when: windowShown

        property var main: null
        property var tool: null

        // A screen point of the palette: the middle of the sector's ring, or the centre.
        function sectorPoint(index) {
            const r = (tool.outerRadius + tool.innerRadius) / 2
            const a = index * 45 * Math.PI / 180
            return Qt.point(Math.round(tool.x + 1 + tool.outerRadius + r * Math.sin(a)),
                            Math.round(tool.y + 1 + tool.outerRadius - r * Math.cos(a)))
        }

        function tap(index) {
            const p = sectorPoint(index)
            verify(desktop.click(p.x, p.y))
        }

        function near(colour, expected, tolerance) {
            const e = Qt.color(expected)
            return Math.abs(colour.r - e.r) < tolerance && Math.abs(colour.g - e.g) < tolerance
                && Math.abs(colour.b - e.b) < tolerance
        }

        function initTestCase() {
            if (!desktop.isReady)
                skip("the floating tool needs a window manager and a compositor: " + desktop.missing)
            _other.show()
            waitForRendering(_other.contentItem)
            tryVerify(() => near(desktop.pixel(700, 300), "#2040e0", 0.05), 5000,
                      "the other window is on the screen")
            Mirvale.module = _registry
            Mirvale.editor = _editor
            Mirvale.usingFloatingTool = true
            const component = Qt.createComponent("qrc:/qml/Mirvale/main.qml")
            compare(component.status, Component.Ready, component.errorString())
            main = component.createObject(null, { showsSplash: false, workspaceSource: Qt.resolvedUrl("DeskWorkspace.qml") })
            verify(main)
            verify(desktop.adoptWindow(main))
            main.showFullScreen()
            tryVerify(() => main.visible && main.active !== undefined)
            waitForRendering(main.contentItem)
        }

        function cleanupTestCase() {
            if (!main)
                return
            Mirvale.isFloating = false
            desktop.adoptWindow(null)
            main.release()
            main.destroy()
            Mirvale.editor = null
        }

        // The run of the tests follows one session at the desk, so they are one test in steps.
        function test_session() {
            // Entering floating mode: the main window goes, the palette comes at the top right,
            // above the other window, transparent around its disc.
            Mirvale.isFloating = true
            tryVerify(() => !main.visible, 5000, "the main window is hidden")
            tool = desktop.window("floatingTool")
            verify(tool, "the floating tool is up")
            tryVerify(() => tool.visible && tool.exposed !== false, 5000)
            wait(500)
            fuzzyCompare(tool.x + tool.width, 1280 * 0.97917, 2)
            fuzzyCompare(tool.y, 720 * 0.03704, 2)
            // On the centre button's white, beside its icon.
            const centre = Qt.point(Math.round(tool.x + tool.width / 2),
                                    Math.round(tool.y + tool.height / 2 + 0.7 * tool.innerRadius))
            tryVerify(() => near(desktop.pixel(centre.x, centre.y), "#ffffff", 0.05), 3000,
                      "the palette's white centre is above the other window")
            const corner = Qt.point(Math.round(tool.x) + 3, Math.round(tool.y) + 3)
            tryVerify(() => near(desktop.pixel(corner.x, corner.y), "#2040e0", 0.05), 3000,
                      "the other window shows through the palette's transparent corner")

            // A pen tap brings the drawing overlay; a stroke drawn over the other window is on
            // the screen.
            tap(Rules.Pen)
            tryCompare(tool, "currentSelectIndex", Rules.Pen)
            const overlay = desktop.window("floatingDrawingOverlay")
            verify(overlay)
            tryVerify(() => overlay.visible, 3000)
            wait(300)
            verify(desktop.drag([Qt.point(600, 400), Qt.point(650, 400), Qt.point(700, 400), Qt.point(750, 400),
                                 Qt.point(800, 400)]))
            tryVerify(() => near(desktop.pixel(700, 400), "#fd2e3a", 0.1), 3000, "the stroke is on the screen")
            verify(near(desktop.pixel(700, 440), "#2040e0", 0.05), "the other window shows around the ink")
            compare(inkCount(overlay), 1, "the stroke is in the overlay's own scene")

            // Select gives the pointer back to the other window.
            tap(Rules.Select)
            tryVerify(() => !overlay.visible, 3000)
            wait(300)
            const clicks = _other.clicks
            verify(desktop.click(700, 480))
            tryCompare(_other, "clicks", clicks + 1)

            // Two taps on the pen: the colour pop-up, with no custom colours yet (the settings
            // outlive a run).
            MVLContext.setSetting("customColorListFT", ["addColor"])
            tap(Rules.Pen)
            tryVerify(() => overlay.visible, 3000)
            const pop = findColorPop(overlay)
            verify(!pop.visible)
            tap(Rules.Pen)
            tryVerify(() => pop.visible, 3000)
            wait(300)

            // Its custom colour editor takes typing: a red typed on the keyboard makes a new
            // colour, which Save gives the pen. The palette stays above the overlay meanwhile and
            // after, so a tap on it reaches it instead of drawing.
            clickItem(findNamed(pop, "floatingCustomAdd"))
            const editorWindow = desktop.window("floatingCustomColorWindow")
            verify(editorWindow)
            tryVerify(() => editorWindow.visible && editorWindow.active, 5000, "the editor has the keyboard focus")
            verify(desktop.isStackedAbove(tool, overlay), "the palette is above the overlay while the editor is open")
            const editor = pop.customColorEditor
            compare(editor.currentSelectColor, "#8241ff")
            wait(300)
            const red = editor.wheel.redField
            clickItem(red)
            tryVerify(() => red.activeFocus, 3000)
            verify(desktop.type("64"))
            tryCompare(red, "text", "64")
            compare(editor.currentSelectColor, "#4041ff")
            clickItem(findNamed(editor, "saveButton"))
            tryVerify(() => !editorWindow.visible, 3000)
            compare(pop.currentColor, "#4041ff")
            compare(pop.customColorList, ["#4041ff", "addColor"])
            tryVerify(() => desktop.isStackedAbove(tool, overlay), 3000, "the palette is above the overlay")
            const ink = inkCount(overlay)
            tap(Rules.Select)
            tryVerify(() => !overlay.visible, 3000, "the tap on the palette reached it")
            compare(inkCount(overlay), ink, "the tap drew nothing")

            // Recording from the palette: the countdown, the live button disabled meanwhile; after
            // the stop the palette waits for the save dialog, and both buttons come back.
            const recorder = _widgets.screenRecorder
            verify(recorder.isAvailable, "the real recorder is in place")
            recorder.audioInput = "audio-not-assigned"
            tap(Rules.Record)
            const countdown = desktop.window("floatingCountdownWindow")
            verify(countdown)
            tryVerify(() => countdown.visible, 3000, "the countdown runs")
            compare(tool.liveEnabled, false)
            compare(tool.showMask, true)
            tryVerify(() => recorder.isRecording && !recorder.isBusy, 10000, "recording after the countdown")
            verify(!countdown.visible)
            compare(tool.showMask, false)
            compare(tool.liveEnabled, false)
            compare(tool.recordEnabled, true)
            const panel = desktop.window("floatingRecorderPanel")
            verify(panel && panel.visible, "the recorder panel shows")

            tap(Rules.Record)
            tryVerify(() => !recorder.isRecording, 10000)
            tryVerify(() => !tool.visible, 3000, "the palette waits for the file")
            compare(tool.liveEnabled, false)
            compare(tool.recordEnabled, false)
            const file = desktop.url("floating.mkv")
            verify(desktop.answerFileDialog(file))
            tryVerify(() => desktop.exists(file), 10000, "the recording is saved")
            tryVerify(() => tool.visible, 3000, "the palette is back")
            compare(tool.liveEnabled, true)
            compare(tool.recordEnabled, true)

            // Tapping the centre leaves floating mode: the main window is back.
            const c = Qt.point(Math.round(tool.x + tool.width / 2), Math.round(tool.y + tool.height / 2))
            verify(desktop.click(c.x, c.y))
            tryVerify(() => main.visible, 5000)
            compare(Mirvale.isFloating, false)
            tryVerify(() => !tool.visible, 3000)
            verify(!overlay.visible)

            // Floating again: the palette is back in select mode, and the ink drawn before is
            // still there once the pen brings the overlay up.
            Mirvale.isFloating = true
            tryVerify(() => !main.visible && tool.visible, 5000, "floating again")
            compare(tool.currentSelectIndex, Rules.Select)
            wait(300)
            tap(Rules.Pen)
            tryVerify(() => overlay.visible, 3000)
            compare(inkCount(overlay), 1, "the ink survived leaving floating mode")
            tryVerify(() => near(desktop.pixel(700, 400), "#fd2e3a", 0.1), 3000, "the stroke is on the screen again")

            // Two taps on the eraser: its pop-up. The strikethrough eraser is chosen there; Clear
            // all takes every stroke away, goes back to the pen and closes the pop-up.
            tap(Rules.Eraser)
            tap(Rules.Eraser)
            const eraserPop = findNamed(overlay.contentItem, "floatingEraserPop")
            tryVerify(() => eraserPop.visible, 3000)
            wait(300)
            const canvas = findNamed(overlay.contentItem, "floatingCanvas")
            clickItem(findNamed(eraserPop, "floatingEraser_object_eraser"))
            tryCompare(canvas, "mode", MVLCanvasView.ModeDeathray)
            clickItem(findNamed(eraserPop, "floatingEraser_eraser_all"))
            tryCompare(canvas.pageModel.items, "count", 0)
            compare(tool.currentSelectIndex, Rules.Pen)
            verify(!eraserPop.visible)
            tryVerify(() => near(desktop.pixel(700, 400), "#2040e0", 0.05), 3000, "the ink is gone from the screen")

            verify(desktop.click(c.x, c.y))
            tryVerify(() => main.visible, 5000)
            compare(Mirvale.isFloating, false)
        }

        // The strokes in the drawing overlay's scene.
        function inkCount(overlay) {
            const canvas = findNamed(overlay.contentItem, "floatingCanvas")
            return canvas && canvas.pageModel ? canvas.pageModel.items.count : -1
        }

        // A click, through the X server, in the middle of an item on the screen.
        function clickItem(item) {
            verify(item && item.visible)
            const p = item.mapToGlobal(item.width / 2, item.height / 2)
            verify(desktop.click(Math.round(p.x), Math.round(p.y)))
        }

        function findColorPop(overlay) {
            return findNamed(overlay.contentItem, "floatingColorPop")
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
    }
}
