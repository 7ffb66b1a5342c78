import QtQuick
import Mirvale
import "LinkOpening.js" as LinkOpening

// The common form of the bookmark and YouTube bars: "Open the link in a new tab", then Lock,
// Delete and More unless the item is read-only.
MVLSideToolBarBase {
    id: _bar

    // The analytics text of opening the link.
    property string openEventName
    // Whether the separator after the open button shows.
    property bool showOpenSeparator: true
    readonly property bool isReadOnlyItem: !!model && model.isReadOnly === true
    // Opens a web link; tests hand in a recorder.
    property var openExternally: function (url) { return Qt.openUrlExternally(url) }

    compactInPresentation: false
    preferredWidth: (isReadOnlyItem ? 64 : isPresentationMode ? 129 : 248) * unit
    showLock: !isPresentationMode && !isReadOnlyItem
    showDelete: !isPresentationMode && !isReadOnlyItem
    showMore: !isReadOnlyItem
    showInfiniteClone: false
    showLink: false

    // Opens the item's link in the browser; only http(s) links leave the program.
    function openLink() {
        if (!model)
            return false
        analytics.select([model], MVLDataCollection.OBJECT_FUNCTION, openEventName)
        const url = model.linkUrl
        if (!LinkOpening.isWebUrl(url)) {
            console.warn("[FAIL] refused to open a link that is not a web address: " + String(url))
            return false
        }
        return openExternally(url)
    }

    MVLSideToolButton {
        objectName: "openLinkButton"
        iconName: "open_link"
        tipText: qsTr("Open the link in a new tab")
        onClicked: _bar.openLink()
    }
    MVLSideSeparator {
        visible: _bar.showOpenSeparator
    }
}
