import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Controls

// The view of a YouTube item. It shows a thumbnail face (picture, title, play icon) and, once the
// user plays it, an embedded player page driven through the page's youtube_* functions. Ids and
// numbers that reach the page come from documents and room members: they are checked and passed
// as JSON values, never pasted into script text.
Item {
    id: _self

    property MVLYoutubeModel model
    property point frameMargins: Qt.point(0, 0)
    // Mirrored from the model.
    property string videoId
    property string title
    property url thumbnailUrl
    property url linkUrl

    // Player options.
    property int loops: 0
    property bool muted: false
    property int volume: 100
    readonly property int start: startFromLink(linkUrl)
    property url playerUrl: MVLContext.env("youtube.player.url", "qrc:/youtube/player.html")

    readonly property bool isPlayerShown: _player.active && _player.visible
    readonly property bool isPlayerReady: _player.item !== null && _player.item.isPageLoaded
    property bool isLoading: false
    // Details are asked for and the player opens only while the network is reachable; losing
    // it ends the loading state, and getting it back asks again for what is missing.
    readonly property bool isNetworkAccessible: MVLContext.isNetworkAccessible
    property bool _playing: false
    property alias host: _host

    function onApplyFromModel(model) {
        videoId = model.videoId
        title = model.title
        thumbnailUrl = model.thumbnailUrl
        linkUrl = model.linkUrl
        width = model.width
        height = model.height
        _fetchMetaData()
    }

    function onApplyToModel(model) {
        model.videoId = videoId
        model.title = title
        model.thumbnailUrl = thumbnailUrl
    }

    // A YouTube video id: 11 letters, digits, "_" or "-".
    function isValidVideoId(id) {
        return typeof id === "string" && /^[A-Za-z0-9_-]{11}$/.test(id)
    }

    // The start in seconds from the link's query item "t" ("90" or "90s"); 0 when absent or bad.
    function startFromLink(link) {
        const text = link ? link.toString() : ""
        const match = /[?&#]t=([^&#]*)/.exec(text)
        if (!match)
            return 0
        let value = decodeURIComponent(match[1])
        if (value.endsWith("s"))
            value = value.slice(0, -1)
        const seconds = /^\d+$/.test(value) ? Number(value) : 0
        return isFinite(seconds) ? seconds : 0
    }

    // The web view of the player face, once it has been shown.
    function playerPage() { return _player.item }

    // Calls a function of the player page with JSON-encoded arguments.
    function callPlayer(name, args) {
        if (!_player.item || !_player.item.isPageLoaded)
            return false
        const encoded = args.map(value => JSON.stringify(value)).join(",")
        _player.item.runJavaScript(name + "(" + encoded + ")")
        return true
    }

    function syncVideo() {
        const id = _self.videoId
        if (!isValidVideoId(id)) {
            if (id !== "")
                console.warn("[SKIP] not a video id:", JSON.stringify(id))
            return
        }
        callPlayer("youtube_load", [id, Math.max(0, Math.floor(start)), Math.floor(loops),
                                    _playing, !!muted, Math.max(0, Math.min(100, Math.round(volume)))])
    }

    function stopPlaying() {
        callPlayer("youtube_play", [false])
        _playing = false
        _player.visible = false
    }

    function showPlayer() {
        // A play asked for after a selection change wins over the stop that change asked for.
        _stopTimer.stop()
        _playing = true
        _player.active = true
        _player.visible = true
        MVLContext.postUniqueLater(_self, "syncVideo", 0, _self.syncVideo)
    }

    function playClicked() {
        const canvas = _host.theCanvas
        if (canvas && canvas.mode !== 0)
            return
        if (isLoading || !isNetworkAccessible)
            return
        MVLDataCollection.fire(MVLDataCollection.B_VIDEO, MVLDataCollection.VIDEO, "play_youtube")
        if (!canvas || _host.isOnlySelected(model)) {
            showPlayer()
            return
        }
        canvas.trySelectItems([model], granted => {
            if (!granted)
                _self.showPlayer()
        })
    }

    // Fills a new item's id from its link and asks the room service for its title and picture.
    function _fetchMetaData() {
        if (!model)
            return
        if (model.videoId === "" && model.linkUrl.toString() !== "") {
            const id = MVLContext.parseYoutubeId(model.linkUrl)
            if (isValidVideoId(id))
                model.videoId = id
        }
        const cloud = _host.theCloud
        if ((model.title !== "" && model.thumbnailUrl.toString() !== "") || !cloud || !cloud.getMetaInfo
                || !isValidVideoId(model.videoId) || !isNetworkAccessible || isLoading)
            return
        isLoading = true
        const target = model
        cloud.getMetaInfo("https://www.youtube.com/watch?v=" + target.videoId, (ok, info) => {
            if (!ok || !info) {
                _self.isLoading = false
                return
            }
            target.title = String(info.title || "")
            const image = String(info.image || "")
            if (image === "" || !cloud.downloadFile) {
                _self.isLoading = false
                return
            }
            const file = MVLContext.urlResolved(MVLContext.tempFolder, MVLContext.makeUniqueName() + ".png")
            cloud.downloadFile(image, file, done => {
                target.thumbnailUrl = done ? file : ""
                _self.isLoading = false
            })
        })
    }

    onVideoIdChanged: MVLContext.postUniqueLater(_self, "syncVideo", 0, _self.syncVideo)

    onIsNetworkAccessibleChanged: {
        if (isNetworkAccessible)
            _fetchMetaData()
        else
            isLoading = false
    }

    MVLMediaHost {
        id: _host
    }

    Connections {
        target: _self.model
        function onVideoIdChanged() { _self.videoId = _self.model.videoId }
        function onTitleChanged() { _self.title = _self.model.title }
        function onThumbnailUrlChanged() { _self.thumbnailUrl = _self.model.thumbnailUrl }
        function onLinkUrlChanged() { _self.linkUrl = _self.model.linkUrl }
        function onWidthChanged() { _self.width = _self.model.width }
        function onHeightChanged() { _self.height = _self.model.height }
    }

    // Any change of the selection stops the video and brings back the thumbnail.
    Connections {
        target: _host.theCanvas ? _host.theCanvas.selection : null
        ignoreUnknownSignals: true
        function onSelectionChanged() { _stopTimer.restart() }
    }

    // Opening a pop of the toolbar stops the video too.
    Connections {
        target: _host.theEditor ? _host.theEditor.toolBar : null
        ignoreUnknownSignals: true
        function onIsBarOpenedChanged() {
            if (_host.theEditor.toolBar.isBarOpened)
                _stopTimer.restart()
        }
    }

    // Stops the video once after a burst of selection changes or pops.
    Timer {
        id: _stopTimer
        interval: 0
        onTriggered: _self.stopPlaying()
    }

    Rectangle {
        id: _thumbnailFace
        objectName: "thumbnailFace"
        anchors.fill: parent
        color: "black"
        visible: !_self.isPlayerShown

        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height * 0.8
            color: "#DDDDDD"
            visible: _thumbnail.status !== Image.Ready
        }
        Image {
            id: _thumbnail
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: _self.thumbnailUrl
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: "#9a000000" }
            }
        }
        Text {
            id: _titleText
            objectName: "titleText"
            anchors { left: parent.left; right: parent.right; bottom: _brand.top; margins: parent.height * 0.03 }
            text: MVLContext.htmlToPlainText(_self.title)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: Math.max(1, parent.height * 0.052)
        }
        Text {
            id: _brand
            anchors { left: parent.left; bottom: parent.bottom; margins: parent.height * 0.03 }
            text: "YouTube"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: Math.max(1, parent.height * 0.025)
        }
        Item {
            id: _playIcon
            objectName: "playIcon"
            anchors.centerIn: parent
            width: parent.height * 0.2
            height: width
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#cc000000"
            }
            MVLIconImage {
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width
                pictureName: "button/media/play"
                look: "light"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: _self.playClicked()
            }
        }
        Rectangle {
            objectName: "loadingOverlay"
            anchors.fill: parent
            color: "#80595959"
            visible: _self.isLoading
        }
    }

    // The player page is made when first shown, so that the web engine starts only for users of
    // the player.
    Loader {
        id: _player
        anchors.fill: parent
        active: false
        visible: false
        source: "MVLYoutubePlayer.qml"
        onLoaded: item.url = _self.playerUrl
        Connections {
            target: _player.item
            function onPageLoaded() { MVLContext.postUniqueLater(_self, "syncVideo", 0, _self.syncVideo) }
        }
    }
}
