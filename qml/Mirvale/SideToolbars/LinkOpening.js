.pragma library

// Links stored in documents and room messages may carry any scheme; only web links are handed
// to the system's browser, so that a document cannot make the desktop open local files or start
// programs.
function isWebUrl(url) {
    var text = String(url === undefined || url === null ? "" : url).trim()
    var match = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/[^\s\/?#]+/.exec(text)
    if (!match)
        return false
    var scheme = match[1].toLowerCase()
    return scheme === "http" || scheme === "https"
}
