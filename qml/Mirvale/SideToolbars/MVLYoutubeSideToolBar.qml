import QtQuick
import Mirvale

// The side toolbar of YouTube videos.
MVLLinkItemSideToolBar {
    openEventName: "viewport_newtab"
    showOpenSeparator: isPresentationMode && !isReadOnlyItem
}
