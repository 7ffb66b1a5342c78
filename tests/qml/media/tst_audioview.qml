import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Multimedia

// The audio view over a real WAV tone: its two looks, playback, page turns, damaged files.
Item {
    id: _root
    width: 800
    height: 600

    StandInCanvas {
        id: _canvas
    }
    StandInEditor {
        id: _editor
    }

    Component {
        id: _modelComponent
        MVLAudioModel {}
    }
    Component {
        id: _viewComponent
        MVLAudioView {}
    }

    TestCase {
        name: "AudioView"
        when: windowShown

        function makeView(url) {
            const model = createTemporaryObject(_modelComponent, _root)
            model.url = url
            const view = createTemporaryObject(_viewComponent, _root)
            view.host.canvas = _canvas
            view.host.editor = _editor
            view.model = model
            view.onApplyFromModel(model)
            waitForRendering(view)
            return view
        }

        function findChild(item, name) {
            if (item.objectName === name && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function cleanup() {
            _editor.warnings = []
            _editor.toolBar.hasImportError = false
            _editor.mediaRateController.close()
        }

        function test_looksBySize_data() {
            return [
                { tag: "folded", size: MVLAudioModel.SizeS, w: 124, h: 104, title: false },
                { tag: "full", size: MVLAudioModel.SizeM, w: 516, h: 104, title: true }
            ]
        }

        function test_looksBySize(data) {
            const view = makeView(fixtures.tone)
            view.model.audioSize = data.size
            fuzzyCompare(view.width, data.w, 0.01)
            compare(view.height, data.h)
            fuzzyCompare(view.model.width, data.w, 0.01)
            compare(view.model.height, data.h)
            compare(findChild(view, "titleText") !== null, data.title)
            verify(findChild(view, "playButton") !== null)
        }

        function test_foldAndUnfoldButtons() {
            const view = makeView(fixtures.tone)
            mouseClick(findChild(view, "foldButton"))
            compare(view.model.audioSize, MVLAudioModel.SizeS)
            fuzzyCompare(view.width, 124, 0.01)
            mouseClick(findChild(view, "unfoldButton"))
            compare(view.model.audioSize, MVLAudioModel.SizeM)
            compare(view.width, 516)
        }

        function test_titleFallsBackToFileName() {
            const view = makeView(fixtures.tone)
            compare(findChild(view, "titleText").text, "tone.wav")
            view.model.title = "<b>Lesson</b>"
            compare(findChild(view, "titleText").text, "<b>Lesson</b>")
            compare(findChild(view, "titleText").textFormat, Text.PlainText)
        }

        function test_playsAndPageTurnRewinds() {
            const view = makeView(fixtures.tone)
            mouseClick(findChild(view, "playButton"))
            tryCompare(view, "isPlaying", true, 10000)
            tryVerify(() => view.audio.position > 300, 5000, "the position advances")
            _canvas.pageIndexChanged()
            tryCompare(view, "isPlaying", false)
            tryCompare(view.audio, "position", 0)
        }

        function test_speedPopFollowsRate() {
            const view = makeView(fixtures.tone)
            view.audio.playbackRate = 0.75
            mouseClick(findChild(view, "speedButton"))
            compare(_editor.mediaRateController.currentText, "0.75")
        }

        function test_damagedFileShowsPicture() {
            const view = makeView(fixtures.damagedClip)
            view.play()
            tryCompare(view, "isDamaged", true, 10000)
            compare(_editor.warnings.length, 1)
            verify(_editor.toolBar.hasImportError)
        }

        function test_fileOutsideTemporaryFolderRefused() {
            ignoreWarning(new RegExp("\\[SKIP\\] media outside the temporary folder"))
            const view = makeView(fixtures.outsideClip)
            compare(view.audio.source.toString(), "")
        }

        function test_mirroredProperties() {
            const view = makeView(fixtures.tone)
            view.model.title = "Song"
            compare(view.title, "Song")
            view.title = "Other"
            view.audioSize = MVLAudioModel.SizeS
            view.onApplyToModel(view.model)
            compare(view.model.title, "Other")
            compare(view.model.audioSize, MVLAudioModel.SizeS)
        }
    }
}
