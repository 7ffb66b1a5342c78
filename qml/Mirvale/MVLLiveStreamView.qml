import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvale
import Mirvale.Controls

// The "Stream settings" page: the stored stream key, service and custom address, changed only by
// "OK". A stream that runs keeps its settings; the new ones apply to the next one.
Popup {
    id: _view

    // The recorder widget of the editor's widgets view.
    property var recorder: Mirvale.editor && Mirvale.editor.interactiveViews
                           ? Mirvale.editor.interactiveViews.screenRecorder : null
    // The settings dialog hides this view's row where the recorder is not available.
    readonly property bool isAvailable: !!recorder && recorder.isAvailable === true
    readonly property alias form: _form
    readonly property alias okButton: _ok
    readonly property alias appliedLaterDialog: _appliedLater
    readonly property real _unit: MVLStyle.uiScaleFactor

    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.4833 : 0
    height: parent ? parent.height * 0.696 : 0
    padding: 0

    onAboutToShow: _form.load()

    function apply() {
        if (recorder && recorder.isLiveStreaming === true) {
            _appliedLater.open()
            return
        }
        store()
    }

    function store() {
        close()
        const key = _form.key.trim()
        if (recorder)
            recorder.liveStreamKey = key
        Mirvale.liveStreamKey = key
        Mirvale.liveStreamUrl = _form.url.trim()
        if (recorder)
            recorder.liveStreamUrl = _form.isCustom ? _form.url.trim() : Mirvale.defaultLiveStreamUrl
        Mirvale.isCustomLiveUrl = _form.isCustom
    }

    background: Rectangle {
        radius: 24 * _view._unit
        color: "white"
    }

    contentItem: Item {
        Text {
            x: 32 * _view._unit
            y: 32 * _view._unit
            text: qsTr("Stream settings")
            font.pixelSize: 28 * _view._unit
            font.bold: true
            color: "#333333"
        }

        MVLStreamSettingsForm {
            id: _form

            x: 32 * _view._unit
            y: 96 * _view._unit
            width: parent.width - 64 * _view._unit
        }

        Row {
            objectName: "streamSettingsButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32 * _view._unit
            spacing: 24 * _view._unit
            visible: Mirvale.agreePrivacyPolicy !== Mirvale.PrivacySelection.None

            XRoundColorButton {
                objectName: "streamClearButton"
                width: 180 * _view._unit
                height: 56 * _view._unit
                text: qsTr("Clear settings")
                onClicked: _form.clear()
            }
            XRoundColorButton {
                objectName: "streamCancelButton"
                width: 180 * _view._unit
                height: 56 * _view._unit
                text: qsTr("Cancel")
                onClicked: _view.close()
            }
            XRoundColorButton {
                id: _ok

                objectName: "streamOkButton"
                width: 180 * _view._unit
                height: 56 * _view._unit
                text: qsTr("OK")
                style: styles.defaultBlue
                enabled: !_form.urlHint.visible
                onClicked: _view.apply()
            }
        }
    }

    MVLCustomDialog {
        id: _appliedLater

        objectName: "streamAppliedLaterDialog"
        contentText: qsTr("The new settings will be applied in next live streaming.")
        buttonList: [{ title: qsTr("OK"), role: DialogButtonBox.AcceptRole }]
        onAccepted: {
            close()
            _view.store()
        }
    }
}
