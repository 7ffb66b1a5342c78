pragma Singleton
import QtQuick

// One-line room messages at the bottom of the workspace. A toast that is not full screen holds
// the room's events back (the coordinator is suspended) until it closes, so that the board does
// not change under a message such as "Lost connection"; a full-screen toast covers the window
// with a dark backdrop that swallows touches instead.
Item {
    id: _toast

    enum Style {
        TextOnly,
        TextImage,
        TextLink
    }

    property string message: ""
    // A Style; its values by number, as the enumeration cannot be named inside this file.
    property int style: 0
    readonly property int _textImage: 1
    readonly property int _textLink: 2
    property bool fullScreen: false
    property string firstLinkText: ""
    property string secondLinkText: ""
    property var _firstCallback: null
    property var _secondCallback: null
    // This toast holds one suspension of the room's coordinator.
    property bool _holdsSuspension: false
    readonly property alias timer: _timer
    // The room controller whose events a toast holds back; it hands itself in, and the toast
    // shows over it (it fills the workspace).
    property var cloud: null
    // The style's scale of design pixels, handed in with the controller (this singleton keeps
    // out of the module's other singletons, which load it in turn).
    property real _unit: 1

    parent: cloud
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    visible: false

    function open(message = "", fullScreen = false, interval = 0, style = 0,
                  firstLink = "", firstCallback = null, secondLink = "", secondCallback = null) {
        _toast.message = message ? message : qsTr("Please wait while synchronizing data.")
        _toast.fullScreen = fullScreen
        _toast.style = style
        firstLinkText = firstLink || ""
        secondLinkText = secondLink || ""
        _firstCallback = typeof firstCallback === "function" ? firstCallback : null
        _secondCallback = typeof secondCallback === "function" ? secondCallback : null
        if (fullScreen) {
            _release()
        } else {
            const canvas = cloud ? cloud.canvas : null
            if (canvas && typeof canvas.finishEditing === "function")
                canvas.finishEditing(true)
            if (!_holdsSuspension && cloud && typeof cloud.suspend === "function") {
                cloud.suspend()
                _holdsSuspension = true
            }
        }
        _timer.stop()
        if (interval > 0) {
            _timer.interval = interval
            _timer.start()
        }
        visible = true
    }

    function close() {
        if (!visible)
            return
        _release()
        _timer.stop()
        visible = false
    }

    function _release() {
        if (!_holdsSuspension)
            return
        _holdsSuspension = false
        if (cloud && typeof cloud.resume === "function")
            cloud.resume()
    }

    Timer {
        id: _timer
        onTriggered: _toast.close()
    }

    // The backdrop of a full-screen toast.
    Rectangle {
        anchors.fill: parent
        color: "#55000000"
        visible: _toast.fullScreen

        MouseArea {
            anchors.fill: parent
            enabled: _toast.fullScreen
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: _pill

        objectName: "cloudToastPill"
        anchors.horizontalCenter: parent.horizontalCenter
        y: _toast.height * 0.803
        height: _toast.height * 0.067
        width: _row.width + height
        radius: height / 2
        color: "#80000000"

        Row {
            id: _row

            anchors.centerIn: parent
            spacing: 12 * _toast._unit

            Image {
                anchors.verticalCenter: parent.verticalCenter
                visible: _toast.style === _toast._textImage
                // Held only while shown, as the toast outlives its window.
                source: visible && _toast.visible ? "qrc:/image/cloud/icon_loading-white_xsmall.svg" : ""
                width: 24 * _toast._unit
                height: width
                RotationAnimation on rotation {
                    running: _toast.visible && _toast.style === _toast._textImage
                    from: 0
                    to: 360
                    duration: 3000
                    loops: Animation.Infinite
                }
            }

            Text {
                objectName: "cloudToastText"
                anchors.verticalCenter: parent.verticalCenter
                text: _toast.message
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 18 * _toast._unit
            }

            Repeater {
                model: _toast.style === _toast._textLink
                       ? [_toast.firstLinkText, _toast.secondLinkText].filter(text => text !== "") : []

                Row {
                    required property string modelData
                    required property int index
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    spacing: 12 * _toast._unit

                    Text {
                        visible: index > 0
                        text: qsTr("or")
                        color: "white"
                        font.pixelSize: 18 * _toast._unit
                    }

                    Text {
                        text: modelData
                        textFormat: Text.PlainText
                        font.underline: true
                        font.pixelSize: 18 * _toast._unit
                        color: _linkHover.hovered ? "#25ffff" : "white"
                        HoverHandler { id: _linkHover }
                        TapHandler {
                            onTapped: {
                                const callback = modelData === _toast.firstLinkText ? _toast._firstCallback
                                                                                    : _toast._secondCallback
                                if (callback)
                                    callback()
                            }
                        }
                    }
                }
            }
        }
    }
}
