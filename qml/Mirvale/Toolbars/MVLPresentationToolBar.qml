import QtQuick
import Mirvale
import Mirvale.Controls

// The toolbar of presentation mode. Its bar, pops and page strip (MVLPresentationToolBarContent)
// are made when presentation mode is first entered, or when something first calls into the
// toolbar; until then it is an empty item and its parts read null. Its settings are the
// content's, and its parent is the editor the bar moves in.
Item {
    id: _presentationToolBar

    // Set by the editor.
    property QtObject sceneLoader: null
    property rect screenGeometry
    property Item editor: Mirvale.editor
    property Item memberListView: editor && editor.memberListView ? editor.memberListView : null
    // The content; null until it is made.
    readonly property Item content: _content.item
    // The page strip the page indicator opens; null until it is made.
    readonly property Item thumbnailView: content ? content.thumbnailView : null
    // Focus and placement targets for the editor and the navigator.
    readonly property Item mainBarSelectBtn: content ? content.mainBarSelectBtn : null
    readonly property Item mainBar: content ? content.mainBar : null
    readonly property Item navigateBtn: content ? content.navigateBtn : null
    readonly property Item pasteBar: content ? content.pasteBar : null
    readonly property Item penPop: content ? content.penPop : null
    readonly property Item eraserPop: content ? content.eraserPop : null
    readonly property Item toolsPop: content ? content.toolsPop : null
    readonly property bool isInsertPopOpened: !!content && content.isInsertPopOpened
    // Any pop of this toolbar is up: a tap that closes it must not draw on the canvas.
    readonly property bool isBarOpened: content ? content.isBarOpened : !!navigatorView && navigatorView.visible
    readonly property point center: Qt.point(x + width / 2, y + height / 2)
    // The tool button the indicator line is under: "select", "pen", "eraser" or "tools".
    readonly property string indicatorTarget: content ? content.indicatorTarget : "select"
    readonly property int mode: editor && typeof editor.mode === "number" ? editor.mode : MVLStyle.selectMode
    readonly property Item navigatorView: editor && editor.navigatorView ? editor.navigatorView : null

    readonly property bool _isPresentationMode: Mirvale.isPresentationMode

    // The content, made now when it does not exist yet.
    function getContent() {
        return _content.get()
    }

    function isPenMode() {
        return getContent().isPenMode()
    }

    function isEraserMode() {
        return getContent().isEraserMode()
    }

    function resetToolBar() {
        getContent().resetToolBar()
    }

    // Without content no pop of its own is up; what the editor shows for it still closes.
    function closeAllPop() {
        if (content) {
            content.closeAllPop()
            return
        }
        if (memberListView)
            memberListView.visible = false
        if (navigatorView && navigatorView.visible && !navigatorView.isBusy)
            navigatorView.close()
    }

    function chooseSelect() {
        getContent().chooseSelect()
    }

    function togglePenPop() {
        getContent().togglePenPop()
    }

    function toggleEraserPop() {
        getContent().toggleEraserPop()
    }

    function toggleToolsPop() {
        getContent().toggleToolsPop()
    }

    function undo() {
        getContent().undo()
    }

    function redo() {
        getContent().redo()
    }

    function previousPage() {
        getContent().previousPage()
    }

    function nextPage() {
        getContent().nextPage()
    }

    function toggleThumbnailView() {
        getContent().toggleThumbnailView()
    }

    function toggleNavigator() {
        getContent().toggleNavigator()
    }

    function closePresentationMode() {
        getContent().closePresentationMode()
    }

    function confirmImageEditor() {
        getContent().confirmImageEditor()
    }

    // The content's pops follow each switch of presentation mode from here: this toolbar hears
    // of the switch before the parts of the program that change the editor's mode for it, as
    // the pops would have if they had been made with it. The first switch into presentation
    // mode makes the content.
    on_IsPresentationModeChanged: {
        const presenting = _isPresentationMode
        if (!presenting && !content)
            return
        const made = getContent()
        // (Made in portrait, it has ended presentation mode already and followed that.)
        if (made && Mirvale.isPresentationMode === presenting)
            made.followPresentationMode()
    }
    Component.onCompleted: {
        if (_isPresentationMode)
            getContent()
    }

    MVLLazyItem {
        id: _content

        parentItem: _presentationToolBar
        source: Qt.resolvedUrl("MVLPresentationToolBarContent.qml")
        properties: ({ toolBar: _presentationToolBar, objectName: "presentationToolBarContent" })
    }
}
