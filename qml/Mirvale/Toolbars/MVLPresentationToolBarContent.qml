import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "ToolBarLogic.js" as Logic

// What the presentation toolbar shows and does (see MVLPresentationToolBar, which makes it when
// presentation mode is first entered): one compact bar that the presenter can drag anywhere
// inside the editor, with the drawing tools, undo and redo, paging (no page is added here), the
// canvas preview and the end of presentation mode, plus a paste bar at the left. It owns its own
// pen, eraser and toolbox pops and page strip; they open above the bar, or below it when the bar
// has been dragged too close to the top. Turning the screen to portrait ends presentation mode.
// It fills its toolbar, whose parent is the editor the bar moves in.
Item {
    id: _presentationToolBar

    // The toolbar the editor holds; its settings are this content's.
    property Item toolBar: null
    readonly property Item editor: toolBar ? toolBar.editor : null
    readonly property Item memberListView: toolBar ? toolBar.memberListView : null
    // The page strip the page indicator opens; null until it is made (see _lazyParts).
    readonly property Item thumbnailView: _thumbLazy.item
    // Focus and placement targets for the editor and the navigator.
    readonly property alias mainBarSelectBtn: _selectButton
    readonly property alias mainBar: _mainBar
    readonly property alias navigateBtn: _navigateButton
    readonly property alias pasteBar: _pasteBar
    readonly property alias penPop: _penPop
    readonly property alias eraserPop: _eraserPop
    // Made in idle time after this content, or at once when first opened; null until then.
    readonly property Item toolsPop: _toolsLazy.item
    readonly property bool isInsertPopOpened: _shows(toolsPop)
    // Any pop of this toolbar is up: a tap that closes it must not draw on the canvas.
    readonly property bool isBarOpened: _penPop.visible || _eraserPop.visible || _shows(toolsPop)
                                        || _shows(_thumbLazy.item) || (!!navigatorView && navigatorView.visible)
    // The tool button the indicator line is under: "select", "pen", "eraser" or "tools".
    readonly property string indicatorTarget: Logic.presentationIndicatorTarget(!!toolsPop && toolsPop.isOpen === true, mode)

    readonly property real _s: MVLStyle.uiScaleFactor
    readonly property int mode: editor && typeof editor.mode === "number" ? editor.mode : MVLStyle.selectMode
    readonly property Item navigatorView: editor && editor.navigatorView ? editor.navigatorView : null
    readonly property Item canvas: editor && editor.canvas ? editor.canvas : null
    readonly property Item _host: toolBar ? toolBar.parent : null
    // Where this content (at the toolbar's own place) lies in the editor.
    readonly property real _atX: toolBar ? toolBar.x + x : x
    readonly property real _atY: toolBar ? toolBar.y + y : y
    readonly property var cloud: editor ? editor.cloud : null
    readonly property bool isRoomClient: !!editor && editor.isRoomClient === true
    readonly property bool isUserControlled: Mirvale.isUserControlled
    readonly property bool isPortrait: !!editor && editor.isPortrait === true
    readonly property int pageIndex: editor && editor.pageIndex !== undefined ? editor.pageIndex : 0
    readonly property int pageCount: editor && editor.pageCount !== undefined ? editor.pageCount : 0
    readonly property bool isImageEditorOpen: !!editor && !!editor.imageEditor && editor.imageEditor.isOpened === true
    // Something to paste, as on the main toolbar: items copied on the canvas, or content on the
    // system clipboard.
    readonly property bool canPaste: (!!canvas && canvas.hasClipboardItems === true) || _systemClipboardHasContent
    // The system clipboard's content, asked again whenever it changes.
    property bool _systemClipboardHasContent: MVLContext.hasClipboardContent()

    anchors.fill: parent

    Connections {
        target: MVLContext
        function onClipboardChanged() {
            _presentationToolBar._systemClipboardHasContent = MVLContext.hasClipboardContent()
        }
    }

    function isPenMode() {
        return Logic.isPenMode(mode)
    }

    function isEraserMode() {
        return Logic.isEraserMode(mode)
    }

    // Puts the bar back at its home: centred at the bottom of the editor (the middle in portrait).
    function resetToolBar() {
        if (!_host)
            return
        const home = Logic.movableBarHome(_host.width, _host.height, _mainBar.width, _mainBar.height, 24 * _s,
                                        isPortrait)
        _mainBar.x = home.x - _atX
        _mainBar.y = home.y - _atY
    }

    // The bar's place inside the editor, where the pops are placed from.
    function _barInHost() {
        return Qt.point(_atX + _mainBar.x, _atY + _mainBar.y)
    }

    // A pop's place for a button of the bar, in this toolbar's coordinates (or the host's).
    function _placement(button, popWidth, popHeight, fitBottom, inHost) {
        if (!_host)
            return { x: 0, y: 0, below: false }
        const bar = _barInHost()
        const buttonX = _row.x + button.x
        const place = Logic.movableBarPopPlacement(bar.x, bar.y, _mainBar.height, buttonX, button.width, popWidth, popHeight,
                                         _host.width, _host.height, 24 * _s, fitBottom)
        return inHost ? place : { x: place.x - _atX, y: place.y - _atY, below: place.below }
    }

    function _shows(item) {
        return !!item && item.visible
    }

    function closeAllPop() {
        _penPop.close()
        _eraserPop.close()
        if (toolsPop)
            toolsPop.close()
        if (memberListView)
            memberListView.visible = false
        const strip = _thumbLazy.item
        if (strip && strip.visible && !strip.isBusy)
            strip.close()
        if (navigatorView && navigatorView.visible && !navigatorView.isBusy)
            navigatorView.close()
    }

    function chooseSelect() {
        if (editor)
            editor.mode = MVLStyle.selectMode
        closeAllPop()
    }

    function togglePenPop() {
        if (editor)
            editor.mode = _penPop.currentPenMode
        if (_penPop.isOpen) {
            _penPop.close()
            return
        }
        closeAllPop()
        _penPop.open()
        _penPop.colorPanel.switchToSelectColorTab(MVLStyle.toNormalColor(_penPop.colorPanel.currentSelectColor))
    }

    function toggleEraserPop() {
        if (editor)
            editor.mode = _eraserPop.lastEraserMode
        if (_eraserPop.isOpen) {
            _eraserPop.close()
            return
        }
        closeAllPop()
        _eraserPop.open()
    }

    function toggleToolsPop() {
        const pop = _toolsLazy.get()
        if (pop.isOpen) {
            pop.close()
            return
        }
        closeAllPop()
        pop.open()
    }

    function undo() {
        closeAllPop()
        editor.undo()
        MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.UNDO)
    }

    function redo() {
        closeAllPop()
        editor.redo()
        MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.REDO)
    }

    function previousPage() {
        closeAllPop()
        editor.selectPage(pageIndex - 1)
        MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER, "previous")
    }

    function nextPage() {
        closeAllPop()
        editor.selectPage(pageIndex + 1)
        MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER, "next")
    }

    function toggleThumbnailView() {
        const strip = _thumbLazy.get()
        if (strip.isOpen) {
            strip.close()
            return
        }
        closeAllPop()
        if (navigatorView)
            navigatorView.close()
        strip.open()
    }

    // The editor's navigator opens against the Preview button, like this toolbar's own pops.
    function toggleNavigator() {
        const navigator = navigatorView
        if (!navigator)
            return
        if (navigator.isOpen) {
            navigator.close()
            return
        }
        closeAllPop()
        const place = _placement(_navigateButton, navigator.width, navigator.height, false, true)
        navigator.startX = place.x
        navigator.endX = place.x
        navigator.startY = place.y
        navigator.endY = place.y
        navigator.open()
    }

    // Presentation mode switched: the pops take over what the editor uses now. The toolbar calls
    // this before the rest of the program reacts to the switch (which may change the editor's
    // mode), as it was there from the start.
    function followPresentationMode() {
        _penPop.followPresentationMode()
        _eraserPop.followPresentationMode()
    }

    function closePresentationMode() {
        closeAllPop()
        Mirvale.isPresentationMode = false
    }

    // A presentation does not survive a turn to portrait: the main toolbar takes over.
    function _leaveInPortrait() {
        if (isPortrait && Mirvale.isPresentationMode)
            closePresentationMode()
    }

    onIsPortraitChanged: _leaveInPortrait()
    onVisibleChanged: {
        if (!visible)
            return
        _leaveInPortrait()
        resetToolBar()
    }
    Component.onCompleted: {
        resetToolBar()
        // Made while shown: what a switch of visibility does is due now.
        if (visible)
            _leaveInPortrait()
        for (const part of _lazyParts)
            part.prepare()
    }

    Connections {
        target: _presentationToolBar._host
        function onHeightChanged() { _presentationToolBar.resetToolBar() }
        function onWidthChanged() { _presentationToolBar.resetToolBar() }
    }


    // ---- parts ----

    // A round button of the bar with an icon of qrc:/image/button/: <name>_normal.svg, or
    // <name>_select.svg on a light tint of the style's blue while held down, so that the blue
    // picture stays visible on it.
    component BarButton: AbstractButton {
        id: _barButton

        property string iconName
        property string tipText
        property bool isMirrored: false

        width: 60 * MVLStyle.uiScaleFactor
        height: width
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        opacity: enabled ? 1 : 0.3

        background: Rectangle {
            radius: width / 2
            color: _barButton.down ? Qt.rgba(MVLStyle.mainVisualColor.r, MVLStyle.mainVisualColor.g,
                                             MVLStyle.mainVisualColor.b, 0.16)
                                   : "transparent"
        }

        contentItem: Item {
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width
                sourceSize: Qt.size(width, height)
                source: "qrc:/image/button/" + _barButton.iconName + (_barButton.down ? "_select" : "_normal") + ".svg"
                mirror: _barButton.isMirrored
            }
        }

        MVLToolTip {
            contentText: _barButton.tipText
            visible: _barButton.hovered && !_barButton.down && _barButton.tipText !== ""
        }
    }

    component Separator: Rectangle {
        width: Math.max(1, MVLStyle.uiScaleFactor)
        height: parent ? parent.height * 0.781 : 0
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: MVLStyle.separatorColor
    }

    // The white pill under a bar, with its shadow; presses on it never reach the canvas.
    component BarBackground: Item {
        anchors.fill: parent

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

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // While the image editor is open a press on a bar only confirms the image editor.
    function confirmImageEditor() {
        if (isImageEditorOpen)
            editor.imageEditor.confirm()
    }

    // ---- paste bar ----
    Item {
        id: _pasteBar

        objectName: "presentationPasteBar"
        x: (_presentationToolBar._host ? _presentationToolBar._host.width * 0.008333 : 0) - _presentationToolBar._atX
        y: (_presentationToolBar._host ? _presentationToolBar._host.height - 24 * _s - 40 * _s - height / 2 : 0)
           - _presentationToolBar._atY
        // From canPaste itself: the button counts as hidden while this bar has no width yet.
        width: _presentationToolBar.canPaste ? 1.333 * 60 * _s : 0
        height: 64 * _s
        visible: width > 0

        BarBackground {}

        BarButton {
            id: _pasteButton

            objectName: "presentationPasteButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "paste_main"
            tipText: qsTr("Paste")
            visible: _presentationToolBar.canPaste
            enabled: _presentationToolBar.isUserControlled
            onClicked: _presentationToolBar.editor.pasteFromClipboard()
        }

        MouseArea {
            anchors.fill: parent
            enabled: _presentationToolBar.isImageEditorOpen
            acceptedButtons: Qt.AllButtons
            onPressed: _presentationToolBar.confirmImageEditor()
        }
    }

    // ---- main bar ----
    Item {
        id: _mainBar

        objectName: "presentationMainBar"
        width: _row.width
        height: 64 * _s

        BarBackground {}

        Row {
            id: _row

            height: parent.height
            leftPadding: 6 * _s
            rightPadding: 6 * _s
            spacing: 4 * _s

            // Dragging the handle moves the bar, never out of the editor.
            Item {
                id: _dragButton

                objectName: "presentationDragButton"
                width: 60 * _s
                height: width
                anchors.verticalCenter: parent.verticalCenter

                property point _pressAt
                property point _barAt

                Image {
                    anchors.centerIn: parent
                    width: parent.width * 0.5
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: "qrc:/image/button/icon_drag.svg"
                }

                MouseArea {
                    id: _dragArea

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.SizeAllCursor
                    preventStealing: true
                    onPressed: (mouse) => {
                        const host = _presentationToolBar._host
                        _dragButton._pressAt = mapToItem(host, mouse.x, mouse.y)
                        _dragButton._barAt = Qt.point(_mainBar.x, _mainBar.y)
                    }
                    onPositionChanged: (mouse) => {
                        if (!pressed)
                            return
                        const host = _presentationToolBar._host
                        const at = mapToItem(host, mouse.x, mouse.y)
                        const bar = _presentationToolBar
                        const moved = Logic.draggedPosition(_dragButton._barAt.x + bar._atX, _dragButton._barAt.y + bar._atY,
                                                            at.x - _dragButton._pressAt.x, at.y - _dragButton._pressAt.y,
                                                            _mainBar.width, _mainBar.height,
                                                            host.width, host.height)
                        _mainBar.x = moved.x - bar._atX
                        _mainBar.y = moved.y - bar._atY
                    }
                }

                MVLToolTip {
                    contentText: qsTr("Move toolbar")
                    visible: _dragArea.containsMouse && !_dragArea.pressed
                }
            }

            Separator {}

            MVLMainToolButton {
                id: _selectButton

                objectName: "presentationSelectButton"
                width: 60 * _s
                height: width
                anchors.verticalCenter: parent.verticalCenter
                iconName: "select"
                tipText: qsTr("Select")
                isPressed: _presentationToolBar.indicatorTarget === "select"
                onPressed: _presentationToolBar.chooseSelect()
            }

            MVLMainToolButton {
                id: _penButton

                objectName: "presentationPenButton"
                width: 60 * _s
                height: width
                anchors.verticalCenter: parent.verticalCenter
                iconName: "pen"
                tipText: qsTr("Pen")
                enabled: _presentationToolBar.isUserControlled
                isPressed: _presentationToolBar.indicatorTarget === "pen"
                onPressed: _presentationToolBar.togglePenPop()
            }

            MVLMainToolButton {
                id: _eraserButton

                objectName: "presentationEraserButton"
                width: 60 * _s
                height: width
                anchors.verticalCenter: parent.verticalCenter
                iconName: "eraser"
                tipText: qsTr("Eraser")
                enabled: _presentationToolBar.isUserControlled
                isPressed: _presentationToolBar.indicatorTarget === "eraser"
                onPressed: _presentationToolBar.toggleEraserPop()
            }

            MVLMainToolButton {
                id: _toolsButton

                objectName: "presentationToolsButton"
                width: 60 * _s
                height: width
                anchors.verticalCenter: parent.verticalCenter
                iconName: "tools"
                tipText: qsTr("Toolbox")
                visible: !_presentationToolBar.isRoomClient
                enabled: _presentationToolBar.isUserControlled
                isPressed: _presentationToolBar.indicatorTarget === "tools"
                onPressed: _presentationToolBar.toggleToolsPop()
            }

            Separator {}

            BarButton {
                objectName: "presentationUndoButton"
                iconName: "undo"
                tipText: qsTr("Undo")
                enabled: Mirvale.isLocalEditing && !!_presentationToolBar.editor && _presentationToolBar.editor.canUndo
                onClicked: _presentationToolBar.undo()
            }

            BarButton {
                objectName: "presentationRedoButton"
                iconName: "undo"
                isMirrored: true
                tipText: qsTr("Redo")
                enabled: Mirvale.isLocalEditing && !!_presentationToolBar.editor && _presentationToolBar.editor.canRedo
                onClicked: _presentationToolBar.redo()
            }

            BarButton {
                objectName: "presentationPreviousPageButton"
                iconName: "pre_page"
                tipText: qsTr("Previous page")
                enabled: _presentationToolBar.isUserControlled && _presentationToolBar.pageIndex > 0
                onClicked: _presentationToolBar.previousPage()
            }

            AbstractButton {
                id: _pageIndicator

                objectName: "presentationPageIndicator"
                width: 108 * _s
                height: 60 * _s
                anchors.verticalCenter: parent.verticalCenter
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                enabled: !_presentationToolBar.isRoomClient
                opacity: _presentationToolBar.isUserControlled ? 1 : 0.5
                onClicked: _presentationToolBar.toggleThumbnailView()

                background: Rectangle {
                    radius: height / 2
                    color: _pageIndicator.down || (!!_thumbLazy.item && _thumbLazy.item.isOpen) ? MVLStyle.mainVisualColor : "transparent"
                }

                contentItem: Text {
                    text: "%1/%2".arg(_presentationToolBar.pageIndex + 1).arg(_presentationToolBar.pageCount)
                    font.family: "sans-serif"
                    font.pixelSize: 24 * _s
                    font.letterSpacing: 0.15
                    color: _pageIndicator.down || (!!_thumbLazy.item && _thumbLazy.item.isOpen) ? "white" : MVLStyle.lineWidthColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                MVLToolTip {
                    contentText: qsTr("Page")
                    visible: _pageIndicator.hovered && !_pageIndicator.down
                }
            }

            BarButton {
                objectName: "presentationNextPageButton"
                iconName: "next_page"
                tipText: qsTr("Next page")
                enabled: _presentationToolBar.isUserControlled
                         && _presentationToolBar.pageIndex < _presentationToolBar.pageCount - 1
                onClicked: _presentationToolBar.nextPage()
            }

            BarButton {
                id: _navigateButton

                objectName: "presentationNavigateButton"
                iconName: "navigate"
                tipText: qsTr("Preview canvas")
                enabled: !!_presentationToolBar.canvas && _presentationToolBar.canvas.isNavigationEnabled === true
                onClicked: _presentationToolBar.toggleNavigator()
                // The navigator goes as soon as the canvas cannot be navigated.
                onEnabledChanged: {
                    const navigator = _presentationToolBar.navigatorView
                    if (!enabled && navigator && _presentationToolBar.visible)
                        navigator.close()
                }
            }

            Separator {}

            BarButton {
                objectName: "presentationCloseButton"
                iconName: "icon_close"
                tipText: qsTr("Close presentation mode")
                onClicked: _presentationToolBar.closePresentationMode()
            }
        }

        // The line under the current tool.
        Rectangle {
            id: _indicator

            readonly property Item target: {
                switch (_presentationToolBar.indicatorTarget) {
                case "pen": return _penButton
                case "eraser": return _eraserButton
                case "tools": return _toolsButton
                default: return _selectButton
                }
            }

            objectName: "presentationIndicator"
            width: _mainBar.width * 0.05338
            height: _mainBar.height * 0.05
            radius: height * 0.75
            y: _mainBar.height - height
            x: _row.x + target.x + (target.width - width) / 2
            color: MVLStyle.mainVisualColor

            Behavior on x {
                NumberAnimation { duration: MVLStyle.mainBarLineDuration }
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: _presentationToolBar.isImageEditorOpen
            acceptedButtons: Qt.AllButtons
            onPressed: _presentationToolBar.confirmImageEditor()
        }
    }

    // ---- pops ----
    MVLPenPop {
        id: _penPop

        readonly property var place: _presentationToolBar._placement(_penButton, width, height, false)

        objectName: "presentationPenPop"
        editor: _presentationToolBar.editor
        followsPresentationMode: false
        z: 5
        startX: place.x
        endX: place.x
        startY: place.y
        endY: place.y
        onSelectedPenColorChanged: (color) => {
            if (_presentationToolBar.editor)
                _presentationToolBar.editor.lineColor = color
        }
        onLineWidthChanged: (index) => {
            const editor = _presentationToolBar.editor
            if (editor)
                editor.lineWidth = Logic.lineWidthFor(editor.mode, index, MVLStyle.widthArray,
                                                      MVLStyle.laserPointerwidthArray)
        }
        onPenModeChanged: (mode) => {
            const editor = _presentationToolBar.editor
            if (!editor)
                return
            editor.mode = mode
            // The laser exists in presentation mode only: "Clear all" after the presentation
            // must not bring it back, so it never becomes the last pen.
            if (mode !== MVLStyle.laserPointerMode)
                editor.lastPenMode = mode
        }
    }

    MVLToolEraserPop {
        id: _eraserPop

        readonly property var place: _presentationToolBar._placement(_eraserButton, width, height, false)

        objectName: "presentationEraserPop"
        editor: _presentationToolBar.editor
        followsPresentationMode: false
        z: 5
        height: 96 * _s
        startX: place.x
        endX: place.x
        startY: place.y
        endY: place.y
        onAboutToClose: close()
    }

    // The toolbox pop and the page strip are made from their own files after the next frame (or
    // when first opened), then placed against their buttons.
    function _placeLazyPop(pop, button, fitBottom) {
        if (!pop)
            return
        const place = () => _placement(button, pop.width, pop.height, fitBottom)
        pop.startX = Qt.binding(() => place().x)
        pop.endX = Qt.binding(() => place().x)
        pop.startY = Qt.binding(() => place().y)
        pop.endY = Qt.binding(() => place().y)
    }

    MVLLazyItem {
        id: _toolsLazy

        parentItem: _presentationToolBar
        source: Qt.resolvedUrl("MVLToolToolsPop.qml")
        properties: ({ objectName: "presentationToolsPop", z: 5, editor: Qt.binding(() => _presentationToolBar.editor) })
        onItemChanged: _presentationToolBar._placeLazyPop(item, _toolsButton, false)
    }

    Connections {
        target: _toolsLazy.item
        function onAboutToClose() { _toolsLazy.item.close() }
    }

    MVLLazyItem {
        id: _thumbLazy

        parentItem: _presentationToolBar
        source: Qt.resolvedUrl("MVLThumbView.qml")
        properties: ({ objectName: "presentationThumbView", z: 5, editor: Qt.binding(() => _presentationToolBar.editor) })
        onItemChanged: _presentationToolBar._placeLazyPop(item, _pageIndicator, true)
    }

    readonly property var _lazyParts: [_toolsLazy, _thumbLazy]
}
