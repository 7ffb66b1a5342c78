import QtQuick
import QtTest
import "qrc:/qml/Mirvale/MVLRecorderRules.js" as Rules

// What the recorder's views decide: the running time and its colour, the stop button, the
// stream address check and "Go live", the countdown digits and the offered file name.
TestCase {
    name: "RecorderRules"

    function test_timeText_data() {
        return [
            { tag: "waiting for ffmpeg", busy: true, msec: 5000, text: "Waiting..." },
            { tag: "just started", busy: false, msec: 0, text: "00:00:00" },
            { tag: "part of a second is not counted", busy: false, msec: 1999, text: "00:00:01" },
            { tag: "a minute", busy: false, msec: 60000, text: "00:01:00" },
            { tag: "just under an hour", busy: false, msec: 3599999, text: "00:59:59" },
            { tag: "hours", busy: false, msec: 3723000, text: "01:02:03" },
            { tag: "a long stream", busy: false, msec: 36000000, text: "10:00:00" },
            { tag: "a clock that went back", busy: false, msec: -20, text: "00:00:00" }
        ]
    }

    function test_timeText(data) {
        compare(Rules.timeText(data.busy, data.msec, "Waiting..."), data.text)
    }

    function test_buttonsAndColour_data() {
        return [
            { tag: "idle", recording: false, busy: false, stop: false, color: Rules.idleColor },
            { tag: "launched, waiting", recording: true, busy: true, stop: false, color: Rules.idleColor },
            { tag: "capturing", recording: true, busy: false, stop: true, color: Rules.recordingColor }
        ]
    }

    function test_buttonsAndColour(data) {
        compare(Rules.stopEnabled(data.recording, data.busy), data.stop)
        compare(Rules.timeColor(data.recording, data.busy), data.color)
    }

    function test_isStreamUrl_data() {
        return [
            { tag: "rtmp", url: "rtmp://live.example.com/app", ok: true },
            { tag: "rtmps with port", url: "rtmps://live.example.com:443/app/", ok: true },
            { tag: "upper-case scheme", url: "RTMP://127.0.0.1:1935/live", ok: true },
            { tag: "blanks around", url: "  rtmp://host/live  ", ok: true },
            { tag: "host only", url: "rtmp://host", ok: true },
            { tag: "file URL would be overwritten", url: "file:///home/teacher/lesson.mvl", ok: false },
            { tag: "plain path", url: "/home/teacher/lesson.mvl", ok: false },
            { tag: "http", url: "http://host/live", ok: false },
            { tag: "srt is not offered", url: "srt://host:9000", ok: false },
            { tag: "no host", url: "rtmp:///live", ok: false },
            { tag: "port without host", url: "rtmp://:1935/live", ok: false },
            { tag: "only user info", url: "rtmp://user@/live", ok: false },
            { tag: "blank inside", url: "rtmp://host/live key", ok: false },
            { tag: "scheme only", url: "rtmp://", ok: false },
            { tag: "empty", url: "", ok: false },
            { tag: "undefined", url: undefined, ok: false }
        ]
    }

    function test_isStreamUrl(data) {
        compare(Rules.isStreamUrl(data.url), data.ok)
    }

    function test_canGoLive_data() {
        return [
            { tag: "no key", key: "", custom: false, url: "", ok: false },
            { tag: "blank key", key: "   ", custom: false, url: "", ok: false },
            { tag: "key, the service", key: "abcd-1234", custom: false, url: "", ok: true },
            { tag: "service ignores a bad address", key: "abcd", custom: false, url: "file:///x", ok: true },
            { tag: "custom without address", key: "abcd", custom: true, url: "  ", ok: false },
            { tag: "custom with a file address", key: "abcd", custom: true, url: "file:///tmp/x.flv", ok: false },
            { tag: "custom rtmp", key: "abcd", custom: true, url: "rtmp://127.0.0.1:1935/live", ok: true },
            { tag: "custom rtmps, no key", key: "", custom: true, url: "rtmps://host/live", ok: false }
        ]
    }

    function test_canGoLive(data) {
        compare(Rules.canGoLive(data.key, data.custom, data.url), data.ok)
    }

    function test_streamUrl() {
        compare(Rules.streamUrl(true, "  rtmp://host/live ", "rtmp://default/app"), "rtmp://host/live")
        compare(Rules.streamUrl(false, "rtmp://host/live", "rtmp://default/app"), "rtmp://default/app")
    }

    function test_countdownDigits() {
        compare([0, 1, 2, 3, 4].map(s => Rules.countdownDigit(3, s)), [3, 2, 1, 0, 0])
    }

    function test_recordFileName() {
        compare(Rules.recordFileName(new Date(2026, 0, 5, 7, 8, 9)), "Mirvale_Record_20260105_070809.mkv")
        compare(Rules.recordFileName(new Date(2026, 11, 31, 23, 59, 58)), "Mirvale_Record_20261231_235958.mkv")
    }

    function test_toolSize() {
        compare(Rules.toolSize(false), { width: 228, height: 80 })
        compare(Rules.toolSize(true), { width: 292, height: 80 })
    }
}
