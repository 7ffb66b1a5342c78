import QtQuick
import Mirvale

// The badge of an infinite-clone item at the view's top-right, one button lower when the link
// badge is shown.
Item {
    id: _self

    property Item modelView: parent
    readonly property var itemModel: modelView ? modelView.model : null
    readonly property bool hasLink: itemModel ? String(itemModel.linkUrl) !== "" : false
    readonly property real pageScale: itemModel && itemModel.page ? itemModel.page.scale : 0
    property real buttonSize: pageScale > 0
        ? Math.max(15 / pageScale, Math.min(60 / pageScale, modelView.width, modelView.height))
        : 0

    visible: itemModel ? itemModel.isInfiniteClone && !Mirvale.isOnSnapshotView : false
    width: buttonSize
    height: buttonSize
    x: modelView ? modelView.width - width : 0
    y: hasLink ? buttonSize : 0

    // The picture is made only while the badge shows.
    Loader {
        anchors.fill: parent
        active: _self.visible
        sourceComponent: Image {
            sourceSize: Qt.size(64, 64)
            source: "qrc:/image/button/infinite_clone_small.svg"
        }
    }
}
