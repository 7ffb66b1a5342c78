pragma Singleton
import QtQuick
import Mirvale

// The shared state of the QML tree: the references every view uses to reach the registry,
// workspace, editor, canvas, selection and cloud; the user's preferences, each written back to
// the settings as soon as it changes; and the quit protocol, through which a view can veto
// quitting.
QtObject {
    id: _mirvale

    enum FileQuality {
        FHD = 0,
        UHD = 1
    }

    enum PrivacySelection {
        None = 0,
        Disagree = 1,
        Agree = 2
    }

    // ---- references, set by the workspace when it completes ----
    property QtObject module: null
    property Item workspace: null
    property Item appUpdate: null
    property Item editor: null
    property Item canvas: null
    property Item selection: null
    property Item cloud: null

    readonly property QtObject coordinator: canvas ? canvas.coordinator : null
    readonly property QtObject sceneModel: canvas ? canvas.sceneModel : null
    readonly property QtObject pageModel: canvas ? canvas.pageModel : null
    readonly property size canvasSize: canvas ? Qt.size(canvas.width, canvas.height) : Qt.size(0, 0)

    // ---- preferences: read once here, persisted on every change ----
    property int importQuality: MVLContext.setting("importQuality", 0)  // FHD
    property int exportQuality: MVLContext.setting("exportQuality", 0)  // FHD
    readonly property real exportFactor: 2 / Math.max(MVLStyle.uiScaleFactor, 0.01)
    property bool drawAuxiliaryLine: MVLContext.setting("drawAuxiliaryLine", true)
    // Whether the floating tool (MVLFloatingWorkspace) can be offered: its windows need X11. Its
    // setting is hidden elsewhere; a missing window manager or compositor is found on entry.
    readonly property bool isFloatingToolAvailable: MVLFloatingDesktop.isX11
    // The device may not offer the floating tool at all; the user's choice counts only where it does.
    property bool usingFloatingTool: MVLContext.envDeviceChoice("using.floating-tool", true)
                                     && MVLContext.setting("usingFloatingTool", false)
    property bool usingWatermark: MVLContext.setting("usingWatermark", false)
    property string watermarkUrl: MVLContext.setting("WatermarkUrl", "")
    property bool isWatermarkOnBottom: MVLContext.setting("isWatermarkOnBottom", true)
    property int agreePrivacyPolicy: MVLContext.setting("agreePrivacyPolicy", 0)  // None
    readonly property string defaultLiveStreamUrl: MVLContext.env("livestream.youtube.url", "")
    // The stream key is a credential: it lives in the system's secret store, never in the settings.
    property alias liveStreamKey: _streamKey.key
    property string liveStreamUrl: MVLContext.setting("liveStreamUrl", "")
    property bool isCustomLiveUrl: MVLContext.setting("isCustomLiveUrl", false)
    property string handwritingRecognizer: MVLContext.setting("handwritingRecognizer", _defaultRecognizer("handwriting"))
    property string ocrRecognizer: MVLContext.setting("ocrRecognizer", _defaultRecognizer("ocr"))
    readonly property string target: MVLContext.env("target", "")

    // ---- state of the running application ----
    property bool isFloating: false
    property bool isReadyToQuit: false
    property bool isAppExiting: false
    property bool isOnSnapshotView: false
    property int shownSnapshotViews: 0
    readonly property bool isLocalEditing: !cloud || cloud.mode === 0  // ModeLocal
    readonly property bool isUserControlled: isLocalEditing || (!cloud.isReadOnly && !cloud.isSuspended)
    property url lastFolder
    property bool isPresentationMode: false

    // Holds the stream key; see liveStreamKey.
    readonly property MVLStreamKeyStore streamKeyStore: MVLStreamKeyStore {
        id: _streamKey
    }

    // Emitted inside quit(); a view that must not be interrupted clears isReadyToQuit to veto.
    signal aboutToQuit()

    // Ends the application unless a view vetoes in its handler of aboutToQuit. The window
    // accepts closing only while this runs.
    function quit() {
        isReadyToQuit = true
        aboutToQuit()
        if (isReadyToQuit)
            Qt.quit()
        isReadyToQuit = false
    }

    // The font with its family replaced by the default family when it is not installed here.
    function supportedFont(font) {
        const copy = Qt.font({
            family: font.family,
            pointSize: font.pointSize > 0 ? font.pointSize : -1,
            pixelSize: font.pixelSize > 0 ? font.pixelSize : -1,
            weight: font.weight,
            italic: font.italic,
            bold: font.bold,
            underline: font.underline,
            strikeout: font.strikeout,
            letterSpacing: font.letterSpacing,
            wordSpacing: font.wordSpacing,
            capitalization: font.capitalization
        })
        if (Qt.fontFamilies().indexOf(font.family) < 0)
            copy.family = MVLContext.defaultFont
        return copy
    }

    // The recognizers' defaults come from the editor's tools view, so their bindings follow the
    // editor as it appears. A default taken that way is not the user's choice and is not stored.
    function _persistRecognizer(key, kind, value) {
        if (value === _defaultRecognizer(kind) && MVLContext.setting(key, "") === "")
            return
        MVLContext.setSetting(key, value)
    }

    function _defaultRecognizer(kind) {
        const tools = editor ? editor.tools : null
        const tool = tools ? (kind === "ocr" ? tools.ocrTool : tools.handwritingTool) : null
        return tool && tool.defaultRecognizer ? tool.defaultRecognizer : ""
    }

    onImportQualityChanged: MVLContext.setSetting("importQuality", importQuality)
    onExportQualityChanged: MVLContext.setSetting("exportQuality", exportQuality)
    onDrawAuxiliaryLineChanged: MVLContext.setSetting("drawAuxiliaryLine", drawAuxiliaryLine)
    onUsingFloatingToolChanged: MVLContext.setSetting("usingFloatingTool", usingFloatingTool)
    onUsingWatermarkChanged: MVLContext.setSetting("usingWatermark", usingWatermark)
    onWatermarkUrlChanged: MVLContext.setSetting("WatermarkUrl", watermarkUrl)
    onIsWatermarkOnBottomChanged: MVLContext.setSetting("isWatermarkOnBottom", isWatermarkOnBottom)
    onAgreePrivacyPolicyChanged: {
        MVLContext.setSetting("agreePrivacyPolicy", agreePrivacyPolicy)
        MVLDataCollection.isActive = agreePrivacyPolicy === 2  // Agree
    }
    onLiveStreamUrlChanged: MVLContext.setSetting("liveStreamUrl", liveStreamUrl)
    onIsCustomLiveUrlChanged: MVLContext.setSetting("isCustomLiveUrl", isCustomLiveUrl)
    onHandwritingRecognizerChanged: _persistRecognizer("handwritingRecognizer", "handwriting", handwritingRecognizer)
    onOcrRecognizerChanged: _persistRecognizer("ocrRecognizer", "ocr", ocrRecognizer)

    // Nothing is sent before the user agreed, whatever the analytics read on their own.
    Component.onCompleted: MVLDataCollection.isActive = agreePrivacyPolicy === 2  // Agree
}
