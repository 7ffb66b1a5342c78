import QtQuick
import Mirvale
import Mirvale.Models

// The view of a picture item: the model's image, flipped and fitted as the model says, cropped
// to the model's clip. Pictures stored in a room ("cloud" URLs) are downloaded first (three
// tries) and then cropped. A picture that cannot be shown keeps its item: a supported image
// shows the damaged-file picture with a load warning; another kind of file shows the
// unsupported-items warning. A failed download is never a reason to delete the item: the
// failure may be transient and the item belongs to the document.
Item {
    id: _self

    property MVLImageModel model
    property point frameMargins: Qt.point(0, 0)

    property url url
    property int postureMode: MVLImageModel.PostureByPosition
    property int flipMode: MVLImageModel.FlipNone
    // The clip this view shows (fractions of the source image); the model's may change under it.
    property rect sourceClipRect: Qt.rect(0, 0, 1, 1)

    // Where room pictures come from (the cloud view); tests give their own.
    property var cloud: Mirvale.cloud ?? null
    // How often a room picture is asked for before the view gives up.
    readonly property int maxDownloads: 3

    readonly property bool isCloudUrl: isCloud(url)
    readonly property bool isGif: /\.gif$/i.test(String(url))
    readonly property string suffix: {
        const m = /\.([A-Za-z0-9]+)$/.exec(String(url).replace(/[?#].*$/, ""))
        return m ? m[1].toLowerCase() : ""
    }
    readonly property bool isSupportedSuffix: ["jpg", "jpeg", "png", "bmp", "gif", "svg"].indexOf(suffix) >= 0
    readonly property bool isLoading: isDownloading || isCropping
        || (_loader.item !== null && _loader.item.status === Image.Loading)
    property bool isDownloading: false
    property bool isCropping: false
    property int downloadAttempts: 0
    // The damaged-file picture replaces the image.
    property bool showsDamaged: false
    // The last warning this view raised, empty when none.
    property string loadWarning: ""
    readonly property alias image: _loader.item

    readonly property string damagedWarning: qsTr("Some objects in the file may be lost or damaged.")
    readonly property string unsupportedWarning: qsTr("Unsupported item(s) are found and unable to display in the whiteboard.")

    function onApplyFromModel(model) {
        postureMode = model.postureMode
        flipMode = model.flipMode
        sourceClipRect = model.sourceClipRect
        url = model.url
    }

    function onApplyToModel(model) {
        model.url = url
        model.postureMode = postureMode
        model.flipMode = flipMode
    }

    function isCloud(u) {
        return String(u).toLowerCase().startsWith("cloud:")
    }

    function toolBar() {
        return Mirvale.editor ? Mirvale.editor.toolBar : null
    }

    // A picture that cannot be shown: warn once, and show the damaged-file picture for a kind
    // of image the program supports.
    function reportLoadFailure(supported) {
        showsDamaged = supported
        loadWarning = supported ? damagedWarning : unsupportedWarning
        const bar = toolBar()
        if (supported && bar && "importError" in bar)
            bar.importError = true
        if (bar && bar.showLoadWarning)
            bar.showLoadWarning(loadWarning)
        console.warn("[FAIL] image not shown:", String(url).slice(0, 200))
    }

    function onImageStatus(status) {
        if (status !== Image.Error)
            return
        if (isCloud(url)) {
            download()
            return
        }
        const scheme = String(url).split(":")[0].toLowerCase()
        if (scheme === "file" || scheme === "qrc")
            reportLoadFailure(/\.(jpe?g|png|bmp|gif|svg)$/i.test(String(url).replace(/[?#].*$/, "")))
    }

    // Asks the cloud for a room picture; a failed answer is asked again up to maxDownloads
    // times in all, then the damaged-file picture stays.
    function download() {
        if (isDownloading || !model)
            return
        if (!cloud || downloadAttempts >= maxDownloads) {
            reportLoadFailure(true)
            return
        }
        isDownloading = true
        ++downloadAttempts
        const asked = url
        cloud.getCloudFile(asked, function (localUrl) {
            if (!_self || String(asked) !== String(_self.url))
                return
            _self.isDownloading = false
            if (String(localUrl ?? "") === "") {
                _self.download()
                return
            }
            _self.crop(localUrl)
        })
    }

    // Crops `source` to the model's clip through the context; the model then points at the
    // result. A crop asked for again meanwhile is redone.
    property bool cropAgain: false
    function crop(source) {
        if (isCropping) {
            cropAgain = true
            return
        }
        const clip = model.sourceClipRect
        isCropping = true
        model.sourceUrl = source
        MVLContext.cropImage(source, clip.x, clip.y, clip.width, clip.height, function (result) {
            if (!_self || !_self.model)
                return
            _self.isCropping = false
            if (String(result ?? "") === "") {
                _self.reportLoadFailure(true)
                return
            }
            _self.showsDamaged = false
            _self.model.url = result
            _self.model.fileName = String(result).split("/").pop()
            if (_self.cropAgain) {
                _self.cropAgain = false
                _self.crop(_self.model.sourceUrl)
            }
        })
    }

    function sameRect(a, b) {
        return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height
    }

    function onModelClipChanged() {
        const clip = model.sourceClipRect
        if (sameRect(clip, sourceClipRect))
            return
        sourceClipRect = clip
        if (isCloud(url)) {
            download()
            return
        }
        const source = String(model.sourceUrl) !== "" && MVLContext.urlValid(model.sourceUrl)
            ? model.sourceUrl : model.url
        crop(source)
    }

    // Bound after being filled: a room picture is fetched once the model is known.
    onModelChanged: {
        if (model && isCloud(url))
            download()
    }

    onUrlChanged: {
        showsDamaged = false
        loadWarning = ""
        downloadAttempts = 0
        if (model && isCloud(url))
            download()
    }

    // Shown and hidden through its opacity: on a page that is not the current one the page view
    // is hidden, and an item that becomes visible under a hidden parent is left out of the page's
    // pictures (the thumbnails) until the page is shown once; an opacity change is not.
    Item {
        id: _content
        anchors.fill: parent
        opacity: !_self.isLoading && !_self.isCloudUrl && !_self.showsDamaged ? 1 : 0
        // Mirrored and turned as the flip mode says.
        rotation: _self.flipMode === MVLImageModel.FlipVertical || _self.flipMode === MVLImageModel.FlipBoth ? 180 : 0
        transform: Scale {
            origin.x: _content.width / 2
            xScale: _self.flipMode === MVLImageModel.FlipHorizontal || _self.flipMode === MVLImageModel.FlipVertical ? -1 : 1
        }

        Loader {
            id: _loader
            anchors.fill: parent
            active: String(_self.url) !== "" && !_self.isCloudUrl
            sourceComponent: _self.isGif ? _animated : _still
        }
    }

    Component {
        id: _still
        Image {
            source: _self.url
            asynchronous: true
            cache: false
            fillMode: _self.postureMode === MVLImageModel.PostureByPosition ? Image.Stretch : _self.postureMode
            sourceSize: Qt.size(Math.max(1, _self.width * 2), Math.max(1, _self.height * 2))
            onStatusChanged: _self.onImageStatus(status)
        }
    }
    Component {
        id: _animated
        AnimatedImage {
            source: _self.url
            asynchronous: true
            cache: false
            fillMode: _self.postureMode === MVLImageModel.PostureByPosition ? Image.Stretch : _self.postureMode
            onStatusChanged: _self.onImageStatus(status)
        }
    }

    // Loading: a spinner over a grey veil, at least 160 units.
    Rectangle {
        id: _loadingVeil
        anchors.centerIn: parent
        visible: _self.isLoading || (_self.isCloudUrl && !_self.showsDamaged)
        width: Math.max(160, _self.width)
        height: Math.max(160, _self.height)
        color: _self.isLoading ? "#80595959" : "transparent"
        Image {
            anchors.centerIn: parent
            width: 80
            height: 80
            sourceSize: Qt.size(80, 80)
            source: "qrc:/image/cloud/icon_loading-white_xsmall.svg"
            // Turns only while the veil shows (on a shown page): a running animation keeps the
            // window drawing frames, even for an item nobody sees.
            RotationAnimation on rotation {
                running: _loadingVeil.visible
                from: 0
                to: 360
                duration: 3000
                loops: Animation.Infinite
            }
        }
    }

    // The damaged-file picture (shown through its opacity, as the picture above).
    Rectangle {
        anchors.fill: parent
        opacity: _self.showsDamaged ? 1 : 0
        color: "#80595959"
        Image {
            anchors.centerIn: parent
            readonly property real size: 80 * Math.min(_self.width, _self.height) / 300
            width: size
            height: size
            sourceSize: Qt.size(160, 160)
            source: "qrc:/image/import_damaged_file.svg"
        }
    }

    Connections {
        target: _self.model
        function onUrlChanged() { _self.url = _self.model.url }
        function onPostureModeChanged() { _self.postureMode = _self.model.postureMode }
        function onFlipModeChanged() { _self.flipMode = _self.model.flipMode }
        function onSourceClipRectChanged() { _self.onModelClipChanged() }
    }

    Connections {
        target: MVLSceneImport
        function onInsertImageFailed(failedUrl) {
            if (String(failedUrl) === String(_self.url))
                _self.reportLoadFailure(true)
        }
    }
}
