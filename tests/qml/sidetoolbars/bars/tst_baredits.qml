import QtQuick
import QtTest
import Mirvale
import Mirvale.SideToolbars

// Every edit of the per-kind side toolbars on the real editor: one titled undo step that undo
// and redo take back and forth, reported to the coordinator, with the bar's usage event only
// when something changed; an edit that changes nothing or is refused leaves no trace.
Item {
    id: _root

    width: 1280
    height: 720

    Component { id: _editorComponent; BarsEditor {} }
    Component { id: _analyticsComponent; AnalyticsRecorder {} }
    Component { id: _shapeBar; MVLShapeSideToolBar {} }
    Component { id: _tableBar; MVLTableSideToolBar {} }
    Component { id: _lineBar; MVLLineSideToolBar {} }
    Component { id: _textBar; MVLTextSideToolBar { families: ["Arial", "DejaVu Serif"] } }
    Component { id: _memoBar; MVLMemoSideToolBar { families: ["Arial", "DejaVu Serif"] } }
    Component { id: _revealerBar; MVLRevealerSideToolBar {} }

    TestCase {
        id: _test

        name: "BarEdits"
        when: windowShown

        property var host: null
        property var analytics: null

        function init() {
            host = createTemporaryObject(_editorComponent, _root)
            analytics = createTemporaryObject(_analyticsComponent, _test)
            tryVerify(() => host.page !== null)
            probe.setAnswer("grant")
        }

        function cleanup() {
            probe.setAnswer("grant")
        }

        // An item made through the editor, with the editing that inserting opens finished.
        function insert(kind) {
            const editor = host.editor
            switch (kind) {
            case "rect": editor.insertShape("polygon", 4, { fillColor: "#ffffff", lineColor: "#000000", lineWidth: 6 }); break
            case "table": editor.insertTable(2, 2); break
            case "line": editor.insertLine({ lineColor: "#000000", lineWidth: 6, startTip: 2 }); break
            case "text": editor.insertText("hello", { "font.family": "Arial" }); break
            case "memo": editor.insertMemo("note"); break
            case "revealer": editor.insertRevealer({ x: 100, y: 100, width: 200, height: 150 }); break
            }
            editor.finishEditing()
            const item = host.lastItem()
            verify(item, "inserted " + kind)
            return item
        }

        function makeBar(component, item) {
            const bar = createTemporaryObject(component, host, { model: item, analytics: analytics })
            verify(bar)
            bar.visible = true
            return bar
        }

        function colour(c) {
            return String(Qt.lighter(c, 1.0))
        }

        function test_edit_data() {
            const B = MVLDataCollection
            const std = (c) => MVLStyle.isStandardColor(c)
            return [
                { tag: "shape fill colour", kind: "rect", bar: _shapeBar, title: "Change color",
                  read: i => colour(i.fillColor), after: "#ff0000",
                  act: b => { b.toggleColorPop(true, MVLStyle.fillColorModel, b.fillButton); b.applyColor("#ff0000", true) },
                  events: [["color", B.B_SHAPES, B.SHAPES_FILL_COLOR, true, "#ff0000"]] },
                { tag: "shape line colour", kind: "rect", bar: _shapeBar, title: "Change color",
                  read: i => colour(i.lineColor), after: "#123456",
                  act: b => { b.toggleColorPop(false, MVLStyle.fillColorModel, b.lineButton); b.applyColor("#123456", false) },
                  events: [["color", B.B_SHAPES, B.SHAPES_BORDER_COLOR, false, "#123456"]] },
                { tag: "shape width", kind: "rect", bar: _shapeBar, title: "Change line width",
                  read: i => i.lineWidth, after: 12, act: b => b.applyLineWidth(12),
                  events: [["fire", B.B_SHAPES, B.SHAPES_BORDER_THICKNESS, 12]] },
                { tag: "shape same width", kind: "rect", bar: _shapeBar, title: "",
                  read: i => i.lineWidth, after: 6, act: b => b.applyLineWidth(6), events: [] },
                { tag: "shape same colour", kind: "rect", bar: _shapeBar, title: "",
                  read: i => colour(i.fillColor), after: "#ffffff",
                  act: b => { b.toggleColorPop(true, MVLStyle.fillColorModel, b.fillButton); b.applyColor("#ffffff", true) },
                  events: [] },
                { tag: "table fill colour", kind: "table", bar: _tableBar, title: "Change color",
                  read: i => colour(i.fillColor), after: "#ffed00",
                  act: b => { b.toggleColorPop(true, MVLStyle.fillColorModel, b.fillButton); b.applyColor("#ffed00", true) },
                  events: [["color", B.B_SHAPES, B.SHAPES_FILL_COLOR, true, "#ffed00"]] },
                { tag: "line colour", kind: "line", bar: _lineBar, title: "Change color",
                  read: i => colour(i.lineColor), after: "#ff0000",
                  act: b => { b.toggleColorPop(false, MVLStyle.standardColorModel, null); b.applyColor("#ff0000", true) },
                  events: [] },
                { tag: "line width", kind: "line", bar: _lineBar, title: "Change line width",
                  read: i => i.lineWidth, after: 20, act: b => b.applyLineWidth(20), events: [] },
                { tag: "line dashed", kind: "line", bar: _lineBar, title: "Change dash type",
                  read: i => JSON.stringify(i.dashPattern), after: "[3,2]",
                  act: b => b.lineStyle.selectedDashPatternChanged([3, 2]), events: [] },
                { tag: "line arrow style 3 over a circle", kind: "line", bar: _lineBar, title: "Change shape tips",
                  read: i => [Number(i.startTip), Number(i.endTip)].join(","), after: "1,0",
                  act: b => b.lineStyle.selectedArrowTypeChanged(1, 0), events: [] },
                { tag: "text family", kind: "text", bar: _textBar, title: "Change font family",
                  read: i => i.font.family, after: "DejaVu Serif",
                  act: b => b.familyBox.activated(1), events: [] },
                { tag: "text size", kind: "text", bar: _textBar, title: "Change font size",
                  read: i => i.font.pixelSize, after: 48, act: b => b.applyFontSize(48),
                  events: [["fire", B.B_TEXT, B.TEXT_FONTSIZE, 48]] },
                { tag: "text colour", kind: "text", bar: _textBar, title: "Change text color",
                  read: i => colour(i.textColor), after: "#ff0000",
                  act: b => { b.openColorPop(false, null); b.applyTextColor(b.colorPop, "#ff0000", true) },
                  events: [["color", B.B_TEXT, B.TEXT_COLOR, true, "#ff0000"]] },
                { tag: "text bold on", kind: "text", bar: _textBar, title: "Toggle bold",
                  read: i => i.font.bold, after: true, act: b => b.toggleStyle("bold"),
                  events: [["fire", B.B_TEXT, B.TEXT_STYLE, "bold"]] },
                { tag: "text underline on", kind: "text", bar: _textBar, title: "Toggle underline",
                  read: i => i.font.underline, after: true, act: b => b.toggleStyle("underline"),
                  events: [["fire", B.B_TEXT, B.TEXT_STYLE, "underline"]] },
                { tag: "text alignment", kind: "text", bar: _textBar, title: "Change text alignment",
                  read: i => Number(i.alignment) & 0x1f, after: Text.AlignRight,
                  act: b => b.applyAlignment(Text.AlignRight),
                  events: [["fire", B.B_TEXT, B.TEXT_ALIGNMENT, "right"]] },
                { tag: "memo style", kind: "memo", bar: _memoBar, title: "Change memo style",
                  read: i => i.memoStyle, after: "pink", act: b => b.memoStylePop.styleChosen("pink"),
                  events: [["fire", B.B_STICKYNOTE, B.STICKYNOTE_BG, "pink"]] },
                { tag: "memo text colour", kind: "memo", bar: _memoBar, title: "Change memo text color",
                  read: i => colour(i.textColor), after: "#004fbe",
                  act: b => { b.openColorPop(false, null); b.applyTextColor(b.colorPop, "#004fbe", true) },
                  events: [] },
                { tag: "memo size", kind: "memo", bar: _memoBar, title: "Change font size",
                  read: i => i.font.pixelSize, after: 72, act: b => b.applyFontSize(72),
                  events: [["fire", B.B_STICKYNOTE, B.STICKYNOTE_FONTSIZE, 72]] },
                { tag: "memo to the left", kind: "memo", bar: _memoBar, title: "Change text alignment",
                  read: i => Number(i.alignment) & 0x1f, after: Text.AlignLeft,
                  act: b => b.applyAlignment(Text.AlignLeft),
                  events: [["fire", B.B_STICKYNOTE, B.STICKYNOTE_ALIGNMENT, "left"]] },
                { tag: "text centred", kind: "text", bar: _textBar, title: "Change text alignment",
                  setup: i => { i.alignment = Text.AlignRight },
                  read: i => Number(i.alignment) & 0x1f, after: Text.AlignHCenter,
                  act: b => b.applyAlignment(Text.AlignHCenter),
                  events: [["fire", B.B_TEXT, B.TEXT_ALIGNMENT, "middle"]] },
                { tag: "revealer fills the screen", kind: "revealer", bar: _revealerBar, title: "FillScreen Revealer",
                  read: i => i.contains(host.page.mapVisibleRect(Qt.size(host.canvas.width, host.canvas.height),
                                                                  host.page.visibleRect)),
                  after: true, act: b => b.fillScreen(), events: [] },
                { tag: "revealer brought to front", kind: "revealer", bar: _revealerBar,
                  title: "Flip selection forward",
                  setup: i => {
                      host.editor.insertShape("polygon", 4, {})
                      host.editor.finishEditing()
                      const above = host.lastItem()
                      host.canvas.trySelectItems([i])
                      return above
                  },
                  read: (i, above) => i.z > above.z, after: true,
                  act: b => findChild(b, "forwardButton").clicked(), events: [] },
                { tag: "refused grant", kind: "rect", bar: _shapeBar, title: "", refuse: true,
                  read: i => i.lineWidth, after: 6, act: b => b.applyLineWidth(20), events: [] },
            ]
        }

        function test_edit(data) {
            const item = insert(data.kind)
            const context = data.setup ? data.setup(item) : null
            const bar = makeBar(data.bar, item)
            const read = i => data.read(i, context)
            const before = read(item)
            const count = host.commands.count
            probe.clearHooks()
            if (data.refuse)
                probe.setAnswer("refuse")
            data.act(bar)
            compare(read(item), data.after, "after the edit")
            compare(analytics.events, data.events, "usage events")
            if (data.title === "") {
                compare(host.commands.count, count, "no command")
                verify(probe.hooks().indexOf("notifyUpdateItems") < 0, "no update sent")
                return
            }
            compare(host.commands.count, count + 1, "one command")
            compare(host.commands.undoTitle, data.title)
            compare(probe.hooks().filter(h => h === "notifyUpdateItems").length, 1, "one update sent")
            host.editor.undo()
            compare(read(item), before, "after undo")
            host.editor.redo()
            compare(read(item), data.after, "after redo")
        }

        // Bold pressed twice: two steps, the second removes it without an event.
        function test_boldOffSendsNothing() {
            const item = insert("text")
            const bar = makeBar(_textBar, item)
            const count = host.commands.count
            bar.toggleStyle("bold")
            bar.toggleStyle("bold")
            verify(!item.font.bold)
            compare(host.commands.count, count + 2)
            compare(analytics.events.length, 1)
            host.editor.undo()
            verify(item.font.bold)
        }

        // A new item styled twice while its editor is still open: with the text typed first,
        // each style is an undo step of its own and the undo after them takes the whole item
        // away, text and all; styles given before anything is typed go with the insertion. No
        // step fails to join the insertion either way.
        function test_newItemStyledWhileEditing_data() {
            return [
                { tag: "text typed first", kind: "text", bar: _textBar, typedFirst: true },
                { tag: "text typed last", kind: "text", bar: _textBar, typedFirst: false },
                { tag: "memo typed first", kind: "memo", bar: _memoBar, typedFirst: true },
            ]
        }

        function test_newItemStyledWhileEditing(data) {
            failOnWarning(/cannot join/)
            const editor = host.editor
            const items = host.page.items.count
            const count = host.commands.count
            const item = data.kind === "text" ? editor.insertText("", { "font.family": "Arial" })
                                              : editor.insertMemo("")
            const itemEditor = data.kind === "text" ? editor.textEditor : editor.memoEditor
            verify(itemEditor.isOpened, "the new item's editor is open")
            const bar = makeBar(data.bar, item)
            const size = item.font.pixelSize
            const color = colour(item.textColor)
            if (data.typedFirst)
                itemEditor.textArea.text = "hello"
            bar.applyFontSize(48)
            bar.openColorPop(false, null)
            bar.applyTextColor(bar.colorPop, "#ff0000", true)
            if (!data.typedFirst)
                itemEditor.textArea.text = "hello"
            verify(itemEditor.isOpened, "styling leaves the editor open")
            editor.finishEditing()
            compare(item.text, "hello")
            compare(item.font.pixelSize, 48)
            compare(colour(item.textColor), "#ff0000")
            compare(host.page.items.count, items + 1)

            if (data.typedFirst) {
                compare(host.commands.count, count + 3, "the insertion and one step per style")
                editor.undo()
                compare(colour(item.textColor), color, "the colour goes first")
                compare(item.font.pixelSize, 48)
                compare(item.text, "hello")
                compare(host.page.items.count, items + 1)
                editor.undo()
                compare(item.font.pixelSize, size, "then the size")
                compare(item.text, "hello")
                compare(host.page.items.count, items + 1)
            } else {
                compare(host.commands.count, count + 1, "styles of an empty new item join its insertion")
            }
            editor.undo()
            compare(host.page.items.count, items, "then the whole item")
            compare(host.commands.count, count + (data.typedFirst ? 3 : 1))
            compare(host.commands.index, count)
        }

        // The open colour pop follows the item through undo and redo of a fill.
        function test_undoFillWithPopOpen() {
            const item = insert("rect")
            const bar = makeBar(_shapeBar, item)
            bar.toggleColorPop(true, MVLStyle.fillColorModel, bar.fillButton)
            const pop = bar.colorPop
            verify(bar.isPopOpen(pop))
            compare(colour(pop.currentColor), "#ffffff")
            bar.applyColor("#00d9ff", false)
            verify(bar.isPopOpen(pop), "the panel did not ask to close")
            compare(colour(pop.currentColor), "#00d9ff")
            host.editor.undo()
            compare(colour(item.fillColor), "#ffffff")
            compare(colour(pop.currentColor), "#ffffff")
            host.editor.redo()
            compare(colour(pop.currentColor), "#00d9ff")
        }

        // Opening a colour pop shows the item's colour and changes nothing.
        function test_openingColourPopsChangesNothing_data() {
            return [
                { tag: "memo text colour", kind: "memo", bar: _memoBar, open: b => b.openColorPop(false, null) },
                { tag: "shape fill", kind: "rect", bar: _shapeBar,
                  open: b => b.toggleColorPop(true, MVLStyle.fillColorModel, b.fillButton) },
                { tag: "line colour", kind: "line", bar: _lineBar,
                  open: b => b.toggleColorPop(false, MVLStyle.standardColorModel, null) },
            ]
        }

        function test_openingColourPopsChangesNothing(data) {
            const item = insert(data.kind)
            const bar = makeBar(data.bar, item)
            const count = host.commands.count
            probe.clearHooks()
            data.open(bar)
            verify(bar.isPopOpen(bar.colorPop))
            wait(50)
            compare(host.commands.count, count)
            compare(analytics.events, [])
            verify(probe.hooks().indexOf("notifyUpdateItems") < 0)
        }

        // Colour presets: the fill list (with transparency) for a fillable shape's outline,
        // the standard list for a line.
        function test_linePresetsFollowFilling() {
            const shape = makeBar(_shapeBar, insert("rect"))
            verify(shape.canFill)
            compare(shape.linePresetModel(), MVLStyle.fillColorModel)
            const line = makeBar(_lineBar, insert("line"))
            line.toggleColorPop(false, MVLStyle.standardColorModel, null)
            compare(line.colorPop.presetModel, MVLStyle.standardColorModel)
        }
    }
}
