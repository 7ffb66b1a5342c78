import QtQuick
import Mirvale

// The white pill every per-kind side toolbar is made of: the bar's own buttons (its children),
// then Lock, Delete and More. It owns the bar's sub-pops: opening one closes the others, and
// hiding the bar closes them all. Item edits go through `tryEdit`, one titled transaction of the
// canvas per edit, granted by the scene coordinator.
Item {
    id: _bar

    // The selected item the bar edits (the host hands it in).
    property var model: null
    // Where usage events go; tests hand in a recorder.
    property var analytics: MVLDataCollection
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real buttonWidth: 48 * unit
    readonly property real barHeight: 64 * unit
    readonly property real spacing: buttonWidth * 0.1666
    readonly property bool isPresentationMode: Mirvale.isPresentationMode

    // The width the bar's layout asks for (0: as wide as its buttons).
    property real preferredWidth: 0
    // A bar whose buttons run from top to bottom.
    property bool vertical: false
    property real preferredHeight: 0
    property real pillRadius: Math.min(width, height) / 2
    // In presentation mode the bar shrinks to its More button.
    property bool compactInPresentation: true
    readonly property bool isCompact: compactInPresentation && isPresentationMode

    // The trailing buttons and what the More bar offers.
    property bool showLock: !isPresentationMode
    property bool showDelete: !isPresentationMode
    property bool showMore: true
    property bool showInfiniteClone: true
    property bool showLink: true
    property string moreTipText: qsTr("More")

    readonly property alias moreButton: _moreButton
    readonly property alias moreBar: _moreLoader.item
    readonly property alias trailingButtons: _endRow
    default property alias buttons: _row.data
    // The bar's sub-pops, laid out in the bar's own coordinates above its buttons.
    property alias pops: _popLayer.data

    // The sub-pop shown now (colour, width, style, alignment, More...), or null.
    property var openPop: null

    signal hideRequested()

    width: isCompact ? buttonWidth
                     : preferredWidth > 0 ? preferredWidth : _layout.implicitWidth + 2 * spacing
    height: isCompact ? buttonWidth : preferredHeight > 0 ? preferredHeight : barHeight
    visible: false

    onVisibleChanged: {
        if (!visible)
            closeSubPops()
    }
    onModelChanged: closeSubPops()

    function hide() {
        closeSubPops()
        visible = false
        hideRequested()
    }

    // ---- sub-pops ----

    function isPopOpen(pop) {
        if (!pop)
            return false
        return pop.isOpen !== undefined ? (pop.isOpen && pop.visible) : pop.visible
    }

    function closePop(pop) {
        if (!pop)
            return
        if (typeof pop.close === "function")
            pop.close()
        else
            pop.visible = false
        if (openPop === pop)
            openPop = null
    }

    function closeSubPops() {
        if (openPop)
            closePop(openPop)
        openPop = null
        if (_moreLoader.item)
            closePop(_moreLoader.item)
    }

    // Shows `pop` alone; `opener` (optional) opens it instead of pop.open().
    function openSubPop(pop, opener) {
        if (openPop && openPop !== pop)
            closePop(openPop)
        if (pop !== _moreLoader.item && _moreLoader.item)
            closePop(_moreLoader.item)
        openPop = pop
        if (opener)
            opener()
        else if (typeof pop.open === "function")
            pop.open()
        else
            pop.visible = true
    }

    // Opens `pop` when closed, closes it when open; returns whether it is now open.
    function toggleSubPop(pop, opener) {
        if (isPopOpen(pop) && openPop === pop) {
            closePop(pop)
            return false
        }
        openSubPop(pop, opener)
        return true
    }

    function toggleMore() {
        _moreLoader.active = true
        const more = _moreLoader.item
        if (!more) {
            console.warn("[SKIP] the More bar is not available")
            return
        }
        more.showInfiniteClone = _bar.showInfiniteClone
        more.showLink = _bar.showLink
        more.parentX = _bar.x
        more.posX = _moreButton.mapToItem(_bar, _moreButton.width / 2, 0).x - more.width / 2
        toggleSubPop(more, function () {
            if (typeof more.aboutToOpen === "function")
                more.aboutToOpen()
            else
                more.visible = true
        })
    }

    // Places an animated sub-pop 16 × s below the bar (above it when there is no room below),
    // centred under `button` but never past the screen's left edge.
    function placeSubPop(pop, button) {
        const y = MVLStyle.alignToolbarBottom(pop, _bar) + 16 * unit
        pop.endY = y
        pop.startY = y - 16 * unit
        const x = button ? MVLStyle.alignToolbarLeft(pop, _mapped(button), _bar)
                         : (width - pop.width) / 2
        pop.endX = x
        pop.startX = x
    }

    // The button's place in the bar (buttons sit in nested rows).
    function _mapped(button) {
        const p = button.mapToItem(_bar, 0, 0)
        return { x: p.x, width: button.width }
    }

    // ---- edits ----

    // Runs `edit(item, transaction)` in one transaction titled `title` on the bar's item once
    // the coordinator grants it. `edit` returns whether it changed anything: an edit that
    // changes nothing leaves no command. A refused grant changes nothing.
    function tryEdit(title, edit) {
        const item = model
        const canvas = Mirvale.canvas
        if (!item || !canvas)
            return
        canvas.tryUpdateItem(item, title, function (transaction) {
            if (!transaction)
                return false
            return edit(item, transaction) === true
        })
    }

    // ---- trailing actions ----

    function lockSelection() {
        hide()
        if (Mirvale.editor)
            Mirvale.editor.lockSelectedItems()
    }

    function deleteSelection() {
        hide()
        if (Mirvale.editor)
            Mirvale.editor.deleteSelectedItems()
    }

    // ---- look ----

    Rectangle {
        x: 3
        y: 3
        width: parent.width
        height: parent.height
        radius: _bar.pillRadius
        color: "#19000000"
    }
    Rectangle {
        anchors.fill: parent
        radius: _bar.pillRadius
        color: "white"
    }

    Grid {
        id: _layout

        anchors.centerIn: parent
        spacing: _bar.spacing
        rows: _bar.vertical ? -1 : 1
        columns: _bar.vertical ? 1 : -1
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter

        Grid {
            id: _row

            spacing: _bar.spacing
            rows: _bar.vertical ? -1 : 1
            columns: _bar.vertical ? 1 : -1
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter
            visible: !_bar.isCompact
        }
        Grid {
            id: _endRow

            spacing: _bar.spacing
            rows: _bar.vertical ? -1 : 1
            columns: _bar.vertical ? 1 : -1
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter
            visible: _bar.showLock || _bar.showDelete || _bar.showMore

            MVLSideToolButton {
                objectName: "lockButton"
                iconName: "lock"
                tipText: qsTr("Lock")
                visible: _bar.showLock && !_bar.isCompact
                onClicked: _bar.lockSelection()
            }
            MVLSideToolButton {
                objectName: "deleteButton"
                iconName: "delete"
                tipText: qsTr("Delete")
                visible: _bar.showDelete && !_bar.isCompact
                onClicked: _bar.deleteSelection()
            }
            MVLSideToolButton {
                id: _moreButton

                objectName: "moreButton"
                iconName: "more"
                tipText: _bar.moreTipText
                visible: _bar.showMore
                selected: _moreLoader.item !== null && _bar.isPopOpen(_moreLoader.item)
                onClicked: _bar.toggleMore()
            }
        }
    }

    Item {
        id: _popLayer

        anchors.fill: parent
        z: 1
    }

    // Made on first use, so that a bar costs nothing until its More bar is asked for.
    Loader {
        id: _moreLoader

        z: 1
        active: false
        source: Qt.resolvedUrl("MVLControlToolbar.qml")
        onLoaded: {
            if (item.aboutToClose)
                item.aboutToClose.connect(function () { _bar.closePop(item) })
        }
    }
}
