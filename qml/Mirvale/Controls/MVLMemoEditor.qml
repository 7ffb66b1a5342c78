import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Models

// Edits a sticky note in place, over the note and at its size, on the note's own picture. A new
// note (one whose content is not valid yet) is placed at lastPos when confirmed, and lastPos
// moves on so that new notes fill the visible area column by column.
FocusScope {
    id: _self

    property MVLMemoModel model
    property var linkCommand: null
    property bool readOnly: false
    readonly property point frameMargins: _view ? _view.frameMargins : Qt.point(0, 0)
    readonly property bool isOpened: model !== null && visible
    // The page's visible rectangle locally, else the screen's.
    property rect visibleRect: {
        const page = canvas ? canvas.pageModel : null
        if (Mirvale.isLocalEditing && page)
            return page.visibleRect
        return Qt.rect(0, 0, Screen.width, Screen.height)
    }
    // Where the next new note goes.
    property point lastPos: defaultPos()
    property var canvas: Mirvale.canvas ?? null
    readonly property alias textArea: _text

    readonly property real memoSize: MVLStyle.memoSize
    readonly property real spacingX: MVLStyle.memoSpacingX
    readonly property real spacingY: MVLStyle.memoSpacingY
    readonly property point defaultOffset: MVLStyle.memoDefaultOffset

    property Item _view: null
    property Item _home: null

    signal closed()

    visible: false

    function defaultPos() {
        return Qt.point(visibleRect.x + defaultOffset.x, visibleRect.y + defaultOffset.y)
    }
    function resetLastPos() { lastPos = defaultPos() }
    onVisibleRectChanged: resetLastPos()
    Connections {
        target: _self.canvas
        ignoreUnknownSignals: true
        function onPageIndexChanged() { _self.resetLastPos() }
    }
    Connections {
        target: Mirvale.cloud ?? null
        ignoreUnknownSignals: true
        function onModeChanged() { _self.resetLastPos() }
    }

    // The place after `pos` for the next new note: one row down, or the top of the next
    // column when the next row would end below 90 % of the visible height, or back to the first
    // column when the next column would not fit either.
    function nextPos(pos) {
        const rowStep = memoSize + spacingY
        const columnStep = memoSize + spacingX
        if (pos.y + rowStep + memoSize > visibleRect.y + visibleRect.height * 0.9) {
            const top = visibleRect.y + defaultOffset.y
            if (pos.x + columnStep + memoSize > visibleRect.x + visibleRect.width)
                return Qt.point(visibleRect.x + defaultOffset.x, top)
            return Qt.point(pos.x + columnStep, top)
        }
        return Qt.point(pos.x, pos.y + rowStep)
    }

    function _selection() { return canvas ? canvas.selection : null }
    function _commandStack() { return model && model.scene ? model.scene.commandStack : null }

    function openFor(model, linkCommand = null) {
        if (!model || !model.isEditable)
            return
        const view = canvas ? canvas.findItemView(model) : null
        if (!view) {
            if (linkCommand && model.scene && model.scene.commandStack)
                model.scene.commandStack.discard(linkCommand)
            return
        }
        if (isOpened)
            close()
        _self.model = model
        _self.linkCommand = linkCommand
        _view = view
        const selection = _selection()
        if (selection)
            selection.visible = false
        _home = parent
        parent = canvas.pageStagingLayer()
        x = model.x
        y = model.y
        width = model.width
        height = model.height
        view.visible = false
        _text.text = model.text
        _text.font = Mirvale.supportedFont(model.font)
        _text.color = model.textColor
        _text.horizontalAlignment = model.alignment
        visible = true
        _text.selectAll()
        const editor = Mirvale.editor ?? null
        if (editor && editor.resetFocusAndOpenKeyboard)
            editor.resetFocusAndOpenKeyboard(_text)
        else
            _text.forceActiveFocus()
    }

    function confirm() {
        if (!isOpened)
            return
        const target = model
        const text = _text.text
        if (target.isContentValid && text === target.text) {
            linkCommand = null
            close()
            return
        }
        if (!canvas) {
            close()
            return
        }
        _writeText(text, true)
    }

    // A side bar is about to style the note while it is open: a new note joins its insertion
    // only while that is the latest command, so its text goes into the insertion now (the
    // editor stays open) and each style after it is an undo step of its own.
    function prepareStyleEdit() {
        if (isOpened && linkCommand && canvas)
            _writeText(_text.text, false)
        return null
    }

    // Writes text into the note as one "Change text" step, joined to the insertion that opened
    // the editor when there is one; closes the editor after it when asked.
    function _writeText(text, closeAfter) {
        const target = model
        canvas.tryUpsertItem(target, "Change text", function (transaction) {
            if (!transaction) {
                if (closeAfter)
                    _self.close()
                return
            }
            if (_self.linkCommand) {
                transaction.link(_self.linkCommand)
                _self.linkCommand = null
            }
            target.text = text
            if (!target.isContentValid) {
                target.isContentValid = true
                target.position = _self.lastPos
                _self.lastPos = _self.nextPos(_self.lastPos)
                // Still open: the editor lies where the note now is.
                _self.x = target.x
                _self.y = target.y
            }
            MVLDataCollection.fire(MVLDataCollection.B_STICKYNOTE, MVLDataCollection.STICKYNOTE_CREATE)
            if (closeAfter)
                _self.close()
        })
    }

    function close() {
        if (!model)
            return
        if (_view)
            _view.visible = true
        visible = false
        const stack = _commandStack()
        if (linkCommand && stack)
            stack.discard(linkCommand)
        linkCommand = null
        closed()
        if (_home)
            parent = _home
        model = null
        _view = null
        const selection = _selection()
        if (selection && selection.enabled && selection.count > 0)
            selection.visible = true
    }

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(width, height)
        source: _self.model && /^[a-z_]+$/.test(_self.model.memoStyle)
            ? "qrc:/image/memo/" + _self.model.memoStyle + ".svg" : "qrc:/image/memo/sky_blue.svg"
    }

    Flickable {
        id: _flick
        x: (_self.width - width) / 2
        y: _self.height * 0.0392
        width: _self.width * 0.9216
        height: _self.height * 0.8039
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, _text.contentHeight)
        TextEdit {
            id: _text
            width: _flick.width
            height: Math.max(_flick.height, contentHeight)
            readOnly: _self.readOnly
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            verticalAlignment: TextEdit.AlignVCenter
            selectByMouse: true
            selectionColor: MVLStyle.selectionColor
            selectedTextColor: MVLStyle.dialogTextColor
            Keys.onEscapePressed: _self.confirm()
        }
    }

    Text {
        visible: !Mirvale.isLocalEditing
        x: (_self.width - width) / 2
        y: _self.height * 0.8627
        width: _self.width * 0.9216
        height: _self.height * 0.0784
        text: _self.model ? _self.model.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
        color: "#80595959"
    }

    // The wheel scrolls the note, never the canvas beneath it.
    WheelHandler {
        target: null
        onWheel: (event) => event.accepted = true
    }

    Connections {
        target: _self.isOpened ? _self._selection() : null
        ignoreUnknownSignals: true
        function onSelectionChanged() {
            if (Mirvale.isUserControlled)
                _self.confirm()
            else
                _self.close()
        }
    }
}
