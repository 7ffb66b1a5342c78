import QtQuick
import Mirvale
import Mirvale.Models

// The view of a sticky note: the style's note picture with the text centred on it, plain and
// elided; in a room the author's name below it. The text and the name come from documents and
// room peers, so they are never read as markup.
Item {
    id: _self

    property MVLMemoModel model
    property point frameMargins: Qt.point(0, 0)

    property font font
    property string text
    property color textColor: "black"
    property string style: "sky_blue"
    property int alignment: MVLMemoModel.AlignCenter

    readonly property alias textItem: _text
    readonly property alias authorItem: _author

    function onApplyFromModel(model) {
        font = model.font
        textColor = model.textColor
        style = model.memoStyle
        alignment = model.alignment
        text = model.text
    }

    function onApplyToModel(model) {
        model.font = font
        model.text = text
        model.textColor = textColor
        model.memoStyle = style
        model.alignment = alignment
    }

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(_self.width, _self.height)
        // Style names come from documents: anything but a plain name gets the default note.
        source: "qrc:/image/memo/" + (/^[a-z_]+$/.test(_self.style) ? _self.style : "sky_blue") + ".svg"
    }

    Text {
        id: _text
        x: (_self.width - width) / 2
        y: _self.height * 0.0392
        width: _self.width * 0.9216
        height: _self.height * 0.8039
        text: _self.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: _self.alignment
        verticalAlignment: Text.AlignVCenter
        font: Mirvale.supportedFont(_self.font)
        color: _self.textColor
    }

    Text {
        id: _author
        visible: !Mirvale.isLocalEditing
        x: (_self.width - width) / 2
        y: _self.height * 0.8627
        width: _self.width * 0.9216
        height: _self.height * 0.0784
        text: _self.model ? _self.model.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        color: "#80595959"
    }

    Connections {
        target: _self.model
        function onFontChanged() { _self.font = _self.model.font }
        function onTextChanged() { _self.text = _self.model.text }
        function onTextColorChanged() { _self.textColor = _self.model.textColor }
        function onMemoStyleChanged() { _self.style = _self.model.memoStyle }
        function onAlignmentChanged() { _self.alignment = _self.model.alignment }
    }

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
