import QtQuick
import Mirvale

// The side toolbar of pen strokes and calligraphy: handwriting to text (where a recogniser
// exists), Lock, Delete and More (no MVCopy).
MVLSideToolBarBase {
    id: _bar

    readonly property var toolsView: Mirvale.editor ? Mirvale.editor.toolsView : null
    // Handwriting recognition works only where the tools view names a recogniser.
    readonly property var _recognizer: toolsView ? (toolsView.handwritingTool ?? toolsView.handwriting ?? null) : null
    readonly property bool canRecognize: !!_recognizer && !!_recognizer.defaultRecognizer

    preferredWidth: 248 * unit
    showInfiniteClone: false

    MVLSideToolButton {
        objectName: "handwritingButton"
        iconName: "diagram"
        tipText: qsTr("Handwriting to text")
        // Shown only where a recogniser works.
        visible: !_bar.isPresentationMode && _bar.canRecognize
        onClicked: _bar.toolsView.recognizeHandwriting()
        onPressAndHold: {
            if (Mirvale.editor && Mirvale.editor.toolbar && Mirvale.editor.toolbar.menuView)
                Mirvale.editor.toolbar.menuView.settingsNow().openHandwritingSettings()
        }
    }
    MVLSideSeparator {
        visible: !_bar.isPresentationMode && _bar.canRecognize
    }
}
