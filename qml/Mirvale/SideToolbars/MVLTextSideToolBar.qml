import QtQuick
import QtQuick.Controls.Basic
import QtTextToSpeech
import Mirvale
import Mirvale.Controls

// The side toolbar of text items: reading aloud, the text editor, font family and size, text
// and background colour, bold/italic/underline, alignment, Lock, Delete and More. In
// presentation mode only reading aloud and More remain.
MVLTextEdits {
    id: _bar

    readonly property var tts: editor ? editor.tts : null
    // Speech needs an engine; without one the button stays off.
    readonly property bool hasSpeechEngine: !!tts && tts.state !== TextToSpeech.Error
                                            && tts.availableEngines().length > 0
    readonly property bool isSpeaking: !!tts && tts.state === TextToSpeech.Speaking
    readonly property bool canSpeak: !!model && !!tts && String(tts.text) !== "" && isEditable && hasSpeechEngine
    readonly property bool showsBackground: _option("using.text-background")
    readonly property bool familyEditing: _option("font-family.editing")
    readonly property alias familyBox: _familyBox
    readonly property alias sizeBox: _sizeBox
    readonly property alias colorPop: _colorPop
    readonly property alias stylePop: _stylePop
    readonly property alias alignPop: _alignPop
    readonly property alias speechButton: _speechButton

    compactInPresentation: false
    showLock: !isPresentationMode
    showDelete: !isPresentationMode

    onVisibleChanged: {
        if (!visible)
            stopSpeaking()
    }
    onModelChanged: refreshBoxes()
    Component.onCompleted: {
        if (tts && !hasSpeechEngine)
            console.info("[SKIP] text to speech: no speech engine")
    }

    function stopSpeaking() {
        if (isSpeaking)
            tts.stop()
    }

    function toggleSpeech() {
        closeSubPops()
        // The engine is made after the first frame; one pressed before then is made now.
        if (editor && typeof editor.ttsNow === "function")
            editor.ttsNow()
        if (!canSpeak)
            return
        if (isSpeaking)
            tts.stop()
        else
            tts.say(tts.text)
    }

    // The boxes show the item's family and size; a family not installed here keeps its name in
    // the box while the list stands on the default font.
    function refreshBoxes() {
        if (!model)
            return
        const family = model.font.family
        let index = families.indexOf(family)
        if (index < 0)
            index = families.indexOf(MVLContext.defaultFont)
        _familyBox.currentIndex = index
        _familyBox.shownFamily = family
        _sizeBox.showSize(model.font.pixelSize)
    }

    function openColorPop(isBackground, button) {
        const mode = isBackground ? textBGMode : textColorMode
        if (isPopOpen(_colorPop) && _colorPop.mode === mode) {
            closePop(_colorPop)
            return
        }
        closePop(_colorPop)
        _colorPop.prepare(mode, MVLStyle.standardColorModel,
                          isBackground ? model.backgroundColor : model.textColor)
        placeSubPop(_colorPop, button)
        openSubPop(_colorPop)
    }

    function toggleBar(pop, button) {
        placeSubPop(pop, button)
        toggleSubPop(pop)
    }

    Connections {
        target: _bar.model
        ignoreUnknownSignals: true
        function onFontChanged() { _bar.refreshBoxes() }
    }

    MVLSideToolButton {
        id: _speechButton

        objectName: "speechButton"
        iconName: "tts"
        tipText: _bar.isSpeaking ? qsTr("Stop TTS") : qsTr("Text to Speech")
        selected: _bar.isSpeaking
        enabled: _bar.canSpeak
        onClicked: _bar.toggleSpeech()
    }
    MVLSideSeparator {
    }
    MVLSideToolButton {
        objectName: "editTextButton"
        iconName: "text_menu"
        tipText: qsTr("Edit text")
        visible: !_bar.isPresentationMode
        enabled: _bar.isEditable
        selected: _bar.isEditorOpen
        onClicked: _bar.toggleEditor()
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode
    }
    MVLFontFamilyComboBox {
        id: _familyBox

        objectName: "familyBox"
        width: 150 * _bar.unit
        visible: !_bar.isPresentationMode
        editable: _bar.familyEditing
        model: _bar.families
        ToolTip.text: qsTr("Font Family")
        onPressedChanged: {
            if (pressed)
                _bar.closeSubPops()
        }
        onActivated: index => _bar.applyFontFamily(String(_bar.families[index]))
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode
    }
    MVLFontSizeComboBox {
        id: _sizeBox

        objectName: "sizeBox"
        width: 78 * _bar.unit
        visible: !_bar.isPresentationMode
        model: MVLStyle.fontSizeModel
        onPressedChanged: {
            if (pressed)
                _bar.closeSubPops()
        }
        onActivated: index => _bar.applyFontSize(MVLStyle.fontSizeModel[index])
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode
    }
    MVLSideColorButton {
        id: _textColorButton

        objectName: "textColorButton"
        tipText: qsTr("Font color")
        isText: true
        visible: !_bar.isPresentationMode
        swatchColor: _bar.model ? _bar.model.textColor : "black"
        checked: _bar.isPopOpen(_colorPop) && _colorPop.mode === _bar.textColorMode
        onClicked: _bar.openColorPop(false, _textColorButton)
    }
    MVLSideColorButton {
        id: _backgroundButton

        objectName: "backgroundColorButton"
        tipText: qsTr("Background color")
        visible: _bar.showsBackground && !_bar.isPresentationMode
        swatchColor: _bar.model ? _bar.model.backgroundColor : "transparent"
        checked: _bar.isPopOpen(_colorPop) && _colorPop.mode === _bar.textBGMode
        onClicked: _bar.openColorPop(true, _backgroundButton)
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode
    }
    MVLSideToolButton {
        id: _styleButton

        objectName: "fontStyleButton"
        iconName: "text_bold"
        tipText: qsTr("Font style")
        visible: !_bar.isPresentationMode
        selected: _bar.isPopOpen(_stylePop)
        onClicked: _bar.toggleBar(_stylePop, _styleButton)
    }
    MVLSideToolButton {
        id: _alignButton

        readonly property int alignment: _bar.model ? (Number(_bar.model.alignment) & 0x1f) : Text.AlignLeft

        objectName: "alignmentButton"
        source: "qrc:/image/button/text_align_%1_%2.svg"
                .arg(alignment === Text.AlignLeft ? "left" : alignment === Text.AlignRight ? "right" : "center")
                .arg(selected ? "select" : "normal")
        tipText: qsTr("Text alignment")
        visible: !_bar.isPresentationMode
        selected: _bar.isPopOpen(_alignPop)
        onClicked: _bar.toggleBar(_alignPop, _alignButton)
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode
    }

    pops: [
        MVLSideColorPop {
            id: _colorPop

            objectName: "colorPop"
            width: 324 * _bar.unit
            onColorChosen: (color, isCloseNeeded) => _bar.applyTextColor(_colorPop, color, isCloseNeeded)
        },
        MVLAnimatedItem {
            id: _stylePop

            objectName: "stylePop"
            width: 176 * _bar.unit
            height: 64 * _bar.unit

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "white"
                border.color: "#19000000"
            }
            MVLTextStyleToolbar {
                anchors.fill: parent
                model: _bar.model
                onStyleToggled: style => {
                    _bar.toggleStyle(style)
                    _bar.closePop(_stylePop)
                }
            }
        },
        MVLAnimatedItem {
            id: _alignPop

            objectName: "alignPop"
            width: 176 * _bar.unit
            height: 64 * _bar.unit

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "white"
                border.color: "#19000000"
            }
            MVLTextAlignToolbar {
                anchors.fill: parent
                model: _bar.model
                onAlignmentChosen: alignment => {
                    _bar.applyAlignment(alignment)
                    _bar.closePop(_alignPop)
                }
            }
        }
    ]
}
