import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Mirvale
import Mirvale.Controls

Item {
    id: _root

    width: 1280
    height: 720

    Component {
        id: _customDialog

        XCustomDialog {
            title: "Title"
            standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel

            Rectangle {
                width: 300
                height: 100
            }
        }
    }

    Component {
        id: _busyDialog

        XBusyDialog {
            text: "Working"
        }
    }

    Component {
        id: _progressDialog

        XProgressDialog {
            from: 0
            to: 10
            value: 3
        }
    }

    Component {
        id: _messageDialog

        XMessageDialog {
            text: "Saved."
        }
    }

    Component {
        id: _comboBox

        MVLSettingsComboBox {
            model: ["Full HD", "4K", "8K"]
        }
    }

    Component {
        id: _slider

        MVLSlider {
            width: 40
            height: 200
            orientation: Qt.Vertical
            from: 0
            to: 1
            value: 0.25
        }
    }

    Component {
        id: _radio

        MVLRadioButton {
            text: "Agree"
        }
    }

    Component {
        id: _icon

        XIcon {
            name: "clear"
            color: "firebrick"
            width: 24
            height: 24
        }
    }

    Component {
        id: _imageButton

        XRoundImageButton {
            image: "qrc:/image/button/dialog_icon_array_btn_normal.svg"
            tipText: "Expand"
            width: 120
            height: 60
        }
    }

    Component {
        id: _spy

        SignalSpy {}
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        function buttonTitled(item, title) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.look !== undefined && child.text === title)
                    return child
                const inner = buttonTitled(child, title)
                if (inner)
                    return inner
            }
            return null
        }

        function openedDialog(component, properties) {
            const dialog = createTemporaryObject(component, _root, properties || {})
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        // A button closes the dialog before its signal arrives, unless told not to.
        function test_customDialogClosesBeforeSignal_data() {
            return [
                { tag: "closing", closeAfter: true },
                { tag: "staying", closeAfter: false }
            ]
        }

        function test_customDialogClosesBeforeSignal(data) {
            const dialog = openedDialog(_customDialog, { closeAfterClickButton: data.closeAfter })
            compare(dialog.parent, _root.Window.contentItem)
            let openedAtSignal = null
            dialog.accepted.connect(() => openedAtSignal = dialog.opened)
            const rejected = createTemporaryObject(_spy, _root, { target: dialog, signalName: "rejected" })
            mouseClick(buttonTitled(dialog.contentItem, "OK"))
            compare(openedAtSignal, !data.closeAfter)
            compare(rejected.count, 0)
            tryCompare(dialog, "visible", !data.closeAfter)
        }

        function test_customDialogCloseButtonRejects() {
            const dialog = openedDialog(_customDialog, { hasCloseButton: true })
            const rejected = createTemporaryObject(_spy, _root, { target: dialog, signalName: "rejected" })
            const closeButton = dialog.background.children[2]
            verify(closeButton.visible)
            mouseClick(closeButton)
            compare(rejected.count, 1)
            tryCompare(dialog, "visible", false)
        }

        function test_busyDialogFollowsIsBusy() {
            const dialog = createTemporaryObject(_busyDialog, _root)
            verify(!dialog.visible)
            dialog.isBusy = true
            tryCompare(dialog, "opened", true)
            fuzzyCompare(dialog.width, MVLStyle.screenGeometry.width * 500 / 1920, 0.5)
            dialog.isBusy = false
            tryCompare(dialog, "visible", false)
        }

        function test_progressDialogCancel() {
            const dialog = openedDialog(_progressDialog)
            const canceled = createTemporaryObject(_spy, _root, { target: dialog, signalName: "canceled" })
            mouseClick(buttonTitled(dialog.contentItem, "Cancel"))
            compare(canceled.count, 1)
            tryCompare(dialog, "visible", false)
        }

        function test_messageDialogMinimumSizeAndOk() {
            const dialog = openedDialog(_messageDialog)
            verify(dialog.width >= 600)
            verify(dialog.height >= 260)
            const accepted = createTemporaryObject(_spy, _root, { target: dialog, signalName: "accepted" })
            mouseClick(buttonTitled(dialog.contentItem, "OK"))
            compare(accepted.count, 1)
            tryCompare(dialog, "visible", false)
        }

        function test_settingsComboBox() {
            const unit = MVLStyle.uiScaleFactor
            const box = createTemporaryObject(_comboBox, _root)
            fuzzyCompare(box.height, 40 * unit, 0.5)
            // A short text still gets the minimum width.
            fuzzyCompare(box._textWidth, 92 * unit, 0.5)
            verify(box.indicator.source.toString().endsWith("dialog_icon_array_btn_normal.svg"))
            compare(box.indicator.status, Image.Ready)
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            verify(box.indicator.source.toString().endsWith("dialog_icon_array_btn_select.svg"))
            fuzzyCompare(box.popup.y, box.height * 1.2, 0.5)
            // Two rows show at a time.
            fuzzyCompare(box.popup.height - box.popup.topPadding - box.popup.bottomPadding, 2 * box.height, 0.5)
            box.popup.close()
            tryCompare(box.popup, "visible", false)
        }

        function test_verticalSliderFillsFromTheBottom() {
            const slider = createTemporaryObject(_slider, _root)
            const track = slider.background
            const passed = track.children[0]
            fuzzyCompare(passed.height, track.height * 0.25, 0.5)
            fuzzyCompare(passed.y + passed.height, track.height, 0.5)
            fuzzyCompare(track.width, 4 * MVLStyle.uiScaleFactor, 0.01)
        }

        function test_radioButtonDot() {
            const radio = createTemporaryObject(_radio, _root)
            const dot = radio.indicator.children[0]
            verify(!dot.visible)
            mouseClick(radio)
            verify(radio.checked)
            verify(dot.visible)
        }

        function test_iconLoads() {
            const icon = createTemporaryObject(_icon, _root)
            const image = icon.children[0]
            tryCompare(image, "status", Image.Ready)
            verify(image.source.toString().endsWith("icons/clear.svg"))
        }

        function test_imageButtonTipAndSpin() {
            const button = createTemporaryObject(_imageButton, _root)
            const image = button.contentItem.children[0]
            tryCompare(image, "status", Image.Ready)
            button.isImageRotating = true
            tryVerify(() => image.rotation > 0)
            button.isImageRotating = false
            tryCompare(image, "rotation", 0)
        }
    }
}
