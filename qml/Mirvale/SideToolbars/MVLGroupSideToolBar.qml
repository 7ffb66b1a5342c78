import QtQuick
import Mirvale

// The side toolbar of several selected items: handwriting to text (where the recogniser
// works), the alignment bar, group or ungroup, lock, delete and More (without infinite clone
// and hyperlink). In presentation mode only More stays, as a single button.
MVLSideBarFrame {
    id: _bar

    // Whether the selection is exactly one group; read when the bar shows and on every
    // selection change.
    property bool isOneGroup: false
    readonly property var toolsView: Mirvale.editor ? Mirvale.editor.toolsView : null
    readonly property bool canRecognize: !isPresentationMode && !!Mirvale.selection
                                         && Mirvale.selection.isRecognizable === true
                                         && !!toolsView && !!toolsView.handwriting
                                         && toolsView.handwriting.isAvailable === true
    readonly property alias alignToolbar: _alignBar
    readonly property alias moreToolbar: _moreBar

    barHeight: isPresentationMode ? buttonWidth : 64 * unit

    function refreshGroup() {
        isOneGroup = !!Mirvale.editor && Mirvale.editor.isSelectedItemsInOneGroup()
    }

    function closeSubBars() {
        _alignBar.hide()
        _moreBar.hide()
    }

    function toggleAlign() {
        _moreBar.hide()
        if (_alignBar.isOpen) {
            _alignBar.hide()
            return
        }
        _alignBar.posX = _alignButton.x + row.x + _alignButton.width / 2
        _alignBar.aboutToOpen()
    }

    function toggleMore() {
        _alignBar.hide()
        if (_moreBar.isOpen) {
            _moreBar.hide()
            return
        }
        _moreBar.posX = _moreButton.x + row.x + _moreButton.width / 2
        _moreBar.parentX = x
        _moreBar.aboutToOpen()
    }

    onVisibleChanged: {
        if (visible)
            refreshGroup()
        else
            closeSubBars()
    }
    onXChanged: _moreBar.parentX = x

    Connections {
        target: Mirvale.selection
        ignoreUnknownSignals: true
        function onSelectionChanged() { _bar.refreshGroup() }
    }

    MVLSideToolButton {
        objectName: "handwritingButton"
        iconName: "diagram"
        tipText: qsTr("Handwriting to textore")
        visible: _bar.canRecognize
        onClicked: _bar.toolsView.recognizeHandwriting()
        onPressAndHold: {
            const toolbar = Mirvale.editor ? Mirvale.editor.toolbar : null
            const menu = toolbar ? toolbar.menuView : null
            const settings = menu && typeof menu.settingsNow === "function" ? menu.settingsNow() : null
            if (settings && settings.openHandwriting)
                settings.openHandwriting()
            else if (settings && settings.open)
                settings.open()
        }
    }
    MVLSideToolButton {
        id: _alignButton
        objectName: "alignmentButton"
        iconName: "alignment"
        tipText: qsTr("Alignment")
        selected: _alignBar.isOpen
        visible: !_bar.isPresentationMode && !_bar.isOneGroup
        onClicked: _bar.toggleAlign()
    }
    MVLSideToolSeparator {
        visible: _bar.canRecognize || _alignButton.visible
    }
    MVLSideToolButton {
        objectName: "groupButton"
        source: "qrc:/image/button/%1_%2.svg".arg(_bar.isOneGroup ? "ungroup" : "group")
                                                 .arg(pressed ? "select" : "normal")
        tipText: _bar.isOneGroup ? qsTr("Ungroup") : qsTr("Group")
        visible: !_bar.isPresentationMode
        onClicked: {
            if (_bar.isOneGroup)
                Mirvale.editor.ungroupSelectedItems()
            else
                Mirvale.editor.groupSelectedItems()
            _bar.refreshGroup()
        }
    }
    MVLSideToolSeparator {
        visible: !_bar.isPresentationMode
    }
    MVLSideToolButton {
        objectName: "lockButton"
        iconName: "lock"
        tipText: qsTr("Lock")
        visible: !_bar.isPresentationMode
        onClicked: {
            const oneGroup = _bar.isOneGroup
            if (Mirvale.editor.controlMenu)
                Mirvale.editor.controlMenu.hide()
            _bar.closeSubBars()
            Mirvale.editor.lockSelectedItems()
            if (!oneGroup)
                Mirvale.canvas.tryDeselectAll()
        }
    }
    MVLSideToolButton {
        objectName: "deleteButton"
        iconName: "delete"
        tipText: qsTr("Delete")
        visible: !_bar.isPresentationMode
        onClicked: {
            if (Mirvale.editor.controlMenu)
                Mirvale.editor.controlMenu.hide()
            _bar.closeSubBars()
            Mirvale.editor.deleteSelectedItems()
        }
    }
    MVLSideToolButton {
        id: _moreButton
        objectName: "moreButton"
        iconName: "more"
        tipText: qsTr("More")
        selected: _moreBar.isOpen
        onClicked: _bar.toggleMore()
    }

    MVLAlignStyleToolbar {
        id: _alignBar
        objectName: "alignToolbar"
        parent: _bar
        owner: _bar
    }

    MVLControlToolbar {
        id: _moreBar
        objectName: "moreToolbar"
        parent: _bar
        owner: _bar
        showInfiniteClone: false
        showLink: false
    }
}
