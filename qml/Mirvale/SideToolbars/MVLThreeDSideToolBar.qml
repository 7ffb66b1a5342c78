import QtQuick
import Mirvale

// The side toolbar of 3D models: Lock, Delete and More (neither MVCopy nor hyperlink).
MVLSideToolBarBase {
    preferredWidth: 176 * unit
    showInfiniteClone: false
    showLink: false
}
