import QtQuick
import QtTest
import QtTextToSpeech
import Mirvale
import Mirvale.Controls
import Mirvale.SideToolbars

// The text and sticky-note bars' boxes and speech: family completion as the user types, sizes
// outside the list, the note's shorter list, and reading aloud on a null sound sink.
Item {
    id: _root

    width: 1280
    height: 720

    Component { id: _editorComponent; BarsEditor {} }
    Component {
        id: _familyComponent

        MVLFontFamilyComboBox {
            width: 150
            editable: true
            model: ["Arial Black", "Courier New", "Arial", "Courier"]
        }
    }
    Component { id: _textBar; MVLTextSideToolBar { families: ["Arial", "DejaVu Sans"] } }
    Component { id: _memoBar; MVLMemoSideToolBar { families: ["Arial", "DejaVu Sans"] } }

    TestCase {
        id: _test

        name: "TextBars"
        when: windowShown

        function makeBox() {
            const box = createTemporaryObject(_familyComponent, _root, { x: 20, y: 20 })
            verify(box)
            return box
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // Each row types into the family field and presses Return.
        function test_familyCompletion_data() {
            return [
                { tag: "ari completes to the shorter Arial", typed: "ari", shown: "arial", selected: "al",
                  index: 2 },
                { tag: "case is kept as typed", typed: "COU", shown: "COUrier", selected: "rier", index: 3 },
                { tag: "a longer prefix picks the longer family", typed: "arial b", shown: "arial black",
                  selected: "lack", index: 0 },
                { tag: "nothing starts with it", typed: "xy", shown: "xy", selected: "", index: -1 },
            ]
        }

        function test_familyCompletion(data) {
            const box = makeBox()
            box.currentIndex = 1
            let activated = []
            let accepted = 0
            box.activated.connect(i => activated.push(i))
            box.accepted.connect(() => ++accepted)
            mouseClick(box, 20, box.height / 2)
            verify(box.isEditing)
            compare(box.field.selectedText, box.displayText, "the whole text is selected")
            typeText(data.typed)
            compare(box.field.text.toLowerCase(), data.shown.toLowerCase())
            compare(box.field.text.substring(0, data.typed.length), data.typed)
            compare(box.field.selectedText.toLowerCase(), data.selected)
            keyClick(Qt.Key_Return)
            verify(!box.isEditing)
            compare(accepted, 1)
            compare(activated, data.index >= 0 ? [data.index] : [])
            compare(box.currentIndex, data.index >= 0 ? data.index : 1)
        }

        // Backspace takes the completion back instead of completing again.
        function test_backspaceDoesNotComplete() {
            const box = makeBox()
            box.currentIndex = 1
            mouseClick(box, 20, box.height / 2)
            typeText("ari")
            compare(box.field.text, "arial")
            keyClick(Qt.Key_Backspace)
            compare(box.field.text, "ari")
            keyClick(Qt.Key_Return)
            compare(box.currentIndex, 1, "no family is named \"ari\"")
            verify(!box.isEditing)
        }

        // A size outside the list is shown as it is, with the list on the default 24.
        function test_sizeOutsideTheList() {
            const host = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => host.page !== null)
            host.editor.insertText("twenty")
            host.editor.finishEditing()
            const item = host.lastItem()
            const font = item.font
            font.pixelSize = 20
            font.family = "Nowhere Sans"
            item.font = font
            const bar = createTemporaryObject(_textBar, host, { model: item })
            compare(bar.sizeBox.displayText, "20")
            compare(bar.sizeBox.currentIndex, 4)
            compare(bar.sizeBox.model[bar.sizeBox.currentIndex], 24)
            // A family that is not installed keeps its name in the box.
            compare(bar.familyBox.displayText, "Nowhere Sans")
        }

        // A note offers the sizes up to 144.
        function test_noteSizesStopAt144() {
            const host = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => host.page !== null)
            host.editor.insertMemo("note")
            host.editor.finishEditing()
            const bar = createTemporaryObject(_memoBar, host, { model: host.lastItem() })
            const sizes = bar.sizeBox.model
            compare(sizes[sizes.length - 1], 144)
            verify(sizes.indexOf(288) < 0)
            const textBar = createTemporaryObject(_textBar, host, { model: host.lastItem() })
            verify(textBar.sizeBox.model.indexOf(288) >= 0)
        }

        // The speech engine is not made with the editor: it comes after the window's next frame,
        // or at once when asked for, and it is the one engine either way. The text bar follows it.
        function test_speechEngineMadeOnce_data() {
            return [
                { tag: "after the next frame", askFirst: false },
                { tag: "asked for before the frame", askFirst: true },
            ]
        }

        function test_speechEngineMadeOnce(data) {
            const host = createTemporaryObject(_editorComponent, _root)
            compare(host.editor.tts, null, "made with the editor")
            const bar = createTemporaryObject(_textBar, host)
            compare(bar.tts, null)
            verify(!bar.hasSpeechEngine && !bar.isSpeaking)
            let asked = null
            if (data.askFirst) {
                asked = host.editor.ttsNow()
                verify(asked, "ttsNow() made no engine")
                compare(host.editor.tts, asked)
            }
            tryVerify(() => host.editor.tts !== null, 5000, "no engine after the frame")
            const engine = host.editor.tts
            if (asked)
                compare(engine, asked)
            compare(bar.tts, engine)
            verify("text" in engine)
            waitForRendering(host)
            compare(host.editor.tts, engine, "a second engine was made")
            compare(host.editor.ttsNow(), engine)
        }

        // Reading aloud through the editor's speech engine: speaking, then stopped; hiding the
        // bar stops it too. Without an engine the button stays off.
        function test_speech() {
            const host = createTemporaryObject(_editorComponent, _root)
            tryVerify(() => host.page !== null)
            host.editor.insertText("hello there, this sentence takes a while to read aloud")
            host.editor.finishEditing()
            const item = host.lastItem()
            const tts = host.editor.ttsNow()
            const bar = createTemporaryObject(_textBar, host, { model: item })
            bar.visible = true
            tts.text = ""
            verify(!bar.speechButton.enabled, "nothing to say")
            tts.text = item.text
            if (!bar.hasSpeechEngine) {
                verify(!bar.speechButton.enabled)
                skip("no speech engine here")
            }
            verify(bar.speechButton.enabled)
            compare(bar.speechButton.tipText, "Text to Speech")
            bar.toggleSpeech()
            tryVerify(() => tts.state === TextToSpeech.Speaking, 5000)
            compare(bar.speechButton.tipText, "Stop TTS")
            verify(bar.speechButton.selected)
            bar.toggleSpeech()
            tryVerify(() => tts.state !== TextToSpeech.Speaking, 5000)
            // Spoken again: every state is kept, as a busy sound server can end the speech
            // between two looks at the engine.
            const states = []
            const keep = (state) => states.push(state)
            tts.stateChanged.connect(keep)
            bar.toggleSpeech()
            tryVerify(() => tts.state === TextToSpeech.Speaking || states.includes(TextToSpeech.Speaking), 5000)
            tts.stateChanged.disconnect(keep)
            bar.visible = false
            tryVerify(() => tts.state !== TextToSpeech.Speaking, 5000)
        }
    }
}
