import QtQuick
import QtQuick.Controls.Basic

// A row of dialog buttons: the standard buttons named by the flags of standardButtons (the
// DialogButtonBox values) in a fixed order, then the custom entries of customButtons, each
// { title, role, style (optional), enabled (optional) } with a DialogButtonBox role. A button's
// role decides the signal it emits.
Row {
    id: _box

    property int standardButtons: 0
    property var customButtons: []
    // XRoundColorButton's styles.dialogGray unless an entry names its own style.
    property int buttonStyle: 60
    property real buttonPreferredWidth: 150
    property real buttonMaximumWidth: 200

    // Every entry shown, in order: { title, role, style, enabled }.
    readonly property var entries: _standardEntries(standardButtons).concat(_customEntries(customButtons))

    signal accepted()
    signal discard()
    signal apply()
    signal reset()
    signal yes()
    signal no()
    signal rejected()
    // Emitted with the entry before the role's own signal.
    signal clicked(var entry)

    spacing: 20

    Repeater {
        model: _box.entries

        XRoundColorButton {
            required property var modelData

            text: modelData.title
            style: modelData.style
            enabled: modelData.enabled
            width: Math.min(_box.buttonMaximumWidth, Math.max(_box.buttonPreferredWidth, implicitWidth))
            onClicked: {
                _box.clicked(modelData)
                _box.emitRole(modelData.role)
            }
        }
    }

    // The signal a role stands for; a role outside the known ones counts as a rejection, so that
    // no button can leave a dialog waiting for an answer that never comes.
    function signalNameOf(role) {
        switch (role) {
        case DialogButtonBox.AcceptRole: return "accepted"
        case DialogButtonBox.DestructiveRole: return "discard"
        case DialogButtonBox.ApplyRole: return "apply"
        case DialogButtonBox.ResetRole: return "reset"
        case DialogButtonBox.YesRole: return "yes"
        case DialogButtonBox.NoRole: return "no"
        default: return "rejected"
        }
    }

    function emitRole(role) {
        _box[signalNameOf(role)]()
    }

    readonly property var _standardTable: [
        { flag: DialogButtonBox.Ok, title: qsTr("OK"), role: DialogButtonBox.AcceptRole },
        { flag: DialogButtonBox.Save, title: qsTr("Save"), role: DialogButtonBox.AcceptRole },
        { flag: DialogButtonBox.Apply, title: qsTr("Apply"), role: DialogButtonBox.ApplyRole },
        { flag: DialogButtonBox.Yes, title: qsTr("Yes"), role: DialogButtonBox.YesRole },
        { flag: DialogButtonBox.Retry, title: qsTr("Retry"), role: DialogButtonBox.AcceptRole },
        { flag: DialogButtonBox.Ignore, title: qsTr("Ignore"), role: DialogButtonBox.AcceptRole },
        { flag: DialogButtonBox.No, title: qsTr("No"), role: DialogButtonBox.NoRole },
        { flag: DialogButtonBox.Discard, title: qsTr("Discard"), role: DialogButtonBox.DestructiveRole },
        { flag: DialogButtonBox.Abort, title: qsTr("Abort"), role: DialogButtonBox.RejectRole },
        { flag: DialogButtonBox.Reset, title: qsTr("Reset"), role: DialogButtonBox.ResetRole },
        { flag: DialogButtonBox.Close, title: qsTr("Close"), role: DialogButtonBox.RejectRole },
        { flag: DialogButtonBox.Cancel, title: qsTr("Cancel"), role: DialogButtonBox.RejectRole }
    ]

    function _standardEntries(flags) {
        return _standardTable.filter(e => (flags & e.flag) !== 0).map(e => ({
            title: e.title, role: e.role, style: _box.buttonStyle, enabled: true
        }))
    }

    function _customEntries(list) {
        if (!list)
            return []
        const result = []
        for (let i = 0; i < list.length; ++i) {
            const e = list[i]
            if (!e)
                continue
            result.push({
                title: e.title !== undefined ? String(e.title) : "",
                role: e.role !== undefined ? e.role : DialogButtonBox.InvalidRole,
                style: e.style !== undefined ? e.style : _box.buttonStyle,
                enabled: e.enabled !== undefined ? !!e.enabled : true
            })
        }
        return result
    }
}
