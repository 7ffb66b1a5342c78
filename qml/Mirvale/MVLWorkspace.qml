import QtQuick
import QtQuick.Controls
import Mirvale
import Mirvale.Controls

// What the root window shows: the registry, the editor, the cloud view and the update checker,
// published in the application singleton. On completion it walks through the first-start
// questions (the licence agreement when its date changed, the privacy policy while no choice
// is stored), then the screen choice, and reports screenDetected() when the screens are settled.
Item {
    id: _workspace

    readonly property alias module: _module
    readonly property alias editor: _editor
    readonly property alias screenDetector: _screenDetector
    readonly property alias appUpdate: _appUpdate
    readonly property alias cloud: _cloud
    readonly property alias eulaView: _EULA
    readonly property alias privacyView: _privacyCheck
    readonly property alias minimizeButton: _minimize
    readonly property alias cornerLogo: _logo

    // The screens the screen choice counts; tests hand in their own list.
    property var screens: Qt.application.screens

    readonly property real unit: MVLStyle.uiScaleFactor

    signal screenDetected()

    function publish() {
        Mirvale.module = _module
        Mirvale.workspace = _workspace
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
        Mirvale.appUpdate = _appUpdate
        Mirvale.cloud = _cloud
    }

    function start() {
        publish()
        if (MVLContext.envDeviceChoice("appupdate.server", true))
            _appUpdate.checkUpdate(false)
        const accepted = String(MVLContext.setting("EULAUpdatedDate", "0"))
        if (accepted !== String(MVLContext.env("EULA.updatedDate", "")))
            _EULA.openWith(checkPrivacy)
        else
            checkPrivacy()
    }

    function checkPrivacy() {
        if (Mirvale.agreePrivacyPolicy === Mirvale.PrivacySelection.None)
            _privacyCheck.openWith(_screenDetector.checkScreen)
        else
            _screenDetector.checkScreen()
    }

    Component.onCompleted: start()

    // Keys that reach the workspace go on to the canvas.
    Keys.forwardTo: [_editor.canvas]

    MirvaleModule {
        id: _module
    }

    MVLEditor {
        id: _editor
        anchors.fill: parent
        module: _module
        cloud: _cloud
    }

    MVLScreenDetector {
        id: _screenDetector
        screens: _workspace.screens
        onCheckFinished: _workspace.screenDetected()
    }

    MVLCheckAppUpdate {
        id: _appUpdate
        onIsFinishedChanged: {
            if (isFinished)
                isFirstTimeChecking = false
        }
    }

    // Minimise: pushed out by its own radius so that only its lower-left corner shows rounded.
    MVLButton {
        id: _minimize

        objectName: "minimizeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: -radius
        anchors.rightMargin: -radius
        width: 104 * _workspace.unit + radius
        height: 44 * _workspace.unit + radius
        radius: 8 * _workspace.unit
        color: "#cd595959"
        tipText: qsTr("Minimize window")
        visible: MVLContext.envDeviceChoice("using.window-minimize-box", false) === true
        onClicked: Mirvale.isFloating = true

        Image {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -_minimize.radius / 2
            anchors.verticalCenterOffset: _minimize.radius / 2
            width: 32 * _workspace.unit
            height: 32 * _workspace.unit
            sourceSize: Qt.size(width, height)
            source: "qrc:/image/minimize_windows.svg"
        }
    }

    Image {
        id: _logo

        readonly property bool isDemo: MVLContext.envDeviceChoice("using.demo-watermark", false) === true

        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 60 * _workspace.unit
        anchors.rightMargin: (isDemo ? 17 : 14) * _workspace.unit
        width: (isDemo ? 150 : 171) * _workspace.unit
        height: 60 * _workspace.unit
        fillMode: Image.PreserveAspectFit
        source: isDemo ? "qrc:/image/MVdemo.png" : "qrc:/image/logo_watermark.png"
        visible: MVLContext.envDeviceChoice("using.watermark", false) === true
    }

    MVLCloud {
        id: _cloud
        anchors.fill: parent
    }

    MVLEULAView {
        id: _EULA
    }

    MVLPrivacyView {
        id: _privacyCheck
    }
}
