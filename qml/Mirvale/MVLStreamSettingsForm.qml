import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import "MVLRecorderRules.js" as Rules

// The stream key, the service and the custom server address, as the stream pop and the "Stream
// settings" page ask for them. The key shows as stars until the eye button is held down; a custom
// address must be RTMP or RTMPS.
Column {
    id: _form

    readonly property alias keyField: _key
    readonly property alias urlField: _url
    readonly property alias youtubeButton: _youtube
    readonly property alias customButton: _custom
    readonly property alias urlHint: _urlHint
    property alias key: _key.text
    property alias url: _url.text
    property bool isCustom: false
    readonly property bool isComplete: Rules.canGoLive(key, isCustom, url)
    readonly property real _unit: MVLStyle.uiScaleFactor

    // The stored settings, key hidden.
    function load() {
        _key.text = Mirvale.liveStreamKey
        _url.text = Mirvale.liveStreamUrl
        isCustom = Mirvale.isCustomLiveUrl
        _key.echoMode = TextInput.Password
    }

    function clear() {
        _key.text = ""
        _url.text = ""
        isCustom = false
    }

    spacing: 8 * _unit

    Text {
        text: qsTr("Stream key")
        font.pixelSize: 18 * _form._unit
        color: "#595959"
    }

    Row {
        width: parent.width
        spacing: 8 * _form._unit

        TextField {
            id: _key

            objectName: "streamKeyField"
            width: parent.width - _showKey.width - _pasteKey.width - 2 * parent.spacing
            maximumLength: 60
            echoMode: TextInput.Password
            passwordCharacter: "*"
            rightPadding: _clearKey.visible ? _clearKey.width + 8 * _form._unit : 8 * _form._unit

            XIcon {
                id: _clearKey

                objectName: "streamKeyClear"
                name: "clear"
                color: "#8c8c8c"
                anchors.right: parent.right
                anchors.rightMargin: 8 * _form._unit
                anchors.verticalCenter: parent.verticalCenter
                visible: _key.activeFocus && _key.text !== ""
                width: 18 * _form._unit
                height: width
                TapHandler { onTapped: _key.clear() }
            }
        }

        Button {
            id: _showKey

            objectName: "streamKeyShow"
            height: _key.height
            flat: true
            checkable: true
            text: checked ? qsTr("Hide") : qsTr("Show")
            onToggled: _key.echoMode = checked ? TextInput.Normal : TextInput.Password
        }

        Button {
            id: _pasteKey

            objectName: "streamKeyPaste"
            height: _key.height
            flat: true
            text: qsTr("Paste")
            onClicked: _key.text = MVLContext.clipboardText().trim().slice(0, _key.maximumLength)
        }
    }

    Text {
        text: qsTr("Stream service")
        font.pixelSize: 18 * _form._unit
        color: "#595959"
    }

    Row {
        spacing: 24 * _form._unit

        MVLRadioButton {
            id: _youtube

            objectName: "streamYoutubeButton"
            text: qsTr("Youtube")
            checked: !_form.isCustom
            onClicked: _form.isCustom = false
        }
        MVLRadioButton {
            id: _custom

            objectName: "streamCustomButton"
            text: qsTr("Custom")
            checked: _form.isCustom
            onClicked: _form.isCustom = true
        }
    }

    Row {
        width: parent.width
        spacing: 8 * _form._unit

        TextField {
            id: _url

            objectName: "streamUrlField"
            width: parent.width - _pasteUrl.width - parent.spacing
            maximumLength: 60
            enabled: _form.isCustom
            opacity: enabled ? 1 : 0.4
            placeholderText: "rtmp://"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        }

        Button {
            id: _pasteUrl

            objectName: "streamUrlPaste"
            height: _url.height
            flat: true
            enabled: _form.isCustom
            text: qsTr("Paste")
            onClicked: _url.text = MVLContext.clipboardText().trim().slice(0, _url.maximumLength)
        }
    }

    Text {
        id: _urlHint

        objectName: "streamUrlHint"
        visible: _form.isCustom && _url.text.trim() !== "" && !Rules.isStreamUrl(_url.text)
        text: qsTr("The server address must begin with rtmp:// or rtmps://.")
        color: Rules.recordingColor
        font.pixelSize: 14 * _form._unit
    }
}
