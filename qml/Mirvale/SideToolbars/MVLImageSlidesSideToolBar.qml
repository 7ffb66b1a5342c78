import QtQuick
import Mirvale

// The side toolbar of image slides: the title, previous and next slide with the indicator,
// a screenshot of the current slide, then Lock and Delete (not in presentation mode) and More.
MVLSideToolBarBase {
    id: _bar

    readonly property int slideCount: model && model.images ? model.images.length : 0
    readonly property int currentIndex: model ? model.currentIndex : 0
    readonly property bool hasSlides: slideCount > 0

    compactInPresentation: false
    preferredWidth: (hasSlides ? (isPresentationMode ? 454 : 518) : (isPresentationMode ? 234 : 298)) * unit
    showInfiniteClone: false
    showLink: false

    function _fireFunction(name) {
        const selection = Mirvale.selection
        analytics.select(selection ? selection.models : [model], MVLDataCollection.OBJECT_FUNCTION, name)
    }

    // Moves to the neighbouring slide; nothing at either end.
    function step(offset) {
        if (!model)
            return
        const next = currentIndex + offset
        if (next < 0 || next >= slideCount)
            return
        model.currentIndex = next
        _fireFunction("leftrightarrow")
    }

    // Inserts the current slide as an image item of its own.
    function screenshot() {
        if (!model || !hasSlides || !Mirvale.editor)
            return
        const slide = model.images[currentIndex]
        const url = slide && slide.url !== undefined ? slide.url : slide
        Mirvale.editor.insertImage(url)
        _fireFunction("copy")
        hide()
    }

    // Document and room text: shown as it is, never as markup that could load anything.
    Text {
        objectName: "slidesTitle"
            width: _bar.buttonWidth * 2.167
        text: _bar.model ? _bar.model.title : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 18 * _bar.unit
        color: MVLStyle.dialogTextColor
    }
    MVLSideToolButton {
        objectName: "previousButton"
        iconName: "edit_menu_pages_control_left"
        tipText: qsTr("Previous page")
        visible: _bar.hasSlides
        opacity: _bar.currentIndex <= 0 ? 0.5 : 1
        onClicked: _bar.step(-1)
    }
    Text {
        objectName: "slideIndicator"
            visible: _bar.hasSlides
        text: "%1/%2".arg(_bar.currentIndex + 1).arg(_bar.slideCount)
        textFormat: Text.PlainText
        font.pixelSize: 18 * _bar.unit
        color: MVLStyle.dialogTextColor
    }
    MVLSideToolButton {
        objectName: "nextButton"
        iconName: "edit_menu_pages_control_right"
        tipText: qsTr("Next page")
        visible: _bar.hasSlides
        opacity: _bar.currentIndex >= _bar.slideCount - 1 ? 0.5 : 1
        onClicked: _bar.step(1)
    }
    MVLSideToolButton {
        objectName: "screenshotButton"
        iconName: "edit_menu_copy_singlepages"
        tipText: qsTr("Screenshot")
        visible: _bar.hasSlides
        onClicked: _bar.screenshot()
    }
    MVLSideSeparator {
    }
}
