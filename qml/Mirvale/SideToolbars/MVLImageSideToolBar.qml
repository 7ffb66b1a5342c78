import QtQuick
import Mirvale

// The side toolbar of images: crop and OCR (neither for a GIF), Lock, Delete and More.
MVLSideToolBarBase {
    id: _bar

    readonly property bool isGif: !!model && String(model.url).toLowerCase().endsWith(".gif")
    readonly property var editor: Mirvale.editor
    readonly property var toolsView: editor ? editor.toolsView : null
    // Text recognition is offered where recognition data is installed.
    readonly property bool canOcr: !!toolsView && !!toolsView.ocrTool && toolsView.ocrTool.isAvailable === true
    readonly property bool showCrop: !isPresentationMode && !isGif
    readonly property bool showOcr: canOcr && !isPresentationMode && !isGif

    preferredWidth: (isGif ? 176 : canOcr ? 299 : 248) * unit

    function crop() {
        if (!editor || editor.imageEditor.isOpened)
            return
        hide()
        editor.imageEditor.openFor(model)
    }

    MVLSideToolButton {
        objectName: "cropButton"
        iconName: "capture"
        tipText: qsTr("Crop")
        visible: _bar.showCrop
        onClicked: _bar.crop()
    }
    MVLSideToolButton {
        objectName: "ocrButton"
        iconName: "ocr"
        tipText: qsTr("OCR")
        visible: _bar.showOcr
        onClicked: _bar.toolsView.performOcr(_bar.model)
        onPressAndHold: {
            const menu = _bar.editor && _bar.editor.toolbar ? _bar.editor.toolbar.menuView : null
            const settings = menu && typeof menu.settingsNow === "function" ? menu.settingsNow() : null
            if (settings && typeof settings.openOcrSettings === "function")
                settings.openOcrSettings()
        }
    }
    MVLSideSeparator {
        visible: _bar.showCrop
    }
}
