import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects

// The "More" bar of a side toolbar: order, copy, copy and paste, infinite clone and the
// hyperlink editor; in presentation mode Delete instead of the hyperlink. The owning bar sets
// posX (the centre of its More button) and parentX (its own x) and calls aboutToOpen().
MVLAnimatedItem {
    id: _more

    property bool showInfiniteClone: true
    property bool showLink: true
    // The x of the bar's centre, in the owner's coordinates: under the owner's More button.
    property real posX: 0
    // The owner's x in the host, to keep the bar inside the screen.
    property real parentX: 0
    // The owning side toolbar (the parent by default).
    property Item owner: parent

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isPresentationMode: Mirvale.isPresentationMode
    readonly property alias linkToolbar: _linkToolbar
    readonly property bool isLinkOpen: _linkToolbar.visible

    width: _row.implicitWidth + 2 * _row.spacing
    height: 64 * unit
    z: 10

    function editor() {
        return Mirvale.editor
    }

    function screenWidth() {
        if (Mirvale.canvas)
            return Mirvale.canvas.width
        return owner && owner.Window.window ? owner.Window.window.width : 0
    }

    // The x that keeps the bar under the More button and inside the screen's right edge.
    function placedX() {
        const x = posX - width / 2
        const w = screenWidth()
        if (w > 0 && parentX + x + width > w)
            return w - width - parentX
        return Math.max(x, -parentX)
    }

    function aboutToOpen() {
        const base = owner ? MVLStyle.alignToolbarBottom(_more, owner) : 0
        startX = placedX()
        endX = startX
        startY = base
        endY = base + 16 * unit
        open()
    }

    function hide() {
        _linkToolbar.visible = false
        close()
    }

    function toggleLink() {
        if (_linkToolbar.visible) {
            _linkToolbar.visible = false
            return
        }
        const models = Mirvale.selection ? Mirvale.selection.models : []
        _linkToolbar.model = models && models.length > 0 ? models[0] : null
        _linkToolbar.x = (width - _linkToolbar.width) / 2
        _linkToolbar.y = height + 12 * unit
        _linkToolbar.visible = true
    }

    onParentXChanged: {
        if (isOpen)
            x = endX = startX = placedX()
    }
    onIsOpenChanged: {
        if (!isOpen)
            _linkToolbar.visible = false
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    DropShadow {
        anchors.fill: _pill
        source: _pill
        horizontalOffset: 3
        verticalOffset: 3
        radius: 10
        samples: 21
        color: "#19000000"
    }

    Rectangle {
        id: _pill
        anchors.fill: parent
        radius: height / 2
        color: "white"
    }

    Row {
        id: _row
        anchors.centerIn: parent
        spacing: 48 * _more.unit * 0.1666

        MVLSideToolButton {
            objectName: "bringToFrontButton"
            iconName: "forward"
            tipText: qsTr("Bring to front")
            onClicked: {
                _more.editor().flipSelectedItemsForward()
                _more.hide()
            }
        }
        MVLSideToolButton {
            objectName: "sendToBackButton"
            iconName: "backward"
            tipText: qsTr("Send to back")
            onClicked: {
                _more.editor().flipSelectedItemsBackward()
                _more.hide()
            }
        }
        MVLSideToolButton {
            objectName: "copyButton"
            iconName: "copy"
            tipText: qsTr("Copy")
            onClicked: {
                _more.editor().copySelectedItemsToClipboard()
                _more.hide()
            }
        }
        MVLSideToolButton {
            objectName: "copyPasteButton"
            iconName: "copy_paste"
            tipText: qsTr("Copy and paste")
            onClicked: {
                _more.editor().copySelectedItemsToClipboard()
                _more.editor().duplicateSelectedItems()
                _more.hide()
            }
        }
        MVLSideToolButton {
            objectName: "infiniteCloneButton"
            source: "qrc:/image/button/infinite_clone.svg"
            tipText: qsTr("MVCopy")
            visible: _more.showInfiniteClone
            onClicked: {
                _more.editor().makeSelectedItemsInfiniteClone(true)
                _more.hide()
            }
        }
        MVLSideToolButton {
            objectName: "linkButton"
            iconName: "icon_hyperlink"
            tipText: qsTr("Add a hyperlink")
            selected: _linkToolbar.visible
            visible: _more.showLink && !_more.isPresentationMode
            onClicked: _more.toggleLink()
        }
        MVLSideToolButton {
            objectName: "moreDeleteButton"
            iconName: "delete"
            tipText: qsTr("Delete")
            visible: _more.isPresentationMode
            onClicked: {
                _more.hide()
                _more.editor().deleteSelectedItems()
            }
        }
    }

    MVLLinkToolbar {
        id: _linkToolbar
        objectName: "linkToolbar"
        onAboutToClose: _more.hide()
    }
}
