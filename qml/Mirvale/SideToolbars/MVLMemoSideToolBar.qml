import QtQuick
import QtQuick.Controls.Basic
import Mirvale
import Mirvale.Controls

// The side toolbar of sticky notes: the note editor, the note's colour style, font family and
// size (up to 144), text colour, bold/italic/underline, alignment, Lock, Delete and More. In
// presentation mode only the colour style and More remain.
MVLTextEdits {
    id: _bar

    isMemo: true
    // The list without its largest size: a note is too small for it.
    readonly property var sizes: MVLStyle.fontSizeModel.slice(0, MVLStyle.fontSizeModel.length - 1)
    readonly property alias familyBox: _familyBox
    readonly property alias sizeBox: _sizeBox
    readonly property alias colorPop: _colorPop
    readonly property alias stylePop: _stylePop
    readonly property alias alignPop: _alignPop
    readonly property alias memoStylePop: _memoStylePop

    compactInPresentation: false
    showLock: !isPresentationMode
    showDelete: !isPresentationMode

    onModelChanged: refreshBoxes()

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
        const mode = textColorMode
        if (isPopOpen(_colorPop) && _colorPop.mode === mode) {
            closePop(_colorPop)
            return
        }
        closePop(_colorPop)
        _colorPop.prepare(mode, MVLStyle.standardColorModel, model.textColor)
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
        objectName: "editTextButton"
        iconName: "edit_menu_edit_memo"
        tipText: qsTr("Edit text")
        visible: !_bar.isPresentationMode
        enabled: _bar.isEditable
        selected: _bar.isEditorOpen
        onClicked: _bar.toggleEditor()
    }
    MVLSideToolButton {
        id: _memoStyleButton

        objectName: "memoStyleButton"
        source: _bar.model ? "qrc:/image/memo/" + _bar.model.memoStyle + ".svg" : ""
        tipText: qsTr("Select color")
        selected: _bar.isPopOpen(_memoStylePop)
        onClicked: {
            _memoStylePop.currentStyle = _bar.model ? _bar.model.memoStyle : ""
            _bar.toggleBar(_memoStylePop, _memoStyleButton)
        }
    }
    MVLSideSeparator {
    }
    MVLFontFamilyComboBox {
        id: _familyBox

        objectName: "familyBox"
        width: 150 * _bar.unit
        visible: !_bar.isPresentationMode
        editable: false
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
        model: _bar.sizes
        onPressedChanged: {
            if (pressed)
                _bar.closeSubPops()
        }
        onActivated: index => _bar.applyFontSize(_bar.sizes[index])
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
        MVLMemoStylePop {
            id: _memoStylePop

            objectName: "memoStylePop"
            onStyleChosen: style => {
                _bar.applyMemoStyle(style)
                _bar.closePop(_memoStylePop)
            }
        },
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
