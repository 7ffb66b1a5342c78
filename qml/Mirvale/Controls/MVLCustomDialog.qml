import QtQuick
import QtQuick.Controls.Basic
import Mirvale

// The application's message dialog: an optional title, a scrolling message and the buttons of
// buttonList, entries { title, role } with a DialogButtonBox role. It never closes by itself:
// the handlers of its signals decide.
Popup {
    id: _dialog

    property bool isSpecialCase: false
    // A floating dialog stays where its creator put it instead of moving over the window.
    property bool isFloating: false
    // Where the dialog shows when not floating; the window's content item when null.
    property Item hostItem: null
    property string titleText
    property string contentText
    property int textAlignment: Text.AlignHCenter
    property var buttonList: []

    readonly property real _unit: MVLStyle.uiScaleFactor
    readonly property real buttonHeight: 56 * _unit
    readonly property real buttonMinimumWidth: (isSpecialCase ? 204 : 167) * _unit
    // Buttons stack as soon as one title is too long to share a row.
    readonly property bool isStacked: buttonList ? _anyTitleWiderThan(286 * _unit) : false
    readonly property real buttonSpacing: (isStacked ? 16 : (isSpecialCase ? 14 : 32)) * _unit
    readonly property alias buttonRepeater: _buttons

    signal accepted()
    signal rejected()
    signal discard()
    signal yes()
    signal no()

    modal: true
    closePolicy: Popup.NoAutoClose
    width: (isSpecialCase ? 720 : 512) * _unit
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 0

    onAboutToShow: {
        if (isFloating)
            return
        const target = hostItem ? hostItem : (parent && parent.Window.contentItem)
        if (target && target !== parent)
            parent = target
    }

    background: Rectangle {
        color: "white"
        radius: 16 * _dialog._unit
    }

    contentItem: Column {
        width: _dialog.width

        Item {
            width: 1
            height: 64 * _dialog._unit
        }

        Text {
            width: parent.width - 2 * _dialog._margin
            x: _dialog._margin
            visible: _dialog.titleText !== ""
            text: _dialog.titleText
            font.bold: true
            font.pixelSize: 24 * _dialog._unit
            color: MVLStyle.comboBoxVisualColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            bottomPadding: 16 * _dialog._unit
        }

        Flickable {
            id: _message

            x: _dialog._margin
            width: parent.width - 2 * _dialog._margin
            height: Math.max(116 * _dialog._unit, Math.min(480 * _dialog._unit, _text.implicitHeight))
            contentWidth: width
            contentHeight: Math.max(height, _text.implicitHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: _text.implicitHeight > _message.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            TextEdit {
                id: _text

                width: _message.width
                // A short message sits in the middle of the minimum height.
                y: Math.max(0, (_message.height - implicitHeight) / 2)
                readOnly: true
                selectByMouse: false
                text: _dialog.contentText
                font.pixelSize: 24 * _dialog._unit
                color: MVLStyle.dialogTextColor
                wrapMode: TextEdit.Wrap
                horizontalAlignment: _dialog.textAlignment
            }
        }

        Item {
            width: 1
            height: 40 * _dialog._unit
        }

        Grid {
            id: _buttonGrid

            anchors.horizontalCenter: parent.horizontalCenter
            columns: _dialog.isStacked ? 1 : Math.max(1, _buttons.count)
            spacing: _dialog.buttonSpacing

            Repeater {
                id: _buttons

                model: _dialog.buttonList

                XRoundColorButton {
                    required property var modelData

                    readonly property int role: modelData && modelData.role !== undefined
                                                ? modelData.role : DialogButtonBox.InvalidRole

                    text: modelData && modelData.title !== undefined ? modelData.title : ""
                    style: _dialog.isPrimaryRole(role) ? styles.defaultBlue : styles.dialogWhite
                    height: _dialog.buttonHeight
                    width: Math.min(_dialog.width - 2 * _dialog._margin,
                                    Math.max(_dialog.buttonMinimumWidth, implicitWidth))
                    onClicked: _dialog.emitRole(role)
                }
            }
        }

        Item {
            width: 1
            height: 40 * _dialog._unit
        }
    }

    readonly property real _margin: 40 * _unit

    // A lone button, or one that accepts or says yes, is the dialog's main answer and drawn blue.
    function isPrimaryRole(role) {
        return !buttonList || buttonList.length === 1
            || role === DialogButtonBox.AcceptRole || role === DialogButtonBox.YesRole
    }

    function emitRole(role) {
        switch (role) {
        case DialogButtonBox.AcceptRole: accepted(); break
        case DialogButtonBox.RejectRole: rejected(); break
        case DialogButtonBox.DestructiveRole: discard(); break
        case DialogButtonBox.YesRole: yes(); break
        case DialogButtonBox.NoRole: no(); break
        default: break
        }
    }

    readonly property FontMetrics _buttonFont: FontMetrics {
        font.family: "sans-serif"
        font.pixelSize: 24 * _dialog._unit
    }

    function _anyTitleWiderThan(limit) {
        for (let i = 0; i < buttonList.length; ++i) {
            const entry = buttonList[i]
            const title = entry && entry.title !== undefined ? String(entry.title) : ""
            if (_buttonFont.advanceWidth(title) > limit)
                return true
        }
        return false
    }
}
