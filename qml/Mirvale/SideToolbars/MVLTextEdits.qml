import QtQuick
import Mirvale

// The edits of the text and sticky-note bars: family, size, colours, bold, italic, underline,
// alignment and the note's style. With rich-text editing on, an open editor applies a style to
// its selection; otherwise each edit is one titled transaction on the item, which leaves no
// command when nothing changes.
MVLSideToolBarBase {
    id: _bar

    // Sticky notes send their own events and titles.
    property bool isMemo: false
    // The font families offered (the system's); tests hand in their own list.
    property var families: Qt.fontFamilies()
    readonly property bool usesRichText: _option("using.rich-text-editor")
    readonly property var editor: Mirvale.editor
    readonly property var itemEditor: editor ? (isMemo ? editor.memoEditor : editor.textEditor) : null
    readonly property bool isEditorOpen: !!itemEditor && itemEditor.isOpened === true
    readonly property bool isEditable: !!model && model.isEditable !== false

    readonly property int textColorMode: 4
    readonly property int textBGMode: 5

    function _option(key) {
        const value = MVLContext.env(key, false)
        return value === true || String(value) === "true"
    }

    function _fire(action, value) {
        analytics.fire(isMemo ? MVLDataCollection.B_STICKYNOTE : MVLDataCollection.B_TEXT, action, value)
    }

    // Rewrites the whole rich text of the item with one style, through its view's document.
    function _rewriteRichText(item, style, value) {
        if (!usesRichText || !Mirvale.canvas)
            return
        const view = Mirvale.canvas.findItemView(item)
        const document = view ? view.textDocument : null
        if (!document)
            return
        const length = (item.isRichText ? MVLContext.htmlToPlainText(item.text) : item.text).length
        item.text = MVLContext.updateTextStyle(document, 0, length, style, value)
        item.isRichText = true
    }

    // With rich-text editing on and the editor open, the editor styles its selection.
    function _styleInEditor(style, value) {
        if (!usesRichText || !isEditorOpen)
            return false
        itemEditor.updateTextStyle(style, value)
        return true
    }

    // One titled edit of the item. With the item's editor open, the editor first settles what
    // was typed (a new item's text joins its insertion) and names the command this edit is to
    // join, if any, so that each style stays an undo step of its own.
    function _editItem(title, edit) {
        const editing = isEditorOpen && itemEditor.model === model
                        && typeof itemEditor.prepareStyleEdit === "function"
        const joined = editing ? itemEditor.prepareStyleEdit() : null
        tryEdit(title, function (item, transaction) {
            if (joined)
                transaction.link(joined)
            return edit(item, transaction)
        })
    }

    function _withFont(item, change) {
        const font = item.font
        change(font)
        item.font = font
    }

    function applyFontFamily(family) {
        _editItem("Change font family", function (item) {
            if (item.font.family === family)
                return false
            _withFont(item, function (font) { font.family = family })
            return true
        })
    }

    function applyFontSize(size) {
        size = Number(size)
        if (!isMemo && _styleInEditor(MVLContext.TextStyleFontSize, size)) {
            _fire(MVLDataCollection.TEXT_FONTSIZE, size)
            return
        }
        _editItem("Change font size", function (item) {
            if (item.font.pixelSize === size)
                return false
            _fire(_bar.isMemo ? MVLDataCollection.STICKYNOTE_FONTSIZE : MVLDataCollection.TEXT_FONTSIZE, size)
            _withFont(item, function (font) { font.pixelSize = size })
            if (!_bar.isMemo)
                _rewriteRichText(item, MVLContext.TextStyleFontSize, size)
            return true
        })
    }

    // A colour picked in the colour pop, for the text (`isBackground` false) or its background.
    function applyTextColor(pop, color, isCloseNeeded) {
        const isBackground = pop.mode === textBGMode
        pop.currentColor = color
        if (!isMemo && _styleInEditor(isBackground ? MVLContext.TextStyleBgColor : MVLContext.TextStyleColor,
                                      color)) {
            analytics.color(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_COLOR,
                            MVLStyle.isStandardColor(color), color)
        } else {
            const property = isBackground ? "backgroundColor" : "textColor"
            _editItem(isMemo ? "Change memo text color" : "Change text color", function (item, transaction) {
                if (Qt.colorEqual(item[property], color))
                    return false
                if (!_bar.isMemo && !isBackground)
                    _bar.analytics.color(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_COLOR,
                                         MVLStyle.isStandardColor(color), color)
                item[property] = color
                if (!_bar.isMemo)
                    _rewriteRichText(item, isBackground ? MVLContext.TextStyleBgColor
                                                        : MVLContext.TextStyleColor, color)
                transaction.refreshUndo(pop, function () {
                    if (item)
                        pop.currentColor = item[property]
                })
                return true
            })
        }
        if (isCloseNeeded)
            closePop(pop)
    }

    readonly property var _styleTitles: ({ bold: "Toggle bold", italic: "Toggle italic",
                                           underline: "Toggle underline" })
    readonly property var _styleEnums: ({ bold: MVLContext.TextStyleBold, italic: MVLContext.TextStyleItalic,
                                          underline: MVLContext.TextStyleUnderline })

    function _styleEvent(style) {
        if (isMemo)
            analytics.fire(MVLDataCollection.B_STICKYNOTE, MVLDataCollection.STICKYNOTE_STYLE, style)
        else
            analytics.fire(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_STYLE, style)
    }

    // Bold, italic or underline on or off for the whole item, one step; the event only when on.
    function toggleStyle(style) {
        if (_styleInEditor(_styleEnums[style], true)) {
            _styleEvent(style)
            return
        }
        _editItem(_styleTitles[style], function (item) {
            let isOn = false
            _withFont(item, function (font) {
                font[style] = !font[style]
                isOn = font[style]
            })
            _rewriteRichText(item, _styleEnums[style], isOn)
            if (isOn)
                _bar._styleEvent(style)
            return true
        })
    }

    function _alignmentName(alignment) {
        return alignment === Text.AlignRight ? "right" : alignment === Text.AlignHCenter ? "middle" : "left"
    }

    function _alignmentEvent(alignment) {
        if (isMemo)
            analytics.fire(MVLDataCollection.B_STICKYNOTE, MVLDataCollection.STICKYNOTE_ALIGNMENT,
                           _alignmentName(alignment))
        else
            analytics.fire(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_ALIGNMENT, _alignmentName(alignment))
    }

    function applyAlignment(alignment) {
        if (_styleInEditor(MVLContext.TextStyleAlignment, alignment)) {
            _alignmentEvent(alignment)
            return
        }
        _editItem("Change text alignment", function (item) {
            if ((Number(item.alignment) & 0x1f) === alignment)
                return false
            _bar._alignmentEvent(alignment)
            item.alignment = alignment
            _rewriteRichText(item, MVLContext.TextStyleAlignment, alignment)
            return true
        })
    }

    function applyMemoStyle(style) {
        _editItem("Change memo style", function (item) {
            if (item.memoStyle === style)
                return false
            _bar.analytics.fire(MVLDataCollection.B_STICKYNOTE, MVLDataCollection.STICKYNOTE_BG, style)
            item.memoStyle = style
            return true
        })
    }

    // Opens or confirms the item's in-place editor.
    function toggleEditor() {
        closeSubPops()
        if (!itemEditor || !model)
            return
        if (isEditorOpen)
            itemEditor.confirm()
        else
            itemEditor.openFor(model)
    }
}
