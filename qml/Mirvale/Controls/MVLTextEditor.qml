import QtQuick
import Mirvale
import Mirvale.Models

// Edits a text item in place: the editor lies over the item on the canvas's staging layer
// while the item's view is hidden, and writes the new text in one undo step when confirmed.
// A text inserted just before (linkCommand) is undone together with its first text; a new
// text left empty disappears without a trace.
FocusScope {
    id: _self

    property MVLTextModel model
    // The command of the insertion that opened the editor, or null.
    property var linkCommand: null
    property bool readOnly: false
    readonly property point frameMargins: _view ? _view.frameMargins : Qt.point(0, 0)
    readonly property bool isOpened: model !== null && visible
    readonly property bool usingRichTextEditor: MVLContext.envDeviceChoice("using.rich-text-editor", false) === true
    // The canvas whose items are edited; tests give their own.
    property var canvas: Mirvale.canvas ?? null
    readonly property alias textArea: _text
    // The text the text-to-speech tool reads.
    property string speechText

    property Item _view: null
    property Item _home: null

    signal closed()

    visible: false

    function _editor() { return Mirvale.editor ?? null }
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
        x = model.x - frameMargins.x
        y = model.y - frameMargins.y
        width = model.width + 2 * frameMargins.x
        rotation = model.rotation
        view.visible = false
        _text.horizontalAlignment = model.alignment
        _background.color = model.backgroundColor
        _text.textFormat = model.isRichText ? TextEdit.RichText : TextEdit.PlainText
        _text.text = model.isRichText ? view.safeRichText(model.text) : model.text
        _text.font = Mirvale.supportedFont(model.font)
        _text.color = model.textColor
        visible = true
        _text.selectAll()
        focusText()
    }

    function focusText() {
        const editor = _editor()
        if (editor && editor.resetFocusAndOpenKeyboard)
            editor.resetFocusAndOpenKeyboard(_text)
        else
            _text.forceActiveFocus()
    }

    function isRich() {
        return _text.textFormat === TextEdit.RichText
    }

    function currentText() {
        return isRich() ? _text.getFormattedText(0, _text.length) : _text.text
    }

    function confirm() {
        if (!isOpened)
            return
        _view.visible = true
        const editor = _editor()
        if (editor && editor.activeFocusSelectBtn)
            editor.activeFocusSelectBtn()
        const target = model
        if (_text.length === 0) {
            // A text emptied by hand is deleted; a new one goes with its insertion in close().
            if (!linkCommand && canvas)
                canvas.deleteItem(target)
            close()
            return
        }
        const text = currentText()
        if (text === target.text) {
            linkCommand = null
            close()
            return
        }
        _writeText(true)
    }

    // A side bar is about to style the item while it is open. A new text joins its insertion
    // only while that is the latest command, so the text typed so far goes into the insertion
    // now (the editor stays open) and each style after it is an undo step of its own. Returns
    // the command the style edit is to join: the insertion while nothing is typed yet (a new
    // text left empty goes with its insertion, styles and all), else null.
    function prepareStyleEdit() {
        if (!isOpened || !linkCommand)
            return null
        if (_text.length === 0)
            return linkCommand
        _writeText(false)
        return null
    }

    // Writes the editor's text into the item as one "Change text" step, joined to the insertion
    // that opened the editor when there is one; closes the editor after it when asked.
    function _writeText(closeAfter) {
        const target = model
        const geometry = MVLContext.mapItemGeometry(parent, _text)
        const text = currentText()
        const rich = isRich()
        const alignment = _text.horizontalAlignment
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
            target.isRichText = rich
            target.position = Qt.point(geometry.x, geometry.y)
            target.size = Qt.size(geometry.width, geometry.height)
            target.alignment = alignment
            MVLDataCollection.fire(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_CREATE)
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
        const editor = _editor()
        if (editor && editor.activeFocusSelectBtn)
            editor.activeFocusSelectBtn()
        if (canvas)
            canvas.forceActiveFocus()
        closed()
        if (_home)
            parent = _home
        model = null
        _view = null
        const selection = _selection()
        if (selection && selection.enabled && selection.count > 0)
            selection.visible = true
    }

    // Applies one style to the selected range; left-aligned rich text only, so plain or
    // aligned text is first turned into rich text carrying its alignment.
    function updateTextStyle(style, newValue = null) {
        const start = Math.max(0, Math.min(_text.selectionStart, _text.length))
        const end = Math.max(start, Math.min(_text.selectionEnd, _text.length))
        if (!isRich() || _text.horizontalAlignment !== TextEdit.AlignLeft) {
            const alignment = model ? model.alignment : _text.horizontalAlignment
            const html = MVLContext.updateTextStyle(_text.textDocument, 0, _text.length,
                                                    MVLContext.TextStyleAlignment, alignment)
            _text.horizontalAlignment = TextEdit.AlignLeft
            _text.textFormat = TextEdit.RichText
            _text.text = html
            _text.select(start, end)
        }
        const result = MVLContext.updateTextStyle(_text.textDocument, start, end, style, newValue)
        _text.text = result
        _text.select(start, end)
    }

    Rectangle {
        id: _background
        anchors.fill: _text
    }

    // The frame around the text, outside the item.
    Rectangle {
        readonly property real offset: MVLStyle.selectionBorderOffset
        x: _text.x - offset
        y: _text.y - offset
        width: _text.width + 2 * offset
        height: _text.height + 2 * offset
        color: "transparent"
        border.width: MVLStyle.selectionBorderWidth
        border.color: Qt.rgba(MVLStyle.selectionColor.r, MVLStyle.selectionColor.g, MVLStyle.selectionColor.b, 0.5)
    }

    TextEdit {
        id: _text
        x: _self.frameMargins.x
        y: _self.frameMargins.y
        width: _self.width - 2 * _self.frameMargins.x
        height: Math.max(contentHeight, font.pixelSize > 0 ? font.pixelSize : 20)
        readOnly: _self.readOnly
        wrapMode: TextEdit.Wrap
        verticalAlignment: TextEdit.AlignTop
        selectByMouse: true
        selectionColor: MVLStyle.selectionColor
        selectedTextColor: MVLStyle.dialogTextColor
        onTextChanged: _self.speechText = getText(0, length)
        Keys.onEscapePressed: _self.confirm()
        TapHandler {
            onTapped: _self.focusText()
        }
    }
    height: _text.height + 2 * frameMargins.y

    // While open, the editor follows the model's style.
    Connections {
        target: _self.isOpened ? _self.model : null
        function onFontChanged() {
            if (!_self.usingRichTextEditor && _self.isRich()) {
                _text.text = _text.getText(0, _text.length)
                _text.textFormat = TextEdit.PlainText
            }
            _text.font = Mirvale.supportedFont(_self.model.font)
        }
        function onTextColorChanged() {
            if (!_self.usingRichTextEditor && _self.isRich()) {
                _text.text = _text.getText(0, _text.length)
                _text.textFormat = TextEdit.PlainText
            }
            _text.color = _self.model.textColor
        }
        function onAlignmentChanged() {
            const start = _text.selectionStart, end = _text.selectionEnd
            _text.horizontalAlignment = _self.model.alignment
            _text.select(start, end)
        }
        function onBackgroundColorChanged() { _background.color = _self.model.backgroundColor }
    }

    // A change of selection ends editing: confirmed when the user has control, else closed.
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
