import QtQuick

// The keystone corrector while it is not part of the program. Activated, it says so in the log
// and goes back to rest at once: it has no corrected picture, so the callback is not called and
// nothing is inserted.
Item {
    id: _keystone

    // The picture to straighten and the function that receives the straightened picture.
    property url imageUrl
    property var callback: null
    property bool active: false

    onActiveChanged: {
        if (!active)
            return
        console.info("[SKIP] MVLKeystoneCorrector.active: not built yet")
        active = false
        imageUrl = ""
        callback = null
    }
}
