import QtQuick
import QtTest
import Mirvale
import Mirvale.Views
import "qrc:/qml/Mirvale/Stationeries/MVLStationeryGeometry.js" as Geometry

// The ruler, set square, protractor and compass over a real canvas: which presses the tools take
// and which reach the pen, their turning and typed angles, and what their host does on opening.
Item {
    id: _root

    width: 1920
    height: 1080

    StationeryScene {
        id: _scene
        anchors.fill: parent
    }

    Component {
        id: _sceneComponent

        StationeryScene {}
    }

    Component {
        id: _handwritingViewComponent

        MVLHandwritingView {}
    }

    TestCase {
        id: _test

        name: "Tools"
        when: windowShown

        readonly property var tools: _scene.tools

        function init() {
            tools.closeAllTools()
            _scene.editor.mode = MVLStyle.penMode
            _scene.editor.calls = []
            _scene.analytics.events = []
            messageLog.install()
            messageLog.take()
        }

        // A drag that starts at (x, y) of `item` and moves by (dx, dy) over the still canvas, so
        // that an item moving under the finger does not move the finger with it.
        function dragOnCanvas(item, x, y, dx, dy) {
            const canvas = _scene.canvas
            const p = item.mapToItem(canvas, x, y)
            mousePress(canvas, p.x, p.y)
            for (let i = 1; i <= 4; ++i)
                mouseMove(canvas, p.x + dx * i / 4, p.y + dy * i / 4)
            mouseRelease(canvas, p.x + dx, p.y + dy)
        }

        function lastItem() {
            return _scene.page.items.at(_scene.itemCount - 1)
        }

        // A press in the ruler's middle moves it; a press in the strip along its top edge draws a
        // straight line along that edge and leaves the ruler where it is.
        function test_rulerMiddleMovesEdgeDraws() {
            tools.openRuler()
            const ruler = tools.ruler
            const start = Qt.point(ruler.x, ruler.y)
            const count = _scene.itemCount
            dragOnCanvas(ruler, ruler.width * 0.45, ruler.height / 2, 40, 30)
            compare(Qt.point(ruler.x, ruler.y), Qt.point(start.x + 40, start.y + 30))
            compare(_scene.itemCount, count, "moving draws nothing")

            const moved = Qt.point(ruler.x, ruler.y)
            mousePress(ruler, ruler.width * 0.4, ruler.height * 0.05)
            verify(ruler.isDrawing, "the pen holds the top edge")
            for (let i = 1; i <= 10; ++i)
                mouseMove(ruler, ruler.width * 0.4 + 20 * i, ruler.height * 0.05 + (i % 3) * 3)
            mouseRelease(ruler, ruler.width * 0.4 + 200, ruler.height * 0.05)
            verify(!ruler.isDrawing)
            compare(Qt.point(ruler.x, ruler.y), moved)
            compare(_scene.itemCount, count + 1)
            const stroke = lastItem()
            verify(stroke.width >= 190, "along the edge: " + stroke.width)
            verify(stroke.height <= _scene.canvas.lineWidth + 2, "a straight line: " + stroke.height)
        }

        // In select mode a press on a set-square zone only brings the set square forward; in a
        // pen mode the same press makes the pen follow the edge.
        function test_setSquareZone() {
            tools.openSetSquare()
            tools.openRuler()
            const square = tools.setSquare
            verify(tools.zOrder[tools.zOrder.length - 1] !== square)
            _scene.editor.mode = MVLStyle.selectMode
            compare(_scene.canvas.mode, MVLCanvasView.ModeSelect)
            const count = _scene.itemCount
            const zoneY = -square.validDrawRange / 2
            verify(square.validDrawRange > 0)

            mousePress(square, square.width * 0.6, zoneY)
            compare(tools.zOrder[tools.zOrder.length - 1], square, "brought forward")
            verify(!square.isDrawing, "no drawing in select mode")
            mouseRelease(square, square.width * 0.6, zoneY)
            compare(_scene.itemCount, count)

            _scene.editor.mode = MVLStyle.penMode
            mousePress(square, square.width * 0.3, zoneY)
            verify(square.isDrawing)
            for (let i = 1; i <= 10; ++i)
                mouseMove(square, square.width * 0.3 + 20 * i, zoneY + (i % 2) * 4)
            mouseRelease(square, square.width * 0.3 + 200, zoneY)
            verify(!square.isDrawing, "the pen's release ends the tool stroke")
            compare(_scene.itemCount, count + 1)
            verify(lastItem().height <= _scene.canvas.lineWidth + 2, "along the long edge: " + lastItem().height)
        }

        // Typed into the ruler's bubble, an angle counts counter-clockwise.
        function test_rulerTypedAngle_data() {
            return [
                { tag: "0", typed: "0", rotation: 0 },
                { tag: "360", typed: "360", rotation: 0 },
                { tag: "90", typed: "90", rotation: 270 },
                { tag: "45", typed: "45", rotation: 315 },
                { tag: "three digits at most", typed: "4500", rotation: 270 },
            ]
        }

        function test_rulerTypedAngle(data) {
            tools.openRuler()
            const ruler = tools.ruler
            ruler.rotation = 30
            const bubble = findChild(ruler, "rulerAngle")
            compare(bubble.angle, 330)
            mouseClick(bubble)
            for (const digit of data.typed)
                keyClick(digit)
            keyClick(Qt.Key_Return)
            compare(ruler.rotation, data.rotation)
        }

        // The rotate button turns the ruler by the finger's angle about its centre; a move within
        // 3 of the centre is ignored.
        function test_rulerTurn() {
            tools.openRuler()
            const ruler = tools.ruler
            const canvas = _scene.canvas
            const button = findChild(ruler, "rulerRotate")
            const centre = ruler.mapToItem(canvas, ruler.width / 2, ruler.height / 2)
            const start = button.mapToItem(canvas, button.width / 2, button.height / 2)
            const reach = start.x - centre.x
            const at = degrees => Qt.point(centre.x + reach * Math.cos(degrees * Math.PI / 180),
                                           centre.y + reach * Math.sin(degrees * Math.PI / 180))
            mousePress(canvas, start.x, start.y)
            const quarter = at(30)
            mouseMove(canvas, quarter.x, quarter.y)
            const turned = ruler.rotation
            verify(turned >= 29 && turned <= 30, "turned by the finger: " + turned)
            mouseMove(canvas, centre.x - 2, centre.y + 2)
            compare(ruler.rotation, turned, "too close to the centre")
            const half = at(90)
            mouseMove(canvas, half.x, half.y)
            mouseRelease(canvas, half.x, half.y)
            verify(Math.abs(ruler.rotation - (turned + 60)) <= 1, "continues from the last angle: " + ruler.rotation)
        }

        // Only whole degrees turn a tool; the rest waits for the next move.
        function test_turnSteps_data() {
            return [
                { tag: "fractions wait", moves: [0.4, 1.2], rotations: [0, 1] },
                { tag: "backwards", moves: [-0.4, -1.2], rotations: [359, 358] },
                { tag: "across the left side", moves: [170.5, 190.5], rotations: [170, 190] },
            ]
        }

        function test_turnSteps(data) {
            const centre = Qt.point(0, 0)
            const at = d => Qt.point(100 * Math.cos(d * Math.PI / 180), 100 * Math.sin(d * Math.PI / 180))
            let turn = Geometry.beginTurn(0, centre, at(0))
            const rotations = []
            for (const d of data.moves) {
                turn = Geometry.moveTurn(turn, centre, at(d))
                rotations.push(turn.rotation)
            }
            compare(rotations, data.rotations)
            compare(Geometry.moveTurn(turn, centre, Qt.point(2, 2)), turn, "within 3 of the centre")
        }

        // While any tool draws, no tool moves, turns or closes.
        function test_noGestureWhileDrawing() {
            tools.openRuler()
            tools.openCompass()
            const ruler = tools.ruler
            const protractor = tools.toolNow("protractor")
            verify(!protractor.visible, "made hidden")
            protractor.protractorView.isDrawing = true
            verify(tools.someToolDrawing)
            const start = Qt.point(ruler.x, ruler.y)
            dragOnCanvas(ruler, ruler.width * 0.45, ruler.height / 2, 40, 30)
            compare(Qt.point(ruler.x, ruler.y), start)
            const rotate = findChild(ruler, "rulerRotate")
            dragOnCanvas(rotate, rotate.width / 2, rotate.height / 2, 0, 60)
            compare(ruler.rotation, 0)
            mouseClick(findChild(tools.compass, "compassClose"))
            verify(tools.compass.visible, "the compass cannot close")
            protractor.protractorView.isDrawing = false
            dragOnCanvas(ruler, ruler.width * 0.45, ruler.height / 2, 40, 30)
            compare(Qt.point(ruler.x, ruler.y), Qt.point(start.x + 40, start.y + 30))
        }

        // Opening counts once per opening, resets the tool every time, and switches to the pen.
        function test_openTool_data() {
            return [
                { tag: "ruler", open: "openRuler", tool: "ruler", action: MVLDataCollection.RULER, pen: true },
                { tag: "protractor", open: "openProtractor", tool: "protractor", action: MVLDataCollection.HALFCIRCLE, pen: true },
                { tag: "compass", open: "openCompass", tool: "compass", action: MVLDataCollection.COMPASS, pen: true },
                { tag: "set square", open: "openSetSquare", tool: "setSquare", action: MVLDataCollection.SETSQUARE, pen: true },
                { tag: "calculator", open: "openCalculator", tool: "calculator", action: MVLDataCollection.CALCULATOR, pen: false },
            ]
        }

        function test_openTool(data) {
            _scene.editor.mode = MVLStyle.selectMode
            _scene.editor.lastPenMode = MVLStyle.highlightMode
            tools[data.open]()
            const tool = tools[data.tool]
            compare(tools.toolNow(data.tool), tool, "made once")
            verify(tool.visible && tools.toolVisible)
            compare(tools.zOrder[tools.zOrder.length - 1], tool)
            compare(_scene.editor.mode, data.pen ? MVLStyle.highlightMode : MVLStyle.selectMode)
            const opened = Qt.point(tool.x, tool.y)
            tool.x += 50
            tool.y += 20
            tools[data.open]()
            compare(Qt.point(tool.x, tool.y), opened, "reset on the second opening")
            compare(_scene.analytics.events, [[MVLDataCollection.B_TOOLBOX, data.action]])
            tools.closeAllTools()
            verify(!tools.toolVisible)
            _scene.editor.lastPenMode = MVLStyle.penMode
        }

        // Every part of `item` that shows (buttons included), as rectangles in `host`.
        function shownRects(item, host) {
            if (!item.visible || item.opacity <= 0)
                return []
            let rects = []
            if (item.width > 0 && item.height > 0) {
                const corners = [item.mapToItem(host, 0, 0), item.mapToItem(host, item.width, 0),
                                 item.mapToItem(host, 0, item.height), item.mapToItem(host, item.width, item.height)]
                rects.push({ name: item.objectName || String(item), left: Math.min(...corners.map(p => p.x)),
                             top: Math.min(...corners.map(p => p.y)), right: Math.max(...corners.map(p => p.x)),
                             bottom: Math.max(...corners.map(p => p.y)) })
            }
            for (let i = 0; i < item.children.length; ++i)
                rects = rects.concat(shownRects(item.children[i], host))
            return rects
        }

        // Each tool opens wholly inside the window, whatever the window's size: no button above,
        // below or beside its edges.
        function test_toolOpensOnScreen_data() {
            const rows = []
            for (const size of [[1920, 1080], [1280, 720], [1024, 768]]) {
                for (const tool of [["ruler", "openRuler"], ["setSquare", "openSetSquare"],
                                    ["protractor", "openProtractor"], ["compass", "openCompass"],
                                    ["calculator", "openCalculator"]])
                    rows.push({ tag: tool[0] + " " + size[0] + "x" + size[1], width: size[0], height: size[1],
                                tool: tool[0], open: tool[1] })
            }
            return rows
        }

        function test_toolOpensOnScreen(data) {
            const scene = createTemporaryObject(_sceneComponent, _root, { width: data.width, height: data.height })
            verify(scene)
            scene.tools[data.open]()
            const tool = scene.tools[data.tool]
            verify(tool && tool.visible)
            const rects = shownRects(tool, scene)
            verify(rects.length > 1, "the tool shows its parts")
            for (const r of rects) {
                verify(r.left >= -0.5 && r.top >= -0.5 && r.right <= data.width + 0.5 && r.bottom <= data.height + 0.5,
                       r.name + " at " + [r.left, r.top, r.right, r.bottom].map(Math.round).join(",")
                       + " in " + data.width + "x" + data.height)
            }
        }

        // The compass's draw button starts a pen stroke whose moves turn the compass about its
        // needle; the needle mark and the arc are inserted.
        function test_compassFollowsThePen() {
            tools.openCompass()
            const compass = tools.compass
            compass.x = 800
            compass.y = 300
            const canvas = _scene.canvas
            const count = _scene.itemCount
            const draw = findChild(compass, "compassDraw")
            const needle = compass.mapToItem(canvas, compass.needlePoint.x, compass.needlePoint.y)
            const start = draw.mapToItem(canvas, draw.width / 2, draw.height / 2)
            mousePress(canvas, start.x, start.y)
            verify(compass.isDrawing)
            const r = Math.hypot(start.x - needle.x, start.y - needle.y)
            const a0 = Math.atan2(start.y - needle.y, start.x - needle.x)
            for (let i = 1; i <= 12; ++i) {
                const a = a0 + i * Math.PI / 12
                mouseMove(canvas, needle.x + r * Math.cos(a), needle.y + r * Math.sin(a))
            }
            const a = a0 + Math.PI
            mouseRelease(canvas, needle.x + r * Math.cos(a), needle.y + r * Math.sin(a))
            verify(!compass.isDrawing)
            verify(Math.abs(compass.rotationAngle - Math.PI) < 0.1, "turned half round: " + compass.rotationAngle)
            const after = compass.mapToItem(canvas, compass.needlePoint.x, compass.needlePoint.y)
            verify(Math.hypot(after.x - needle.x, after.y - needle.y) < 1, "the needle stays put")
            verify(_scene.itemCount > count, "the arc is drawn")
        }

        // Open, flipped or already turned, the pencil stays on the pen's ray from the needle at
        // every move, the needle stays put, and the arc lies about the needle.
        function test_compassArcAboutTheNeedle_data() {
            return [
                { tag: "open", flipped: false, turned: 0 },
                { tag: "flipped", flipped: true, turned: 0 },
                { tag: "flipped and turned", flipped: true, turned: Math.PI / 3 },
                { tag: "turned across a whole turn", flipped: false, turned: 2 * Math.PI - 0.2 },
            ]
        }

        function test_compassArcAboutTheNeedle(data) {
            tools.openCompass()
            const compass = tools.compass
            compass.x = 700
            compass.y = 250
            if (data.flipped)
                compass.flip()
            compass.rotationAngle = data.turned
            const canvas = _scene.canvas
            const count = _scene.itemCount
            const needleOf = () => compass.mapToItem(canvas, compass.needlePoint.x, compass.needlePoint.y)
            const pencilOf = () => compass.mapToItem(canvas, compass.pencilPoint.x, compass.pencilPoint.y)
            const angleAbout = (c, p) => Math.atan2(p.y - c.y, p.x - c.x)
            const needle = needleOf()
            const radius = Math.hypot(pencilOf().x - needle.x, pencilOf().y - needle.y)
            const draw = findChild(compass, "compassDraw")
            const start = draw.mapToItem(canvas, draw.width / 2, draw.height / 2)
            const r = Math.hypot(start.x - needle.x, start.y - needle.y)
            const a0 = angleAbout(needle, start)
            mousePress(canvas, start.x, start.y)
            verify(compass.isDrawing)
            const steps = 16
            for (let i = 1; i <= steps; ++i) {
                const a = a0 + i * Math.PI / steps
                mouseMove(canvas, needle.x + r * Math.cos(a), needle.y + r * Math.sin(a))
                const pencil = pencilOf()
                const off = Math.atan2(Math.sin(angleAbout(needle, pencil) - a), Math.cos(angleAbout(needle, pencil) - a))
                verify(Math.abs(off) < 0.02, "move " + i + ": the pencil is " + off + " off the pen's ray")
                verify(Math.abs(Math.hypot(pencil.x - needle.x, pencil.y - needle.y) - radius) < 0.5,
                       "move " + i + ": the legs keep their opening")
            }
            mouseRelease(canvas, needle.x + r * Math.cos(a0 + Math.PI), needle.y + r * Math.sin(a0 + Math.PI))
            verify(!compass.isDrawing)
            const after = needleOf()
            verify(Math.hypot(after.x - needle.x, after.y - needle.y) < 0.5, "the needle stays put")
            compare(_scene.itemCount, count + 2, "the needle's ring and the arc")

            // The half circle the pencil swept, with the needle's ring, bounds the two.
            let left = needle.x - 2, right = needle.x + 2, top = needle.y - 2, bottom = needle.y + 2
            for (let i = 0; i <= 180; ++i) {
                const a = angleAbout(needle, start) + i * Math.PI / 180
                left = Math.min(left, needle.x + radius * Math.cos(a))
                right = Math.max(right, needle.x + radius * Math.cos(a))
                top = Math.min(top, needle.y + radius * Math.sin(a))
                bottom = Math.max(bottom, needle.y + radius * Math.sin(a))
            }
            const ring = _scene.page.items.at(count), arc = _scene.page.items.at(count + 1)
            const width = Math.max(ring.x + ring.width, arc.x + arc.width) - Math.min(ring.x, arc.x)
            const height = Math.max(ring.y + ring.height, arc.y + arc.height) - Math.min(ring.y, arc.y)
            const slack = canvas.lineWidth + 2
            verify(Math.abs(width - (right - left)) <= slack, "width " + width + " for " + (right - left))
            verify(Math.abs(height - (bottom - top)) <= slack, "height " + height + " for " + (bottom - top))
        }

        // Recognising handwriting with no text to show keeps the strokes and tells the user: here
        // the stored recogniser is no longer installed, so nothing is read.
        function test_emptyRecognitionKeepsStrokes() {
            const canvas = _scene.canvas
            const count = _scene.itemCount
            const chosen = tools.handwriting.recognizerIndex
            tools.handwriting.recognizerIndex = -1
            mouseDrag(canvas, 300, 800, 150, 40)
            compare(_scene.itemCount, count + 1)
            canvas.trySelectItems([lastItem()])
            tools.recognizeHandwriting()
            tryVerify(() => _scene.editor.calls.indexOf("openMediaWarning") >= 0)
            tools.handwriting.recognizerIndex = chosen
            compare(_scene.editor.calls.indexOf("insertText"), -1)
            compare(_scene.itemCount, count + 1)
        }

        // Two pen strokes written as 十 (across, then down) become one text item of that
        // character in the pen's colour, in place of the strokes.
        function test_strokesBecomeText() {
            const canvas = _scene.canvas
            const recognizer = tools.handwriting.availableRecognizers.indexOf("Japanese (handwriting)")
            verify(recognizer >= 0, "the Japanese model is installed")
            const chosen = tools.handwriting.recognizerIndex
            tools.handwriting.recognizerIndex = recognizer
            const count = _scene.itemCount
            mouseDrag(canvas, 400, 500, 160, 0)
            const across = lastItem()
            mouseDrag(canvas, 480, 420, 0, 160)
            const down = lastItem()
            compare(_scene.itemCount, count + 2)
            canvas.trySelectItems([across, down])
            tools.recognizeHandwriting()
            tryVerify(() => _scene.editor.calls.indexOf("insertText") >= 0)
            tools.handwriting.recognizerIndex = chosen
            compare(_scene.itemCount, count + 1)
            const text = lastItem()
            compare(text.text, "十")
            verify(Qt.colorEqual(text.textColor, across.lineColor))
        }

        // The settings page lists the installed recognisers; a choice is stored and is the one
        // the next recognition uses. "Add a language" names the packages.
        function test_settingsPageChoosesRecognizer() {
            const handwriting = tools.handwriting
            const previous = Mirvale.handwritingRecognizer
            const chosen = handwriting.recognizerIndex
            const view = createTemporaryObject(_handwritingViewComponent, _root, { tool: handwriting })
            verify(view.isAvailable)
            compare(view.recognizers, handwriting.availableRecognizers)
            view.open()
            tryVerify(() => view.opened)
            const chinese = view.recognizers.indexOf("Simplified Chinese (handwriting)")
            verify(chinese >= 0)
            view.languageCombo.activated(chinese)
            compare(Mirvale.handwritingRecognizer, "Simplified Chinese (handwriting)")
            compare(MVLContext.setting("handwritingRecognizer", ""), "Simplified Chinese (handwriting)")
            compare(handwriting.recognizerIndex, chinese)
            compare(view.languageCombo.currentIndex, chinese)

            const note = view.addLanguageNote
            verify(!note.visible)
            mouseClick(findChild(view.contentItem, "addLanguageRow"))
            verify(note.visible)
            verify(note.text.indexOf("tesseract-ocr-") >= 0 && note.text.indexOf("tegaki-zinnia-") >= 0)
            mouseClick(findChild(view.contentItem, "closeButton"))
            tryVerify(() => !view.visible)

            Mirvale.handwritingRecognizer = previous
            handwriting.recognizerIndex = chosen
        }

        // The recognised text's size: the size nearest the strokes' shorter side (the smaller on
        // a tie), then the next smaller one.
        function test_fontSizeFor_data() {
            return [
                { tag: "40", side: 40, size: 24 },
                { tag: "5", side: 5, size: 10 },
                { tag: "21 between 18 and 24", side: 21, size: 14 },
                { tag: "12", side: 12, size: 10 },
                { tag: "1000", side: 1000, size: 144 }
            ]
        }

        function test_fontSizeFor(data) {
            compare(tools.fontSizeFor(Qt.rect(10, 20, data.side + 300, data.side)), data.size)
            compare(tools.fontSizeFor(Qt.rect(10, 20, data.side, data.side + 300)), data.size)
        }

        // Without a math input panel nothing opens, and the request is still counted.
        function test_mathInputUnavailable() {
            verify(!tools.mathInputControl.isAvailable)
            tools.openMathIpnutControl()
            verify(!tools.mathInputControl.isOpened)
            compare(_scene.analytics.events, [[MVLDataCollection.B_TOOLBOX, MVLDataCollection.MATH_PANEL]])
            verify(messageLog.take().some(m => m.text.indexOf("[SKIP] math input panel: no formula recogniser on this platform") >= 0))
        }
    }
}
