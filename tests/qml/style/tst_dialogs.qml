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
        id: _boxComponent

        XDialogButtonBox {}
    }

    Component {
        id: _dialogComponent

        // Deep inside the window, as the views that open dialogs are.
        Item {
            property alias dialog: _dialog

            x: 40
            y: 30
            width: 100
            height: 100

            MVLCustomDialog {
                id: _dialog
            }
        }
    }

    Component {
        id: _spyComponent

        SignalSpy {}
    }

    readonly property var boxSignals: ["accepted", "discard", "apply", "reset", "yes", "no", "rejected"]
    readonly property var dialogSignals: ["accepted", "rejected", "discard", "yes", "no"]

    TestCase {
        name: "Dialogs"
        when: windowShown

        function init() {
            qmlWarnings.take()
        }

        function cleanup() {
            compare(qmlWarnings.take(), [])
        }

        function spiesOn(target, names) {
            const spies = {}
            for (const name of names)
                spies[name] = createTemporaryObject(_spyComponent, _root, { target: target, signalName: name })
            return spies
        }

        function firedSignals(spies) {
            return Object.keys(spies).filter(name => spies[name].count > 0)
                                     .map(name => name + "x" + spies[name].count)
        }

        function buttonsOf(item) {
            const result = []
            const visit = function (node) {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.styles !== undefined && child.look !== undefined)
                        result.push(child)
                    else
                        visit(child)
                }
            }
            visit(item)
            return result.sort((a, b) => {
                const pa = a.mapToItem(null, 0, 0), pb = b.mapToItem(null, 0, 0)
                return pa.y - pb.y || pa.x - pb.x
            })
        }

        function test_buttonBoxRoleSignal_data() {
            return [
                { tag: "accept", role: DialogButtonBox.AcceptRole, signal: "accepted" },
                { tag: "destructive", role: DialogButtonBox.DestructiveRole, signal: "discard" },
                { tag: "apply", role: DialogButtonBox.ApplyRole, signal: "apply" },
                { tag: "reset", role: DialogButtonBox.ResetRole, signal: "reset" },
                { tag: "yes", role: DialogButtonBox.YesRole, signal: "yes" },
                { tag: "no", role: DialogButtonBox.NoRole, signal: "no" },
                { tag: "reject", role: DialogButtonBox.RejectRole, signal: "rejected" },
                { tag: "action", role: DialogButtonBox.ActionRole, signal: "rejected" },
                { tag: "help", role: DialogButtonBox.HelpRole, signal: "rejected" },
                { tag: "invalid", role: DialogButtonBox.InvalidRole, signal: "rejected" },
                { tag: "unknown number", role: 4711, signal: "rejected" },
                { tag: "no role", role: undefined, signal: "rejected" }
            ]
        }

        function test_buttonBoxRoleSignal(data) {
            const entry = { title: "Go" }
            if (data.role !== undefined)
                entry.role = data.role
            const box = createTemporaryObject(_boxComponent, _root, { customButtons: [entry] })
            const spies = spiesOn(box, _root.boxSignals)
            const buttons = buttonsOf(box)
            compare(buttons.length, 1)
            mouseClick(buttons[0])
            compare(firedSignals(spies), [data.signal + "x1"])
        }

        function test_buttonBoxStandardOrder() {
            const box = createTemporaryObject(_boxComponent, _root, {
                standardButtons: DialogButtonBox.Cancel | DialogButtonBox.No | DialogButtonBox.Ok
                                 | DialogButtonBox.Discard | DialogButtonBox.Save,
                customButtons: [{ title: "Later", role: DialogButtonBox.NoRole, style: 10, enabled: false }]
            })
            const buttons = buttonsOf(box)
            compare(buttons.map(b => b.text), ["OK", "Save", "No", "Discard", "Cancel", "Later"])
            compare(buttons.map(b => b.style), [60, 60, 60, 60, 60, 10])
            verify(buttons[0].width >= 150 && buttons[0].width <= 200)
            verify(!buttons[5].enabled)

            const table = [["OK", "accepted"], ["Save", "accepted"], ["No", "no"],
                           ["Discard", "discard"], ["Cancel", "rejected"]]
            for (const [title, signalName] of table) {
                const spies = spiesOn(box, _root.boxSignals)
                mouseClick(buttons.find(b => b.text === title))
                compare(firedSignals(spies), [signalName + "x1"], title)
            }
            // A disabled entry answers nothing.
            const spies = spiesOn(box, _root.boxSignals)
            mouseClick(buttons[5])
            compare(firedSignals(spies), [])
        }

        function openDialog(properties) {
            const holder = createTemporaryObject(_dialogComponent, _root)
            const dialog = holder.dialog
            for (const key in properties)
                dialog[key] = properties[key]
            dialog.open()
            tryCompare(dialog, "opened", true)
            waitForRendering(dialog.contentItem)
            return dialog
        }

        function test_customDialogButtonColours_data() {
            const accept = DialogButtonBox.AcceptRole, reject = DialogButtonBox.RejectRole
            return [
                { tag: "single OK", list: [{ title: "OK", role: accept }], blue: [true] },
                { tag: "single reject", list: [{ title: "Close", role: reject }], blue: [true] },
                { tag: "cancel and leave", list: [{ title: "Cancel", role: reject }, { title: "Leave", role: accept }],
                  blue: [false, true] },
                { tag: "no and yes", list: [{ title: "No", role: DialogButtonBox.NoRole },
                                            { title: "Yes", role: DialogButtonBox.YesRole }], blue: [false, true] },
                { tag: "two rejects", list: [{ title: "A", role: reject }, { title: "B", role: DialogButtonBox.DestructiveRole }],
                  blue: [false, false] }
            ]
        }

        function test_customDialogButtonColours(data) {
            const dialog = openDialog({ contentText: "Leave the room?", buttonList: data.list })
            const buttons = buttonsOf(dialog.contentItem)
            compare(buttons.map(b => b.text), data.list.map(e => e.title))
            for (let i = 0; i < buttons.length; ++i) {
                const look = buttons[i].look
                if (data.blue[i]) {
                    verify(Qt.colorEqual(buttons[i].currentColor, "#4a6ee4"), buttons[i].text)
                    verify(Qt.colorEqual(buttons[i].currentTextColor, "white"), buttons[i].text)
                } else {
                    verify(Qt.colorEqual(buttons[i].currentColor, "#ffffff"), buttons[i].text)
                    verify(Qt.colorEqual(buttons[i].currentTextColor, "#4a6ee4"), buttons[i].text)
                    compare(look.borderWidth, 2)
                    verify(Qt.colorEqual(look.borderColor, "#4a6ee4"))
                }
            }
        }

        function test_customDialogStacking_data() {
            return [
                { tag: "short titles", titles: ["Cancel", "Leave"], special: false, stacked: false, spacing: 32 },
                { tag: "short titles, special", titles: ["Cancel", "Leave"], special: true, stacked: false, spacing: 14 },
                { tag: "one long title", titles: ["Cancel", "Save all pages and leave the room now"], special: false,
                  stacked: true, spacing: 16 }
            ]
        }

        function test_customDialogStacking(data) {
            const list = data.titles.map((t, i) => ({ title: t, role: i === 0 ? DialogButtonBox.RejectRole
                                                                              : DialogButtonBox.AcceptRole }))
            const dialog = openDialog({ buttonList: list, isSpecialCase: data.special, contentText: "?" })
            const unit = MVLStyle.uiScaleFactor
            compare(dialog.isStacked, data.stacked)
            compare(dialog.width, (data.special ? 720 : 512) * unit)
            const buttons = buttonsOf(dialog.contentItem)
            compare(buttons.length, 2)
            const first = buttons[0].mapToItem(null, 0, 0), second = buttons[1].mapToItem(null, 0, 0)
            for (const b of buttons) {
                fuzzyCompare(b.height, 56 * unit, 1e-6)
                verify(b.width >= (data.special ? 204 : 167) * unit - 1e-6)
            }
            if (data.stacked) {
                fuzzyCompare(second.y - first.y - buttons[0].height, data.spacing * unit, 0.5)
            } else {
                compare(second.y, first.y)
                fuzzyCompare(second.x - first.x - buttons[0].width, data.spacing * unit, 0.5)
            }
            // The buttons stay inside the dialog.
            const box = dialog.contentItem.mapToItem(null, 0, 0)
            for (const b of buttons) {
                const p = b.mapToItem(null, 0, 0)
                verify(p.x >= box.x && p.x + b.width <= box.x + dialog.width + 0.5)
            }
        }

        function test_customDialogSignalsAndStaysOpen() {
            const list = [{ title: "No", role: DialogButtonBox.NoRole },
                          { title: "Yes", role: DialogButtonBox.YesRole },
                          { title: "Discard", role: DialogButtonBox.DestructiveRole },
                          { title: "Help", role: DialogButtonBox.HelpRole }]
            const dialog = openDialog({ buttonList: list })
            const buttons = buttonsOf(dialog.contentItem)
            const expected = { "No": ["nox1"], "Yes": ["yesx1"], "Discard": ["discardx1"], "Help": [] }
            for (const b of buttons) {
                const spies = spiesOn(dialog, _root.dialogSignals)
                mouseClick(b)
                compare(firedSignals(spies), expected[b.text], b.text)
                verify(dialog.visible, "the dialog closes only when its handler says so")
            }
            // Outside clicks and Escape do not close it either.
            mouseClick(_root, 5, 5)
            keyClick(Qt.Key_Escape)
            verify(dialog.visible)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_customDialogShowsOverTheWindow() {
            const dialog = openDialog({ contentText: "Hello", buttonList: [{ title: "OK", role: DialogButtonBox.AcceptRole }] })
            compare(dialog.parent, _root.Window.contentItem)
            const p = dialog.contentItem.mapToItem(null, 0, 0)
            fuzzyCompare(p.x + dialog.width / 2, _root.Window.width / 2, 1)
        }

        function test_customDialogFloatingStaysPut() {
            const holder = createTemporaryObject(_dialogComponent, _root)
            holder.dialog.isFloating = true
            holder.dialog.open()
            tryCompare(holder.dialog, "opened", true)
            compare(holder.dialog.parent, holder)
        }

        function test_customDialogMessageArea() {
            const unit = MVLStyle.uiScaleFactor
            const shortDialog = openDialog({ contentText: "Short" })
            const area = shortDialog.contentItem.children[2]
            fuzzyCompare(area.height, 116 * unit, 0.5)
            shortDialog.close()
            const longDialog = openDialog({ contentText: "Line\n".repeat(200) })
            fuzzyCompare(longDialog.contentItem.children[2].height, 480 * unit, 0.5)
            verify(longDialog.contentItem.children[2].contentHeight > 480 * unit)
        }
    }
}
