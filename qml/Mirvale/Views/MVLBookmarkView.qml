import QtQuick
import Mirvale
import Mirvale.Models
import Qt5Compat.GraphicalEffects

// The view of a web bookmark: a white card with the page's picture, title, description, site
// icon and address. The card fills itself in: it asks the cloud for the link's details and
// downloads the picture and the icon into the temporary folder. Every text on the card comes
// from the web or a peer and is shown as plain text. Downloads stop after a few failures and
// the default pictures stay until the network comes back.
Item {
    id: _self

    property MVLBookmarkModel model
    property point frameMargins: Qt.point(0, 0)

    property string title
    property string description
    property url url
    // Local copies of the picture and the icon (read only: downloaded by the view).
    readonly property url thumbUrl: model ? model.thumbUrl : ""
    readonly property url favIconUrl: model ? model.favIconUrl : ""

    // Where details and files come from; tests give their own.
    property var cloud: Mirvale.cloud ?? null
    readonly property int maxDownloadFailures: 3
    property int thumbFailures: 0
    property int iconFailures: 0
    property bool isFetching: false
    // The card fetches only while the network is reachable, and tries again, with fresh download
    // tries, when it comes back.
    readonly property bool isNetworkAccessible: MVLContext.isNetworkAccessible

    function onApplyFromModel(model) {
        title = model.title
        description = model.description
        url = model.linkUrl
    }

    function onApplyToModel(model) {
        model.title = title
        model.description = description
        model.linkUrl = url
    }

    function isLocal(u) {
        const text = String(u)
        return text === "" || text.startsWith("file:") || text.startsWith("qrc:")
    }

    function uniquePng() {
        return String(MVLContext.tempFolder) + "/bookmark_" + Date.now() + "_"
            + Math.floor(Math.random() * 1e9) + ".png"
    }

    // Asks for the link's details (title, description, picture, icon) unless both files are
    // known already.
    function fetchMetaInfo() {
        if (!model || !cloud || isFetching || !isNetworkAccessible || String(url) === "")
            return
        if (String(model.thumbUrl) !== "" && String(model.favIconUrl) !== "")
            return
        isFetching = true
        cloud.getMetaInfo(url, function (ok, info) {
            if (!_self || !_self.model)
                return
            _self.isFetching = false
            if (!ok || !info)
                return
            if (info.title !== undefined)
                _self.model.title = String(info.title)
            if (info.description !== undefined)
                _self.model.description = String(info.description)
            if (info.image)
                _self.downloadInto("thumbUrl", String(info.image))
            if (info.favicon)
                _self.downloadInto("favIconUrl", String(info.favicon))
        })
    }

    // Downloads `remote` to a new file of the temporary folder and points the model's
    // `property` at it; a failed download is tried again until maxDownloadFailures, and the
    // property is then emptied so that the default picture shows.
    function downloadInto(property, remote) {
        if (!cloud || !model)
            return
        const failures = property === "thumbUrl" ? thumbFailures : iconFailures
        if (failures >= maxDownloadFailures) {
            console.warn("[FAIL] bookmark picture not downloaded after", failures, "tries")
            model[property] = ""
            return
        }
        const target = uniquePng()
        cloud.downloadFile(remote, target, function (ok) {
            if (!_self || !_self.model)
                return
            if (ok) {
                _self.model[property] = target
                return
            }
            if (property === "thumbUrl")
                ++_self.thumbFailures
            else
                ++_self.iconFailures
            _self.downloadInto(property, remote)
        })
    }

    // A picture or icon the model receives from elsewhere is copied here first.
    function localise(property) {
        if (model && !isLocal(model[property]))
            downloadInto(property, String(model[property]))
    }

    // Once bound (the registry binds a view after filling it), the card fetches what it lacks;
    // a peer sends only the link.
    onModelChanged: fetchMetaInfo()

    onIsNetworkAccessibleChanged: {
        // An answer lost with the network must not block the next fetch.
        isFetching = false
        if (!isNetworkAccessible)
            return
        thumbFailures = 0
        iconFailures = 0
        fetchMetaInfo()
    }

    Rectangle {
        id: _card
        anchors.fill: parent
        color: "white"
        radius: height * 0.0357
        clip: true

        Item {
            id: _thumb
            width: _self.height
            height: _self.height
            Image {
                id: _thumbImage
                anchors.fill: parent
                visible: false
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: _self.isLocal(_self.thumbUrl) && String(_self.thumbUrl) !== ""
                    ? _self.thumbUrl : "qrc:/image/icon_link_og_default.svg"
            }
            Image {
                id: _mask
                anchors.fill: parent
                visible: false
                source: "qrc:/image/icon_link_og_mask.svg"
                sourceSize: Qt.size(width, height)
            }
            OpacityMask {
                anchors.fill: parent
                source: _thumbImage
                maskSource: _mask
            }
        }

        Rectangle {
            id: _separator
            x: _thumb.width
            width: 1
            height: parent.height
            color: "#80a5b7f2"
        }

        Column {
            x: _separator.x + 24
            y: 20
            width: parent.width - x - 24
            spacing: 8
            Text {
                width: parent.width
                text: _self.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 24
                color: "#595959"
            }
            Text {
                width: parent.width
                height: Math.max(0, _card.height - 20 - 24 - 28 - 40)
                text: _self.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: 16
                color: "#595959"
            }
            Row {
                spacing: 8
                Image {
                    width: 28
                    height: 28
                    sourceSize: Qt.size(56, 56)
                    source: _self.isLocal(_self.favIconUrl) && String(_self.favIconUrl) !== ""
                        ? _self.favIconUrl : "qrc:/image/icon_link_favicon_default.svg"
                }
                Text {
                    width: _card.width - _separator.x - 24 - 24 - 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(_self.url)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: "#979797"
                }
            }
        }
    }

    Connections {
        target: _self.model
        function onTitleChanged() { _self.title = _self.model.title }
        function onDescriptionChanged() { _self.description = _self.model.description }
        function onLinkUrlChanged() { _self.url = _self.model.linkUrl }
        function onThumbUrlChanged() { _self.localise("thumbUrl") }
        function onFavIconUrlChanged() { _self.localise("favIconUrl") }
    }
}
