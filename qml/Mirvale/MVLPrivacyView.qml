import QtQuick
import QtQuick.Controls
import Mirvale

// The privacy policy. Without a stored choice it asks "Disagree" or "Agree" once the policy has
// been read; with one (opened from the settings) it lets the user change it with "OK" or keep it
// with "Cancel". The choice goes to the application singleton, which turns usage analytics on
// only for "Agree".
Popup {
    id: _privacyCheck

    // Runs once when the view hides, then is cleared: opened again later (from the settings)
    // the view must not repeat what the first start did after it.
    property var callback: null
    // A choice was stored when the view opened: the form that changes it.
    property bool hasStoredChoice: false

    readonly property alias readBox: _read
    readonly property alias disagreeButton: _disagree
    readonly property alias agreeButton: _agree
    readonly property alias disagreeChoice: _disagreeChoice
    readonly property alias agreeChoice: _agreeChoice
    readonly property alias okButton: _ok
    readonly property alias cancelButton: _cancel
    readonly property alias textView: _scroll

    readonly property real unit: MVLStyle.uiScaleFactor

    function openWith(fn) {
        callback = typeof fn === "function" ? fn : null
        open()
    }

    function choose(selection) {
        Mirvale.agreePrivacyPolicy = selection
        close()
    }

    function readText(url) {
        return MVLResourceText.read(url)
    }

    anchors.centerIn: Overlay.overlay
    width: MVLStyle.screenGeometry.width * 0.4833
    height: MVLStyle.screenGeometry.height * 0.65
    padding: 24 * unit
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle {
        color: "white"
        radius: 16 * _privacyCheck.unit
    }

    onAboutToShow: {
        hasStoredChoice = Mirvale.agreePrivacyPolicy !== Mirvale.PrivacySelection.None
        _read.checked = false
        _agreeChoice.checked = Mirvale.agreePrivacyPolicy === Mirvale.PrivacySelection.Agree
        _disagreeChoice.checked = !_agreeChoice.checked
        if (_policy.text === "")
            _policy.text = readText("qrc:///MVLPrivacyPolicy.txt")
        _scroll.contentY = 0
    }

    onAboutToHide: {
        const fn = callback
        callback = null
        if (fn)
            fn()
    }

    contentItem: Item {
        Label {
            id: _title

            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Privacy policy")
            font.bold: true
            font.pixelSize: 24 * _privacyCheck.unit
            color: "#595959"
        }

        Flickable {
            id: _scroll

            anchors.top: _title.bottom
            anchors.topMargin: 16 * _privacyCheck.unit
            anchors.bottom: _footer.top
            anchors.bottomMargin: 16 * _privacyCheck.unit
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: _policy.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Text {
                id: _policy

                width: _scroll.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 18 * _privacyCheck.unit
                color: "#595959"
            }
        }

        // Anchored rather than in positioners: parts of it show or hide with the form while the
        // view is hidden, and a positioner that is hidden then keeps the old places.
        Item {
            id: _footer

            readonly property real spacing: 12 * _privacyCheck.unit

            anchors.bottom: parent.bottom
            width: parent.width
            height: _read.height + _choices.height + _buttons.height + 2 * spacing

            CheckBox {
                id: _read
                text: qsTr("I have read the privacy policy")
            }

            // With a stored choice: the choice to change.
            Item {
                id: _choices

                anchors.top: _read.bottom
                anchors.topMargin: _footer.spacing
                width: parent.width
                height: _agreeChoice.height
                visible: _privacyCheck.hasStoredChoice

                RadioButton {
                    id: _disagreeChoice
                    enabled: _read.checked
                    text: qsTr("Disagree")
                }
                RadioButton {
                    id: _agreeChoice
                    anchors.left: _disagreeChoice.right
                    anchors.leftMargin: 24 * _privacyCheck.unit
                    enabled: _read.checked
                    text: qsTr("Agree")
                }
            }

            Item {
                id: _buttons

                anchors.top: _choices.bottom
                anchors.topMargin: _footer.spacing
                width: parent.width
                height: _agree.height

                Button {
                    id: _disagree
                    anchors.right: _agree.left
                    anchors.rightMargin: 20 * _privacyCheck.unit
                    visible: !_privacyCheck.hasStoredChoice
                    enabled: _read.checked
                    text: qsTr("Disagree")
                    onClicked: _privacyCheck.choose(Mirvale.PrivacySelection.Disagree)
                }
                Button {
                    id: _agree
                    anchors.right: parent.right
                    visible: !_privacyCheck.hasStoredChoice
                    enabled: _read.checked
                    text: qsTr("Agree")
                    onClicked: _privacyCheck.choose(Mirvale.PrivacySelection.Agree)
                }
                Button {
                    id: _cancel
                    anchors.right: _ok.left
                    anchors.rightMargin: 20 * _privacyCheck.unit
                    visible: _privacyCheck.hasStoredChoice
                    text: qsTr("Cancel")
                    onClicked: _privacyCheck.close()
                }
                Button {
                    id: _ok
                    anchors.right: parent.right
                    visible: _privacyCheck.hasStoredChoice
                    text: qsTr("OK")
                    onClicked: _privacyCheck.choose(_agreeChoice.checked
                                                    ? Mirvale.PrivacySelection.Agree
                                                    : Mirvale.PrivacySelection.Disagree)
                }
            }
        }
    }
}
