import QtQuick
import QtWebEngine

// The web view of the program's own views. A page's request for a new window is handed on as
// newViewRequested, so that the owning view decides where the link goes.
WebEngineView {
    id: _self

    enum LoadStatus { LoadStartedStatus = 0, LoadStoppedStatus = 1, LoadSucceededStatus = 2, LoadFailedStatus = 3 }
    enum MediaType { None = 0, Image = 1, Video = 2, Audio = 3, Canvas = 4, File = 5, Plugin = 6 }
    enum WebAction { Copy = 5, CopyImageToClipboard = 17 }

    signal newViewRequested(var request)

    onNewWindowRequested: request => _self.newViewRequested(request)
}
