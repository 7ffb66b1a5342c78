import QtQuick
import Mirvale

// The side toolbar of video and audio items: Lock, Delete and More (hyperlink, no MVCopy).
MVLSideToolBarBase {
    preferredWidth: 176 * unit
    showInfiniteClone: false
}
