import QtQuick
import QtWebEngine
import Mirvale
import Mirvale.Controls

// The player face of the YouTube view: the player page in a web view. Links the page opens in a
// new window go to the system browser, web links only.
MVLWebEngineView {
    id: _self

    property bool isPageLoaded: false

    signal pageLoaded()

    onLoadingChanged: request => {
        if (request.status === WebEngineView.LoadSucceededStatus) {
            isPageLoaded = true
            pageLoaded()
        } else if (request.status === WebEngineView.LoadFailedStatus) {
            console.warn("[FAIL] can't load YouTube player")
        }
    }
    onNewViewRequested: request => MVLMediaGuard.openWebLink(request.requestedUrl)
}
