import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views
import Mirvale.Multimedia
import "qrc:/qml/Mirvale/Views/MVLMediaTime.js" as MediaTime

// The video view over a real clip: playback, pause with a still picture, seeking, the speed pop,
// sizing from the clip's metadata, damaged clips and clips outside the temporary folder.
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
        MVLVideoModel {}
    }
    Component {
        id: _viewComponent
        MVLVideoView {
            width: 480
            height: 360
        }
    }

    TestCase {
        name: "VideoView"
        when: windowShown

        function makeView(url, size) {
            const model = createTemporaryObject(_modelComponent, _root)
            if (size)
                model.size = size
            model.url = url
            const view = createTemporaryObject(_viewComponent, _root)
            view.host.canvas = _canvas
            view.host.editor = _editor
            view.model = model
            view.onApplyFromModel(model)
            waitForRendering(view)
            return view
        }

        function cleanup() {
            _editor.mediaRateController.close()
            _editor.mediaVolumeController.close()
            _editor.warnings = []
            _editor.toolBar.hasImportError = false
            _editor.isPageNavigatorShown = false
            _editor.navigatorHides = 0
        }

        function findChild(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function startPlaying(view) {
            view.play()
            tryCompare(view, "isPlaying", true, 10000)
            tryVerify(() => view.video.position > 300, 5000, "the position advances")
        }

        function test_playbackAdvances() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            startPlaying(view)
            compare(findChild(view, "durationText").text, "00:02")
        }

        function test_pauseKeepsStill() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            startPlaying(view)
            view.pause()
            tryCompare(view.video, "playbackState", MVLMultimedia.PausedState)
            verify(view.stillVisible)
            const at = view.video.position
            wait(400)
            compare(view.video.position, at)
            // The still shows the clip's frame, not the empty grey area.
            const still = findChild(view, "stillPicture")
            const image = grabImage(still)
            let coloured = 0
            for (let x = 10; x < still.width; x += 20) {
                const c = image.pixel(x, still.height / 2)
                if (Math.abs(c.r - c.g) > 0.2 || Math.abs(c.g - c.b) > 0.2)
                    ++coloured
            }
            verify(coloured > 3, "coloured test bars in the still: " + coloured)
            view.play()
            tryCompare(view, "stillVisible", false)
        }

        function test_seekWhilePaused() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            tryVerify(() => view.video.status === MVLMultimedia.Loaded || view.video.status === MVLMultimedia.Buffered, 10000)
            view.seek(1500)
            tryVerify(() => Math.abs(view.video.position - 1500) < 100, 5000)
            compare(findChild(view, "positionText").text, "00:01")
        }

        function test_ratePopHighlightsCurrentRate() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            startPlaying(view)
            view.video.playbackRate = 1.5
            mouseClick(findChild(view, "speedButton"))
            const pop = _editor.mediaRateController
            verify(pop.visible)
            compare(pop.currentView, view)
            compare(pop.currentText, "1.5")
            verify(findChild(pop, "rate_1.5").highlighted)
            verify(!findChild(pop, "rate_1.0").highlighted)
            mouseClick(findChild(pop, "rate_2.0"))
            compare(view.video.playbackRate, 2)
            compare(view.speedText, "2.0 X")
            verify(!pop.visible)
            tryCompare(view, "isPlaying", true)
        }

        function test_speedButtonToggles() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            const button = findChild(view, "speedButton")
            mouseClick(button)
            verify(_editor.mediaRateController.visible)
            mouseClick(button)
            verify(!_editor.mediaRateController.visible)
            mouseClick(button)
            view.width = 500
            verify(!_editor.mediaRateController.visible, "a width change closes the pop")
        }

        function test_volumePopSetsVolume() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            mouseClick(findChild(view, "volumeButton"))
            const pop = _editor.mediaVolumeController
            verify(pop.visible)
            waitForRendering(pop)
            const slider = findChild(pop, "volumeSlider")
            mousePress(slider, slider.width / 2, slider.height - slider.bottomPadding - 2)
            mouseMove(slider, slider.width / 2, slider.topPadding + slider.availableHeight * 0.75, -1, Qt.LeftButton)
            mouseRelease(slider, slider.width / 2, slider.topPadding + slider.availableHeight * 0.75)
            verify(Math.abs(view.video.volume - 0.25) < 0.1, "volume " + view.video.volume)
        }

        function test_newItemSizedFromMetaData() {
            const view = makeView(fixtures.clip)
            const model = view.model
            tryVerify(() => model.width > 0, 10000)
            // 320 × 240 plus the 104-pixel bar, widened to the minimum width, centred in 1920 × 1080.
            compare(model.size, Qt.size(372, 344))
            compare(model.position, Qt.point((1920 - 372) / 2, (1080 - 344) / 2))
        }

        function test_fittedSize_data() {
            const minimum = Qt.size(372, 237), visible = Qt.rect(0, 0, 1920, 1080)
            return [
                { tag: "small clip", res: Qt.size(320, 240), known: true, size: Qt.size(372, 344) },
                { tag: "no resolution", res: Qt.size(800, 450), known: false, size: Qt.size(372, 341) },
                { tag: "full HD reaches the edge", res: Qt.size(1920, 1080), known: true,
                  size: Qt.size(1920 * 0.8 * 1080 / 1184, 1080 * 0.8) },
                { tag: "tiny clip grows", res: Qt.size(100, 20), known: true,
                  size: Qt.size(372, 124 * 372 / 100) }
            ]
        }

        function test_fittedSize(data) {
            const size = MediaTime.fittedVideoSize(data.res, data.known, 104, Qt.rect(0, 0, 1920, 1080),
                                                   Qt.size(372, 237))
            fuzzyCompare(size.width, Math.max(372, data.size.width), 0.01)
            fuzzyCompare(size.height, Math.max(237, data.size.height), 0.01)
        }

        function test_damagedClipShowsPicture() {
            const view = makeView(fixtures.damagedClip, Qt.size(480, 360))
            view.play()
            tryCompare(view, "isDamaged", true, 10000)
            compare(_editor.warnings.length, 1)
            verify(_editor.toolBar.hasImportError)
        }

        function test_clipOutsideTemporaryFolderRefused() {
            ignoreWarning(new RegExp("\\[SKIP\\] media outside the temporary folder"))
            const view = makeView(fixtures.outsideClip, Qt.size(480, 360))
            compare(view.video.source.toString(), "")
            view.play()
            wait(300)
            verify(!view.isPlaying)
        }

        function test_pageTurnPauses() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            startPlaying(view)
            _canvas.pageIndexChanged()
            tryCompare(view.video, "playbackState", MVLMultimedia.PausedState)
            verify(view.stillVisible)
        }

        // Playing closes the page navigator and the thumbnail strip; either opening while the
        // video plays pauses it on its current frame.
        function test_pageNavigatorsAndPlayback() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            _editor.isPageNavigatorShown = true
            startPlaying(view)
            compare(_editor.navigatorHides, 1)
            verify(!_editor.isPageNavigatorShown)
            _editor.isPageNavigatorShown = true
            tryCompare(view.video, "playbackState", MVLMultimedia.PausedState)
            verify(view.stillVisible)
        }

        function test_mirroredProperties() {
            const view = makeView(fixtures.clip, Qt.size(480, 360))
            view.model.fillMode = MVLVideoModel.FillCrop
            compare(view.fillMode, MVLVideoModel.FillCrop)
            view.fillMode = MVLVideoModel.FillFit
            view.onApplyToModel(view.model)
            compare(view.model.fillMode, MVLVideoModel.FillFit)
        }

        function test_timeFormat_data() {
            return [
                { tag: "zero", ms: 0, text: "00:00" },
                { tag: "minutes", ms: 61500, text: "01:01" },
                { tag: "hours", ms: 3723000, text: "01:02:03" }
            ]
        }

        function test_timeFormat(data) {
            compare(MediaTime.format(data.ms), data.text)
        }
    }
}
