import QtQuick
import QtTest
import Mirvale
import Mirvale.Models
import Mirvale.SideToolbars

// Links from users and documents: the link pop inserts only web addresses (a YouTube address
// always as a YouTube item), the link bars open only web links, and a slides title is shown as
// the text it is, never as markup that fetches pictures.
Item {
    id: _root

    width: 1280
    height: 720

    Component { id: _editorComponent; BarsEditor {} }
    Component { id: _analyticsComponent; AnalyticsRecorder {} }
    Component { id: _urlPop; MVLUrlInputPop {} }
    Component { id: _bookmarkBar; MVLBookmarkSideToolBar {} }
    Component { id: _youtubeBar; MVLYoutubeSideToolBar {} }
    Component { id: _slidesBar; MVLImageSlidesSideToolBar {} }

    TestCase {
        id: _test

        name: "Links"
        when: windowShown

        property var host: null
        property var analytics: null

        function init() {
            host = createTemporaryObject(_editorComponent, _root)
            analytics = createTemporaryObject(_analyticsComponent, _test)
            tryVerify(() => host.page !== null)
        }

        function makePop(isYoutube) {
            const pop = createTemporaryObject(_urlPop, host.editor, { isYoutube: isYoutube, analytics: analytics })
            verify(pop)
            pop.open()
            tryVerify(() => pop.opened)
            return pop
        }

        function test_urlPop_data() {
            const youtube = "https://www.youtube.com/watch?v=dQw4w9WgXcQ"
            return [
                { tag: "script link", youtube: false, text: "javascript:alert(1)", kind: "" },
                { tag: "file url", youtube: false, text: "file:///etc/passwd", kind: "" },
                { tag: "bare path", youtube: false, text: "/etc/passwd", kind: "" },
                { tag: "ftp", youtube: false, text: "ftp://example.org/file", kind: "" },
                { tag: "host only", youtube: false, text: "example.org", kind: "bookmark",
                  url: "http://example.org" },
                { tag: "https bookmark", youtube: false, text: "https://example.org/a?b=1", kind: "bookmark",
                  url: "https://example.org/a?b=1" },
                { tag: "youtube in the bookmark pop", youtube: false, text: youtube, kind: "youtube", url: youtube },
                { tag: "youtube", youtube: true, text: youtube, kind: "youtube", url: youtube },
                { tag: "web page in the youtube pop", youtube: true, text: "https://example.org", kind: "" },
                { tag: "script link in the youtube pop", youtube: true, text: "javascript:alert(1)", kind: "" },
            ]
        }

        function test_urlPop(data) {
            const pop = makePop(data.youtube)
            const count = host.page.items.count
            pop.field.text = data.text
            pop.apply()
            if (data.kind === "") {
                verify(pop.isWarningShown, "the warning shows")
                verify(pop.opened, "the pop stays open")
                compare(host.page.items.count, count, "nothing inserted")
                compare(analytics.events, [])
                return
            }
            compare(host.page.items.count, count + 1)
            const item = host.lastItem()
            compare(item.type, data.kind === "youtube" ? MVLModuleItem.TypeYoutube : MVLModuleItem.TypeBookmark)
            compare(String(item.linkUrl).replace(/\/$/, ""), data.url.replace(/\/$/, ""))
            compare(analytics.events, [["fire", MVLDataCollection.B_IMPORT, MVLDataCollection.IMPORT_FILE,
                                        data.kind === "youtube" ? "youtube" : "link"]])
            tryVerify(() => !pop.opened)
        }

        // After a refused entry, a good one is inserted but not counted while the warning shows.
        function test_entryAfterWarningIsNotCounted() {
            const pop = makePop(false)
            pop.field.text = "javascript:alert(1)"
            pop.apply()
            verify(pop.isWarningShown)
            pop.field.text = "https://example.org"
            verify(pop.apply())
            compare(host.lastItem().type, MVLModuleItem.TypeBookmark)
            compare(analytics.events, [])
            tryVerify(() => !pop.opened)
            verify(!pop.isWarningShown, "closing hides the warning")
            compare(pop.field.text, "")
        }

        // Documents carry links of any scheme; only web links reach the system's browser.
        function test_openLink_data() {
            return [
                { tag: "https", bar: _bookmarkBar, url: "https://example.org/", opened: true, name: "bookmark_newtab" },
                { tag: "http", bar: _youtubeBar, url: "http://example.org/", opened: true, name: "viewport_newtab" },
                { tag: "file", bar: _bookmarkBar, url: "file:///etc/passwd", opened: false, name: "bookmark_newtab" },
                { tag: "script", bar: _bookmarkBar, url: "javascript:alert(1)", opened: false, name: "bookmark_newtab" },
                { tag: "program", bar: _youtubeBar, url: "smb://server/share/run.desktop", opened: false,
                  name: "viewport_newtab" },
            ]
        }

        function test_openLink(data) {
            host.editor.insertBookmark("https://example.org/")
            const item = host.lastItem()
            item.linkUrl = data.url
            const opened = []
            const bar = createTemporaryObject(data.bar, host, {
                model: item, analytics: analytics, openExternally: url => { opened.push(String(url)); return true }
            })
            if (!data.opened)
                ignoreWarning(new RegExp("^\\[FAIL\\] refused to open a link"))
            bar.openLink()
            compare(opened, data.opened ? [data.url] : [])
            compare(analytics.events, [["select", MVLDataCollection.OBJECT_FUNCTION, data.name]])
        }

        // A read-only bookmark keeps only its open button.
        function test_readOnlyBookmark() {
            host.editor.insertBookmark("https://example.org/")
            const item = host.lastItem()
            item.isReadOnly = true
            const bar = createTemporaryObject(_bookmarkBar, host, { model: item })
            verify(!bar.showLock && !bar.showDelete && !bar.showMore)
            compare(bar.width, 64 * MVLStyle.uiScaleFactor)
        }

        // A title with markup is shown as written and loads nothing.
        function test_slidesTitleIsPlainText() {
            const title = "<b>x</b><img src=\"" + probe.serverUrl("/image.png") + "\">"
            const item = Mirvale.module.createItemModel(MVLModuleItem.TypeSlides, _test)
            item.title = title
            const bar = createTemporaryObject(_slidesBar, host, { model: item })
            bar.visible = true
            const label = findChild(bar, "slidesTitle")
            verify(label)
            compare(label.text, title)
            compare(label.textFormat, Text.PlainText)
            waitForRendering(bar)
            wait(300)
            compare(probe.requestCount(), 0, "nothing fetched")
            item.destroy()
        }

        // Previous on the first slide is dimmed and does nothing; next moves on.
        function test_slideSteps() {
            const item = Mirvale.module.createItemModel(MVLModuleItem.TypeSlides, _test)
            item.images = [{ url: "file:///a.png" }, { url: "file:///b.png" }]
            item.currentIndex = 0
            const bar = createTemporaryObject(_slidesBar, host, { model: item, analytics: analytics })
            compare(findChild(bar, "previousButton").opacity, 0.5)
            bar.step(-1)
            compare(item.currentIndex, 0)
            compare(analytics.events, [])
            bar.step(1)
            compare(item.currentIndex, 1)
            compare(findChild(bar, "slideIndicator").text, "2/2")
            compare(findChild(bar, "nextButton").opacity, 0.5)
            compare(analytics.events, [["select", MVLDataCollection.OBJECT_FUNCTION, "leftrightarrow"]])
            item.destroy()
        }
    }
}
