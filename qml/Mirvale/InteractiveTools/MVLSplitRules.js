.pragma library

// The split whiteboard's layout and export names, kept apart from the view so that they can be
// checked on their own.

// The width of each of `count` panes right of the sidebar, `gap` apart.
function paneWidth(viewWidth, sidebarWidth, gap, count) {
    return (viewWidth - sidebarWidth - gap * (count - 1)) / count
}

// The left edge of pane `index` (from 0).
function paneX(index, viewWidth, sidebarWidth, gap, count) {
    return sidebarWidth + index * (paneWidth(viewWidth, sidebarWidth, gap, count) + gap)
}

// The folder an export into `url` writes to: the url without the suffix of its last part, so a
// chosen "Lesson.png" gives the folder "Lesson/".
function exportFolder(url) {
    let text = url.toString()
    while (text.endsWith("/"))
        text = text.substring(0, text.length - 1)
    const slash = text.lastIndexOf("/")
    const dot = text.lastIndexOf(".")
    return (dot > slash + 1 ? text.substring(0, dot) : text) + "/"
}

// The file of the pane written when `queued` panes (itself included) wait: the pane's number from
// 1, three digits, so the first pane is "001.png".
function exportFileName(queued) {
    let text = "" + queued
    while (text.length < 3)
        text = "0" + text
    return text + ".png"
}

// "yyyyMMdd_hhmmss" of `date`.
function timeStamp(date) {
    function pad(value) {
        return value < 10 ? "0" + value : "" + value
    }
    return "" + date.getFullYear() + pad(date.getMonth() + 1) + pad(date.getDate()) + "_"
            + pad(date.getHours()) + pad(date.getMinutes()) + pad(date.getSeconds())
}

// The PNG files of an export folder's listing in pane order.
function paneFiles(names) {
    return names.filter(name => /^\d{3}\.png$/.test(name)).sort()
}
