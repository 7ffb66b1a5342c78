.pragma library

// Links come from users, documents and room peers. Only web addresses are stored or opened:
// a completed "javascript:", "file:" or other scheme must never reach the system's URL handler.

// True for an http or https URL with a host.
function isWebUrl(url) {
    const text = url === undefined || url === null ? "" : url.toString()
    return /^https?:\/\/[^\/\s?#]+/i.test(text)
}

// The web URL the user's text stands for, completed by complete(text) (the context's
// urlFromUserInput), or "" when it is no web address.
function webUrlFromInput(text, complete) {
    const trimmed = String(text === undefined || text === null ? "" : text).trim()
    if (trimmed === "")
        return ""
    const url = complete(trimmed)
    const completed = url === undefined || url === null ? "" : url.toString()
    return isWebUrl(completed) ? completed : ""
}

// Opens a web link with open(url) (Qt.openUrlExternally); any other link is refused with a
// "[FAIL]" log. Returns whether it was handed on.
function openWebLink(url, open) {
    if (!isWebUrl(url)) {
        console.warn("[FAIL] refused to open a link that is no web address:", String(url).slice(0, 80))
        return false
    }
    return open(url.toString()) !== false
}
