import QtQuick
import Mirvale

// The hyperlink badge at the top-right of an item view: a click opens the item's link in the
// system browser. Only web links open; anything else (a file, a script, a custom scheme taken
// from a document or a peer) is refused with a log.
Item {
    id: _self

    // The view that carries the badge.
    property Item modelView: parent
    readonly property var itemModel: modelView ? modelView.model : null
    readonly property url linkUrl: itemModel ? itemModel.linkUrl : ""
    readonly property real pageScale: itemModel && itemModel.page ? itemModel.page.scale : 0
    // The same size on screen at any zoom, yet never larger than the item.
    property real buttonSize: pageScale > 0
        ? Math.max(15 / pageScale, Math.min(60 / pageScale, modelView.width, modelView.height))
        : 0

    // Opens `url` when it is an http(s) link; true when it was handed to the browser.
    function openLink(url) {
        const text = String(url)
        if (!/^https?:\/\/[^\s]+$/i.test(text)) {
            console.warn("[FAIL] link not opened, only http(s) links open:", text.slice(0, 200))
            return false
        }
        return Qt.openUrlExternally(text)
    }

    visible: String(linkUrl) !== "" && !Mirvale.isOnSnapshotView
    width: buttonSize
    height: buttonSize
    x: modelView ? modelView.width - width : 0

    // The badge's picture and its tap are made only while it shows: most items have no link,
    // and a page shows hundreds of items at once.
    Loader {
        anchors.fill: parent
        active: _self.visible
        sourceComponent: Rectangle {
            radius: width / 2
            color: "white"
            border.color: "#d9d9d9"
            border.width: 1
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: width
                sourceSize: Qt.size(64, 64)
                source: _tap.pressed ? "qrc:/image/button/icon_hyperlink_select.svg"
                                     : "qrc:/image/button/icon_hyperlink_normal.svg"
            }
            TapHandler {
                id: _tap
                onTapped: {
                    if (_self.openLink(_self.linkUrl))
                        MVLDataCollection.fire(MVLDataCollection.B_SELECT, MVLDataCollection.HYPERLINK_CLICK,
                                               String(_self.linkUrl))
                }
            }
        }
    }
}
