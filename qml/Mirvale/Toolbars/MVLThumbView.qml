import QtQuick
import QtQml.Models
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects

// The page strip: every page as a picture of its own page view. A press goes to the page; a long
// press lifts the cell so that it can be dragged to another place (the page moves when it is
// let go); the current cell's "More" menu copies, inserts or deletes a page. In presentation mode
// the strip is a three-column grid without reordering or menu.
//
// Only the cells in view (and a small margin) exist, so a long document costs no more to open
// than a short one. The strip takes all pointer and wheel input over it: none of it may reach
// the canvas below.
MVLAnimatedItem {
    id: _thumb

    property Item editor: Mirvale.editor
    property Item canvas: Mirvale.canvas
    // True while a cell is lifted.
    property bool isBusy: false
    readonly property bool isPresentation: Mirvale.isPresentationMode
    readonly property QtObject sceneModel: canvas ? canvas.sceneModel : null
    // The pages, read only while the strip is shown.
    readonly property var pages: visible && sceneModel && sceneModel.pages ? sceneModel.pages.model : []
    readonly property int pageCount: pages.length
    readonly property int currentIndex: editor && editor.pageIndex !== undefined ? editor.pageIndex
                                        : canvas ? canvas.pageIndex : -1
    // Copy and insert stay within the page limit (lower in a room) and need the control.
    readonly property bool canAddPage: Mirvale.isUserControlled && pageCount + 1 <= MVLStyle.maxPages
    readonly property alias grid: _grid
    readonly property real _s: MVLStyle.uiScaleFactor
    // The cell being dragged (null when none).
    property Item draggedCell: null

    width: (isPresentation ? 856 : 320) * _s
    height: (isPresentation ? 514 : 780) * _s

    function selectPage(at) {
        if (editor && editor.selectPage)
            editor.selectPage(at)
        MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER)
    }

    function copyPage(at) {
        if (!canAddPage || !editor)
            return
        editor.duplicatePage(at, at + 1)
    }

    function insertPageAfter(at) {
        if (!canAddPage || !editor)
            return
        editor.insertPage(at + 1)
        MVLDataCollection.newPage((at + 2) + "/" + (pageCount + 1))
    }

    function deletePage(at) {
        if (editor)
            editor.deletePage(at)
    }

    function scrollToCurrent() {
        if (currentIndex >= 0 && currentIndex < _grid.count)
            _grid.positionViewAtIndex(currentIndex, GridView.Contain)
    }

    onCurrentIndexChanged: if (visible) Qt.callLater(scrollToCurrent)
    onVisibleChanged: if (visible) Qt.callLater(scrollToCurrent)

    Rectangle {
        id: _panel
        anchors.fill: parent
        radius: (_thumb.isPresentation ? 28 : 16) * _thumb._s
        color: "white"
    }
    DropShadow {
        anchors.fill: _panel
        source: _panel
        z: -1
        radius: 16
        verticalOffset: 4
        color: "#40000000"
    }

    // Takes every press and wheel turn the cells leave, so the canvas below never sees them.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    DelegateModel {
        id: _visual
        model: _thumb.pages
        delegate: _cellComponent
    }

    GridView {
        id: _grid
        anchors.fill: parent
        anchors.topMargin: 12 * _thumb._s
        anchors.bottomMargin: 12 * _thumb._s
        anchors.leftMargin: _thumb.isPresentation ? 12 * _thumb._s : 0
        anchors.rightMargin: _thumb.isPresentation ? 12 * _thumb._s : 0
        clip: true
        model: _visual
        cellWidth: _thumb.isPresentation ? width / 3 : width
        cellHeight: _thumb.isPresentation ? height / 3 : _thumb.height * 0.19445
        cacheBuffer: 0
        interactive: !_thumb.draggedCell
        boundsBehavior: Flickable.StopAtBounds
    }

    Component {
        id: _cellComponent

        Item {
            id: _cell

            required property int index
            required property var modelData
            readonly property int visualIndex: DelegateModel.itemsIndex
            readonly property QtObject page: modelData
            readonly property bool isCurrent: index === _thumb.currentIndex
            readonly property bool held: _touch.held
            property bool menuOpen: false
            readonly property alias snapshot: _snapshot

            width: _grid.cellWidth
            height: _grid.cellHeight
            onIsCurrentChanged: if (!isCurrent) menuOpen = false

            DropArea {
                anchors.fill: parent
                onEntered: (drag) => {
                    const from = drag.source.visualIndex
                    if (from !== undefined && from !== _cell.visualIndex)
                        _visual.items.move(from, _cell.visualIndex)
                }
            }

            // Press to go to the page; a long press lifts the face to drag it.
            MouseArea {
                id: _touch

                property bool held: false
                // Where the finger and the face were when the face was lifted (strip units).
                property real grabY: 0
                property real faceStartY: 0

                anchors.fill: parent
                preventStealing: held
                pressAndHoldInterval: 500

                onPressed: _thumb.selectPage(_cell.index)
                onPressAndHold: (mouse) => {
                    if (_thumb.isPresentation || !Mirvale.isUserControlled)
                        return
                    held = true
                    _thumb.draggedCell = _cell
                    _thumb.isBusy = true
                    grabY = mapToItem(_thumb, mouse.x, mouse.y).y
                    faceStartY = _face.y
                }
                // The lifted face follows the finger up and down.
                onPositionChanged: (mouse) => {
                    if (!held)
                        return
                    _face.y = faceStartY + mapToItem(_thumb, mouse.x, mouse.y).y - grabY
                    _thumb.scrollNearEdge(_face)
                }
                onReleased: _cell.drop()
                onCanceled: _cell.drop()
            }

            // The part that lifts and moves while the cell is dragged.
            Item {
                id: _face

                readonly property int visualIndex: _cell.visualIndex

                width: _thumb.isPresentation ? _thumb.width * 0.313 : _thumb.width * 0.8
                height: _thumb.isPresentation ? Math.min(_cell.height - 12 * _thumb._s, width * 9 / 16)
                                              : _cell.height - 16 * _thumb._s
                x: (_cell.width - width) / 2
                y: (_cell.height - height) / 2
                opacity: _cell.held ? 0.3 : 1
                z: _cell.held ? 10 : 0

                // Lifted above the strip's cells, so that moving cells do not carry it along.
                states: State {
                    when: _cell.held
                    ParentChange { target: _face; parent: _thumb }
                }

                Drag.active: _cell.held
                Drag.source: _face
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2

                Rectangle {
                    id: _paper
                    anchors.fill: parent
                    color: _cell.page ? _cell.page.backgroundColor : "white"
                    border.width: Qt.colorEqual(color, "white") ? 1 : 0
                    border.color: "#d9d9d9"

                    MVLSnapshotView {
                        id: _snapshot
                        objectName: "cellSnapshot"
                        anchors.fill: parent
                        pageModel: _cell.page
                        // Held while the picture lives: the canvas keeps views of nearby pages only.
                        pageView: _thumb.canvas && _cell.page ? _thumb.canvas.holdPageView(_cell.page, _snapshot) : null
                        canvas: _thumb.canvas
                    }
                }

                // The current page's frame.
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    visible: _cell.isCurrent
                    border.width: 2
                    border.color: MVLStyle.mainVisualColor
                }

                // The page number.
                Rectangle {
                    x: 6 * _thumb._s
                    y: 6 * _thumb._s
                    width: Math.max(24 * _thumb._s, _number.implicitWidth + 10 * _thumb._s)
                    height: 24 * _thumb._s
                    radius: height / 2
                    color: MVLStyle.mainVisualColor
                    Text {
                        id: _number
                        anchors.centerIn: parent
                        text: _cell.index + 1
                        color: "white"
                        font.pixelSize: 13 * _thumb._s
                    }
                }

                // "More": the current page's menu.
                MVLButton {
                    objectName: "moreButton"
                    visible: _cell.isCurrent && !_thumb.isPresentation && !_cell.menuOpen && !_cell.held
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 6 * _thumb._s
                    width: 32 * _thumb._s
                    height: 24 * _thumb._s
                    radius: 4 * _thumb._s
                    color: "#cc595959"
                    tipText: qsTr("More")
                    MVLIconImage {
                        anchors.centerIn: parent
                        width: 20 * _thumb._s
                        height: width
                        pictureName: "button/control/more"
                        look: "light"
                    }
                    onClicked: _cell.menuOpen = true
                }

                // The menu over the darkened cell.
                Rectangle {
                    objectName: "pageMenu"
                    anchors.fill: parent
                    visible: _cell.menuOpen
                    color: "#99000000"

                    MouseArea {
                        anchors.fill: parent
                    }

                    MVLButton {
                        objectName: "closeMenuButton"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4 * _thumb._s
                        width: 24 * _thumb._s
                        height: 24 * _thumb._s
                        radius: width / 2
                        color: "transparent"
                        tipText: qsTr("Close")
                        MVLIconImage {
                            anchors.centerIn: parent
                            width: 18 * _thumb._s
                            height: width
                            pictureName: "button/control/close"
                            look: "light"
                        }
                        onClicked: _cell.menuOpen = false
                    }

                    Row {
                        anchors.centerIn: parent
                        spacing: 8 * _thumb._s

                        Repeater {
                            model: [
                                { name: "copyPageButton", text: qsTr("Copy a page"), action: "copy" },
                                { name: "insertPageButton", text: qsTr("Insert a new page"), action: "insert" },
                                { name: "deletePageButton", text: qsTr("Delete a page"), action: "delete" }
                            ]
                            MVLButton {
                                required property var modelData
                                objectName: modelData.name
                                enabled: modelData.action === "delete" ? Mirvale.isUserControlled
                                                                        : _thumb.canAddPage
                                opacity: enabled ? 1 : 0.4
                                width: 64 * _thumb._s
                                height: 48 * _thumb._s
                                radius: 6 * _thumb._s
                                color: pressed ? MVLStyle.buttonPressedColor : "white"
                                tipText: modelData.text
                                Text {
                                    anchors.fill: parent
                                    anchors.margins: 2
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    wrapMode: Text.WordWrap
                                    text: parent.modelData.text
                                    font.pixelSize: 10 * _thumb._s
                                    color: MVLStyle.dialogTextColor
                                }
                                onClicked: {
                                    const at = _cell.index
                                    _cell.menuOpen = false
                                    if (modelData.action === "copy")
                                        _thumb.copyPage(at)
                                    else if (modelData.action === "insert")
                                        _thumb.insertPageAfter(at)
                                    else
                                        _thumb.deletePage(at)
                                }
                            }
                        }
                    }
                }
            }

            // Lets the lifted cell go: the page moves to where its cell now stands.
            function drop() {
                if (!_touch.held)
                    return
                _touch.held = false
                _thumb.draggedCell = null
                _thumb.isBusy = false
                _face.x = Qt.binding(() => (_cell.width - _face.width) / 2)
                _face.y = Qt.binding(() => (_cell.height - _face.height) / 2)
                const from = _cell.index
                const to = _cell.visualIndex
                if (from !== to && _thumb.editor)
                    _thumb.editor.movePage(from, to)
            }
        }
    }

    // Near the strip's top or bottom edge (half a cell) a dragged cell scrolls it a little.
    function scrollNearEdge(face) {
        const p = face.mapToItem(_grid, 0, 0)
        const range = _grid.contentHeight - _grid.height
        if (range <= 0)
            return
        const step = 0.01 * range
        const margin = _grid.cellHeight / 2
        if (p.y < margin)
            _grid.contentY = Math.max(_grid.originY, _grid.contentY - step)
        else if (p.y + face.height > _grid.height - margin)
            _grid.contentY = Math.min(_grid.originY + range, _grid.contentY + step)
    }
}
