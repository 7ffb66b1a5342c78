import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The YouTube view on a local stand-in of the player page, which records every youtube_* call
// (window.calls) with its arguments and their types.
Item {
    id: _root
    width: 800
    height: 700

    StandInCanvas {
        id: _canvas
    }
    StandInEditor {
        id: _editor
    }

    // A cloud that keeps every details request unanswered until the test answers it.
    Item {
        id: _cloud
        property var pending: []
        function getMetaInfo(url, callback) { pending = pending.concat([{ url: String(url), callback: callback }]) }
        function downloadFile(url, target, callback) { callback(false) }
    }

    Component {
        id: _modelComponent
        MVLYoutubeModel {}
    }
    Component {
        id: _viewComponent
        MVLYoutubeView {}
    }

    TestCase {
        name: "YoutubeView"
        when: windowShown

        function initTestCase() {
            // The player and the details need the network; this machine's state must not matter.
            MVLContext.isNetworkAccessible = true
        }

        function cleanup() {
            MVLContext.isNetworkAccessible = true
            _editor.toolBar.isBarOpened = false
            _cloud.pending = []
        }

        function makeView(props, cloud) {
            const model = createTemporaryObject(_modelComponent, _root)
            model.size = Qt.size(640, 600)
            for (const key in props)
                model[key] = props[key]
            const view = createTemporaryObject(_viewComponent, _root)
            view.host.canvas = _canvas
            view.host.editor = _editor
            if (cloud)
                view.host.cloud = cloud
            view.model = model
            view.onApplyFromModel(model)
            return view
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

        function pageValue(view, script) {
            let result = undefined, done = false
            view.playerPage().runJavaScript(script, value => { result = value; done = true })
            tryVerify(() => done, 5000)
            return result
        }

        function callsOf(view, name) {
            const calls = JSON.parse(pageValue(view, "JSON.stringify(window.calls)"))
            return calls.filter(c => c.name === name)
        }

        function openPlayer(view) {
            _canvas.select([view.model])
            mouseClick(findChild(view, "playIcon"))
            verify(view.isPlayerShown)
            tryCompare(view, "isPlayerReady", true, 20000)
            verify(view.isPlayerShown)
        }

        function test_loadGetsIdStartLoopsAndVolume() {
            const view = makeView({ videoId: "aB3_-xYz012",
                                    linkUrl: "https://www.youtube.com/watch?v=aB3_-xYz012&t=90s" })
            view.loops = 2
            view.volume = 40
            openPlayer(view)
            tryVerify(() => callsOf(view, "youtube_load").length > 0, 5000)
            const load = callsOf(view, "youtube_load")[0]
            compare(load.args, ["aB3_-xYz012", 90, 2, true, false, 40])
            compare(load.types, ["string", "number", "number", "boolean", "boolean", "number"])
        }

        function test_videoIdFromLink() {
            const view = makeView({ linkUrl: "https://youtu.be/aB3_-xYz012" })
            compare(view.model.videoId, "aB3_-xYz012")
            compare(view.videoId, "aB3_-xYz012")
        }

        function test_hostileIdNeverRuns() {
            const view = makeView({ videoId: "aB3_-xYz012" })
            openPlayer(view)
            tryVerify(() => callsOf(view, "youtube_load").length === 1, 5000)
            ignoreWarning(new RegExp("\\[SKIP\\] not a video id"))
            view.model.videoId = "x\");window.hacked=1;document.title=(\""
            wait(300)
            compare(callsOf(view, "youtube_load").length, 1)
            compare(pageValue(view, "String(window.hacked)"), "undefined")
        }

        function test_selectionChangeStopsAndShowsThumbnail() {
            const view = makeView({ videoId: "aB3_-xYz012" })
            openPlayer(view)
            _canvas.select([])
            tryCompare(view, "isPlayerShown", false)
            verify(findChild(view, "thumbnailFace").visible)
            const plays = callsOf(view, "youtube_play")
            compare(plays.length, 1)
            compare(plays[0].args, [false])
        }

        function test_toolbarPopStopsThePlayer() {
            const view = makeView({ videoId: "aB3_-xYz012" })
            openPlayer(view)
            _editor.toolBar.isBarOpened = true
            tryCompare(view, "isPlayerShown", false)
            verify(findChild(view, "thumbnailFace").visible)
            const plays = callsOf(view, "youtube_play")
            compare(plays.length, 1)
            compare(plays[0].args, [false])
            // Closing the pop starts nothing.
            _editor.toolBar.isBarOpened = false
            wait(50)
            verify(!view.isPlayerShown)
            compare(callsOf(view, "youtube_play").length, 1)
        }

        function test_networkLossEndsLoading() {
            const view = makeView({ videoId: "aB3_-xYz012" }, _cloud)
            compare(_cloud.pending.length, 1)
            compare(_cloud.pending[0].url, "https://www.youtube.com/watch?v=aB3_-xYz012")
            verify(view.isLoading)
            verify(findChild(view, "loadingOverlay").visible)
            MVLContext.isNetworkAccessible = false
            verify(!view.isLoading)
            verify(!findChild(view, "loadingOverlay").visible)
            // Offline the play icon does nothing.
            _canvas.select([view.model])
            mouseClick(findChild(view, "playIcon"))
            verify(!view.isPlayerShown)
            // Back online the missing details are asked for again.
            MVLContext.isNetworkAccessible = true
            compare(_cloud.pending.length, 2)
            verify(view.isLoading)
            _cloud.pending[1].callback(true, { title: "Back", image: "" })
            verify(!view.isLoading)
            compare(view.model.title, "Back")
        }

        function test_offlineAsksNothing() {
            MVLContext.isNetworkAccessible = false
            const view = makeView({ videoId: "aB3_-xYz012" }, _cloud)
            compare(_cloud.pending.length, 0)
            verify(!view.isLoading)
        }

        function test_playOnUnselectedItem_data() {
            return [
                { tag: "selection granted: selects only", grants: true, shown: false, selected: true },
                { tag: "selection refused: plays", grants: false, shown: true, selected: false }
            ]
        }

        function test_playOnUnselectedItem(data) {
            const view = makeView({ videoId: "aB3_-xYz012" })
            _canvas.select([])
            _canvas.grants = data.grants
            mouseClick(findChild(view, "playIcon"))
            _canvas.grants = true
            compare(view.isPlayerShown, data.shown)
            compare(_canvas.selection.models.indexOf(view.model) >= 0, data.selected)
        }

        function test_playOnlyInSelectMode() {
            const view = makeView({ videoId: "aB3_-xYz012" })
            _canvas.select([view.model])
            _canvas.mode = 1
            mouseClick(findChild(view, "playIcon"))
            _canvas.mode = 0
            verify(!view.isPlayerShown)
        }

        function test_startFromLink_data() {
            return [
                { tag: "seconds with s", link: "https://www.youtube.com/watch?v=aB3_-xYz012&t=90s", start: 90 },
                { tag: "plain seconds", link: "https://youtu.be/aB3_-xYz012?t=75", start: 75 },
                { tag: "none", link: "https://youtu.be/aB3_-xYz012", start: 0 },
                { tag: "not a number", link: "https://youtu.be/aB3_-xYz012?t=1);x(", start: 0 },
                { tag: "negative", link: "https://youtu.be/aB3_-xYz012?t=-5", start: 0 }
            ]
        }

        function test_startFromLink(data) {
            const view = makeView({ linkUrl: data.link })
            compare(view.start, data.start)
        }

        function test_titleShownAsPlainText() {
            const view = makeView({ videoId: "aB3_-xYz012",
                                    title: "Tom &amp; Jerry <img src=\"http://example.com/x.png\">" })
            const text = findChild(view, "titleText")
            compare(text.textFormat, Text.PlainText)
            verify(text.text.indexOf("<img") < 0)
            verify(text.text.indexOf("Tom & Jerry") === 0)
        }

        function test_mirroredProperties() {
            const view = makeView({ videoId: "aB3_-xYz012" })
            view.model.title = "T"
            view.model.thumbnailUrl = fixtures.tempFolder + "/thumb.png"
            compare(view.title, "T")
            compare(view.thumbnailUrl, view.model.thumbnailUrl)
            view.title = "U"
            view.onApplyToModel(view.model)
            compare(view.model.title, "U")
        }
    }
}
