import QtQuick
import Mirvale
import Mirvale.Controls

// The import pop: one round button per kind of content the board takes in, in a grid of at most
// five columns. It only asks for imports through its signals (the main toolbar carries them
// out); the link and video-link buttons open the link input pop themselves.
MVLAnimatedItem {
    id: _pop

    signal aboutToImportCamera()
    signal aboutToImportDoc()
    signal aboutToImportImage()
    signal aboutToImportIwb()
    signal aboutToImportVideo()
    signal aboutToImportAudio()
    signal aboutToImportThreeD()

    readonly property real unit: MVLStyle.uiScaleFactor
    property bool usingClasswork: MVLContext.envDeviceChoice("using.ziduvarovo", false)
    property bool usingImportDoc: MVLContext.envDeviceChoice("using.pdf-tool", false)
    property bool usingThreeD: MVLContext.envDeviceChoice("using.threeD", false)
    property var editor: Mirvale.editor
    // A camera to show, and the classroom widgets' camera view to show it in.
    readonly property bool isCameraAvailable: editor !== null && editor !== undefined
                                              && editor.availableCameras !== undefined
                                              && editor.availableCameras.length > 0
                                              && !!editor.interactiveViews
                                              && !!editor.interactiveViews.cameraView
                                              && editor.interactiveViews.cameraView.isAvailable === true
    // A room member adds no documents or whiteboard files of their own.
    readonly property bool isRoomClient: Mirvale.cloud !== null && Mirvale.cloud.mode === 2  // ModeClient
    // The link input pop the two link buttons open (the editor's, unless one is given).
    property Item urlInputPop: null

    // Every button: its name (icon and object name), tip, whether it shows and whether it is
    // enabled, and what it does.
    readonly property var buttons: [
        { name: "camera", tip: qsTr("Using document camera"), shown: isCameraAvailable, enabled: true },
        { name: "image", tip: qsTr("Image files"), shown: true, enabled: true },
        { name: "doc", tip: qsTr("Office files and PDF"), shown: usingImportDoc && !isRoomClient, enabled: true },
        { name: "iwb", tip: qsTr("Whiteboard files"), shown: !isRoomClient, enabled: true },
        { name: "video", tip: qsTr("Video files"), shown: true, enabled: Mirvale.isLocalEditing },
        { name: "audio", tip: qsTr("Sound files"), shown: true, enabled: Mirvale.isLocalEditing },
        { name: "threeD", tip: qsTr("3D model files"), shown: usingThreeD, enabled: Mirvale.isLocalEditing },
        { name: "link", tip: qsTr("Link"), shown: usingClasswork, enabled: true },
        { name: "youtube", tip: qsTr("Youtube"), shown: usingClasswork, enabled: true }
    ]
    readonly property var visibleButtons: buttons.filter(b => b.shown)
    readonly property int columns: Math.max(1, Math.min(visibleButtons.length, 5))
    readonly property int rows: Math.ceil(visibleButtons.length / columns)
    readonly property real spacing: 12 * unit
    readonly property real buttonSize: 72 * unit

    function trigger(name) {
        switch (name) {
        case "camera": aboutToImportCamera(); break
        case "image": aboutToImportImage(); break
        case "doc": aboutToImportDoc(); break
        case "iwb": aboutToImportIwb(); break
        case "video": aboutToImportVideo(); break
        case "audio": aboutToImportAudio(); break
        case "threeD": aboutToImportThreeD(); break
        case "link": openUrlInput(false); break
        case "youtube": openUrlInput(true); break
        }
    }

    function openUrlInput(isYoutube) {
        close()
        const pop = urlInputPop ? urlInputPop : (editor ? editor.urlInputPop : null)
        if (!pop) {
            console.warn("[SKIP] MVLToolImportPop: no link input pop")
            return
        }
        pop.isYoutube = isYoutube
        pop.open()
    }

    width: columns * buttonSize + (columns + 1) * spacing
    height: rows * buttonSize + (rows + 1) * spacing

    MVLToolPopBackground {
        anchors.fill: parent
    }

    Grid {
        x: _pop.spacing
        y: _pop.spacing
        columns: _pop.columns
        spacing: _pop.spacing

        Repeater {
            model: _pop.visibleButtons

            MVLToolPopButton {
                required property var modelData

                objectName: "import_" + modelData.name
                width: _pop.buttonSize
                height: _pop.buttonSize
                folder: "qrc:/image/import/"
                iconName: "import_" + modelData.name
                tipText: modelData.tip
                enabled: modelData.enabled
                onClicked: _pop.trigger(modelData.name)
            }
        }
    }
}
