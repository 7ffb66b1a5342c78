import QtQuick
import QtQuick.Controls.Basic
import Mirvale.GraphicalEffects

// A general modal dialog: an optional title bar, the caller's content, a button box and an
// optional close button above the top-right corner. A button closes the dialog first (unless
// closeAfterClickButton is false) and then emits the signal of its role.
Popup {
    id: _dialog

    property string title
    property alias standardButtons: _buttonBox.standardButtons
    property alias customButtons: _buttonBox.customButtons
    property alias buttonBox: _buttonBox
    property bool closeAfterClickButton: true
    property bool hasShadow: true
    property bool hasCloseButton: false
    // The caller's content, placed between the title bar and the buttons.
    default property alias content: _content.data

    readonly property Item _window: parent ? parent.Window.window : null
    readonly property bool _windowHasHeader: !!(_window && _window.header)

    signal accepted()
    signal apply()
    signal discard()
    signal no()
    signal rejected()
    signal reset()
    signal yes()

    modal: true
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    onAboutToShow: {
        const target = parent ? parent.Window.contentItem : null
        if (target && target !== parent)
            parent = target
    }

    Overlay.modal: Rectangle {
        color: _dialog._windowHasHeader ? "transparent" : "#C0FFFFFF"
    }

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1.0; duration: 220; easing.type: Easing.OutQuint }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "scale"; from: 1.0; to: 0.9; duration: 220; easing.type: Easing.OutQuint }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    background: Item {
        DropShadow {
            anchors.fill: _panel
            source: _panel
            visible: _dialog.hasShadow
            color: "#80000000"
            radius: 12
            samples: 25
            verticalOffset: 2
        }

        Rectangle {
            id: _panel

            anchors.fill: parent
            color: "#F7F7F7"
        }

        // The close button sits above the dialog's top-right corner.
        Rectangle {
            id: _closeButton

            visible: _dialog.hasCloseButton
            anchors.right: parent.right
            anchors.bottom: parent.top
            anchors.bottomMargin: 8
            width: _closeRow.width + 24
            height: 32
            radius: height / 2
            color: "white"

            readonly property color tint: _closeArea.pressed ? "#4d70c9"
                                                             : _closeArea.containsMouse ? "firebrick" : "grey"

            Row {
                id: _closeRow

                anchors.centerIn: parent
                spacing: 4

                XIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "clear"
                    color: _closeButton.tint
                    width: 16
                    height: 16
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Close")
                    color: _closeButton.tint
                    font.pixelSize: 14
                }
            }

            MouseArea {
                id: _closeArea

                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    _dialog.close()
                    _dialog.rejected()
                }
            }
        }
    }

    contentItem: Column {
        Rectangle {
            width: parent.width
            height: 26
            visible: _dialog.title !== ""
            color: "#EEEEEE"

            Text {
                anchors.centerIn: parent
                text: _dialog.title
                font.pixelSize: 14
            }
        }

        Item {
            id: _content

            width: childrenRect.width
            height: childrenRect.height
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Item {
            width: _buttonBox.width + 80
            height: _buttonBox.visible ? _buttonBox.height + 80 : 0
            anchors.horizontalCenter: parent.horizontalCenter

            XDialogButtonBox {
                id: _buttonBox

                anchors.centerIn: parent
                visible: entries.length > 0
                onClicked: function (entry) {
                    if (_dialog.closeAfterClickButton)
                        _dialog.close()
                }
                onAccepted: _dialog.accepted()
                onApply: _dialog.apply()
                onDiscard: _dialog.discard()
                onNo: _dialog.no()
                onRejected: _dialog.rejected()
                onReset: _dialog.reset()
                onYes: _dialog.yes()
            }
        }
    }
}
