.pragma library

// What the recorder's views decide: the running time, the buttons, the stream settings and the
// countdown. The views pass in their translated texts.

// The recorder's kinds of capture, as the engine numbers them.
var Record = 0
var LiveStream = 1

var recordingColor = "#e74646"
var idleColor = "#333333"

// Elapsed milliseconds as "hh:mm:ss", whole seconds only (a recording 1.9 s long shows
// "00:00:01").
function durationText(msec) {
    var total = Math.max(0, Math.floor(msec / 1000))
    var hours = Math.floor(total / 3600)
    var minutes = Math.floor(total / 60) % 60
    var seconds = total % 60
    return _two(hours) + ":" + _two(minutes) + ":" + _two(seconds)
}

function _two(n) {
    return n < 10 ? "0" + n : String(n)
}

// The recorder widget's time text: `waitingText` until ffmpeg reports that capture runs.
function timeText(isBusy, elapsedMsec, waitingText) {
    return isBusy ? waitingText : durationText(elapsedMsec)
}

// Red while something is being captured, dark otherwise (waiting for ffmpeg included).
function timeColor(isRecording, isBusy) {
    return isRecording && !isBusy ? recordingColor : idleColor
}

// The stop button can stop only what has started: ffmpeg cannot take "q" before it captures.
function stopEnabled(isRecording, isBusy) {
    return isRecording && !isBusy
}

// The widget's size in units: wider when the "LIVE" mark shows.
function toolSize(isLive) {
    return { width: isLive ? 292 : 228, height: 80 }
}

// Seconds the widget has run, as the analytics count them.
function durationSeconds(msec) {
    return Math.max(0, Math.round(msec / 1000))
}

// A custom stream server address: only RTMP or RTMPS to a named host. ffmpeg writes to whatever
// output it is given, so a "file:" path or a plain path would overwrite a local file.
function isStreamUrl(url) {
    var text = String(url === undefined || url === null ? "" : url).trim()
    var match = /^rtmps?:\/\/([^\/\s?#]+)(\/[^\s]*)?$/i.exec(text)
    if (!match)
        return false
    var host = match[1].replace(/^[^@]*@/, "")
    return host !== "" && host[0] !== ":"
}

// "Go live" of the stream settings: a key, and the service chosen or a valid custom address.
function canGoLive(key, isCustom, url) {
    if (String(key || "").trim() === "")
        return false
    return !isCustom || isStreamUrl(url)
}

// The server address a stream goes to.
function streamUrl(isCustom, url, defaultUrl) {
    return isCustom ? String(url).trim() : defaultUrl
}

// The digit the countdown shows after `elapsed` seconds of `target`; 0 once the count is over
// (nothing is shown then).
function countdownDigit(target, elapsed) {
    return Math.max(0, target - elapsed)
}

// The name offered for a recording started at `date`.
function recordFileName(date) {
    return "Mirvale_Record_" + Qt.formatDateTime(date, "yyyyMMdd_hhmmss") + ".mkv"
}

// A recording can start only on a screen at the desktop's origin.
function screenSupported(virtualX, virtualY) {
    return virtualX === 0 && virtualY === 0
}
