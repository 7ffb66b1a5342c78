import QtQuick
import Mirvale

// The side toolbar of web bookmarks.
MVLLinkItemSideToolBar {
    openEventName: "bookmark_newtab"
    showOpenSeparator: !isReadOnlyItem
}
