import QtQuick
import Mirvale
import Mirvale.Models

// The view of a text item: the text shown read-only (editing goes through the text editor),
// wrapped to the item's width. The view's height follows the text; the model's height follows
// it too, except while the content is being edited, and when editing ends the item keeps its
// vertical centre.
//
// Documents and room peers supply the text: rich text keeps pictures only from the program's
// resources or inline data, so that showing a document never fetches anything, and links open
// only when they are web links.
Item {
    id: _self

    property MVLTextModel model
    property point frameMargins: Qt.point(0, 0)

    property font font
    property string text
    property color textColor: "black"
    property color backgroundColor: "transparent"
    property color highlightColor: "transparent"
    property int alignment: MVLTextModel.AlignLeft
    property bool isEditable: true
    property bool isAreaStyle: true
    property bool isRichText: false

    readonly property alias contentHeight: _text.contentHeight
    readonly property alias textArea: _text

    // Removes <img> elements whose source is neither in the resources nor inline data.
    function safeRichText(html) {
        return String(html).replace(/<img\b[^>]*>/gi, function (tag) {
            const m = /\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i.exec(tag)
            const src = m ? (m[1] ?? m[2] ?? m[3] ?? "").trim() : ""
            return /^(qrc:|data:)/i.test(src) ? tag : ""
        })
    }

    // Opens a link of the text when it is an http(s) link.
    function openLink(link) {
        if (!/^https?:\/\/[^\s]+$/i.test(String(link))) {
            console.warn("[FAIL] link not opened, only http(s) links open:", String(link).slice(0, 200))
            return false
        }
        return Qt.openUrlExternally(link)
    }

    function onApplyFromModel(model) {
        font = model.font
        textColor = model.textColor
        backgroundColor = model.backgroundColor
        highlightColor = model.highlightColor
        alignment = model.alignment
        isEditable = model.isEditable
        isAreaStyle = model.isAreaStyle
        isRichText = model.isRichText
        text = model.text
    }

    // The registry binds the view after filling it: the model then takes the text's height.
    onModelChanged: followContentHeight()

    function onApplyToModel(model) {
        model.font = font
        model.text = text
        model.textColor = textColor
        model.backgroundColor = backgroundColor
        model.highlightColor = highlightColor
        model.alignment = alignment
        model.isEditable = isEditable
        model.isAreaStyle = isAreaStyle
        model.isRichText = isRichText
    }

    // The item's height follows the text, except while its content is being edited.
    function followContentHeight() {
        if (height !== _text.contentHeight)
            height = _text.contentHeight
        if (model && !model.isContentTransient && model.height !== height)
            model.height = height
    }

    // Editing ended: take the new height about the centre the item had.
    function recentre() {
        if (!model)
            return
        const centre = model.y + model.height / 2
        height = _text.contentHeight
        model.height = height
        model.y = centre - height / 2
    }

    // The box placed from outside (the model's height) gives way to the text's height.
    onHeightChanged: {
        if (Math.abs(height - _text.contentHeight) > 0.5)
            followContentHeight()
    }

    Rectangle {
        anchors.fill: parent
        color: _self.backgroundColor
    }

    TextEdit {
        id: _text
        width: _self.width
        readOnly: true
        enabled: false
        activeFocusOnPress: false
        selectByMouse: false
        wrapMode: TextEdit.Wrap
        textFormat: _self.isRichText ? TextEdit.RichText : TextEdit.PlainText
        text: _self.isRichText ? _self.safeRichText(_self.text) : _self.text
        font: Mirvale.supportedFont(_self.font)
        color: _self.textColor
        horizontalAlignment: _self.alignment
        onContentHeightChanged: _self.followContentHeight()
        onLinkActivated: (link) => _self.openLink(link)
    }

    onAlignmentChanged: {
        // A new alignment lays the text out again only when the text is set anew.
        const current = _text.text
        _text.text = ""
        _text.text = Qt.binding(() => _self.isRichText ? _self.safeRichText(_self.text) : _self.text)
    }

    Connections {
        target: _self.model
        function onFontChanged() { _self.font = _self.model.font }
        function onTextChanged() { _self.text = _self.model.text }
        function onTextColorChanged() { _self.textColor = _self.model.textColor }
        function onBackgroundColorChanged() { _self.backgroundColor = _self.model.backgroundColor }
        function onHighlightColorChanged() { _self.highlightColor = _self.model.highlightColor }
        function onAlignmentChanged() { _self.alignment = _self.model.alignment }
        function onIsEditableChanged() { _self.isEditable = _self.model.isEditable }
        function onIsAreaStyleChanged() { _self.isAreaStyle = _self.model.isAreaStyle }
        function onIsRichTextChanged() { _self.isRichText = _self.model.isRichText }
        function onIsContentTransientChanged() {
            if (!_self.model.isContentTransient)
                _self.recentre()
        }
    }

    // In a room the family is the one this device shows; locally a family this device lacks is
    // replaced by the one it shows once the cloud mode changes.
    Connections {
        target: Mirvale.cloud ?? null
        ignoreUnknownSignals: true
        function onModeChanged() {
            if (Mirvale.isLocalEditing && _self.model && _self.model.font.family !== _text.font.family) {
                const f = _self.model.font
                f.family = _text.font.family
                _self.model.font = f
            }
        }
    }
}
