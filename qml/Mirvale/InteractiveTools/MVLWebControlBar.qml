import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvale
import Mirvale.Controls
import "MVLBrowserRules.js" as Rules

// The browser window's bottom bar. Its mode decides what it shows: navigating (back, forward,
// reload, home, the address field, screenshot, pen), editing the address (the field, the
// keyboard button) or annotating (the annotation toolbar). The window buttons always show; a
// grip at the right end resizes the window.
Item {
    id: _bar

    readonly property var modes: ({ navigatorMode: 0, editUrlMode: 1, drawNoteMode: 2 })
    property int mode: modes.navigatorMode
    property bool canGoBack: false
    property bool canGoForward: false
    property bool canDraw: true
    property int loadProgress: 0
    readonly property alias urlField: _urlField
    readonly property alias toolbar: _toolbar
    // The window this bar belongs to, for its loader's size and the annotation canvas.
    property Item webView: null
    property var annotationCanvas: null
    readonly property var windowLoader: webView ? webView.windowLoader : null
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool isNavigating: mode === modes.navigatorMode
    readonly property bool isEditing: mode === modes.editUrlMode
    readonly property bool isDrawing: mode === modes.drawNoteMode

    signal aboutToGoBack()
    signal aboutToReload()
    signal aboutToGoHome()
    signal aboutToClose()
    signal aboutToGoForward()
    signal aboutToGoTo(string url)
    signal aboutToCapture()
    signal aboutToDraw()
    signal aboutToCloseAnnotation()
    signal aboutToMinimize()
    signal aboutToMaxmize()
    signal aboutToInitialize()

    height: 72 * unit

    // The bar takes its own presses: they never reach the page or move the window.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel => { wheel.accepted = true }
    }

    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: _grip.width
        spacing: 6 * _bar.unit

        BarButton {
            objectName: "browserCloseAnnotationButton"
            visible: _bar.isDrawing
            pictureName: "button/browser/pen_off"
            tipText: qsTr("Close annotation")
            onClicked: _bar.aboutToCloseAnnotation()
        }
        BarButton {
            objectName: "browserBackButton"
            visible: !_bar.isDrawing
            enabled: _bar.canGoBack
            pictureName: "button/browser/back"
            tipText: qsTr("Previous page")
            onClicked: _bar.aboutToGoBack()
        }
        BarButton {
            objectName: "browserForwardButton"
            visible: !_bar.isDrawing
            enabled: _bar.canGoForward
            pictureName: "button/browser/forward"
            tipText: qsTr("Next page")
            onClicked: _bar.aboutToGoForward()
        }
        BarButton {
            objectName: "browserReloadButton"
            visible: _bar.isNavigating
            pictureName: "button/browser/reload"
            tipText: qsTr("Reload this page")
            onClicked: _bar.aboutToReload()
        }
        BarButton {
            objectName: "browserHomeButton"
            visible: _bar.isNavigating
            pictureName: "button/browser/home"
            tipText: qsTr("Home")
            onClicked: _bar.aboutToGoHome()
        }
        // Shown where the on-screen keyboard works.
        BarButton {
            objectName: "browserKeyboardButton"
            visible: _bar.isEditing && MVLContext.keyboardAvailable
            pictureName: "button/browser/keyboard"
            tipText: qsTr("Touch keyboard")
            onClicked: MVLContext.openKeyboard()
        }

        // The address field.
        Rectangle {
            visible: !_bar.isDrawing
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * _bar.unit
            radius: height / 2
            color: "#f2f2f2"
            border.color: _urlField.activeFocus ? MVLStyle.mainVisualColor : "transparent"

            TextField {
                id: _urlField

                objectName: "browserUrlField"
                anchors.fill: parent
                anchors.leftMargin: 16 * _bar.unit
                anchors.rightMargin: _searchButton.visible ? _searchButton.width + 8 * _bar.unit
                                                           : 16 * _bar.unit
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 20 * _bar.unit
                color: "#333333"
                selectByMouse: true
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                background: null

                onActiveFocusChanged: {
                    if (activeFocus) {
                        _bar.mode = _bar.modes.editUrlMode
                        selectAll()
                    } else {
                        if (_bar.isEditing)
                            _bar.mode = _bar.modes.navigatorMode
                        deselect()
                    }
                }
                onAccepted: _bar.aboutToGoTo(text)
                Keys.onEscapePressed: selectAll()
            }

            BarButton {
                id: _searchButton

                objectName: "browserSearchButton"
                visible: _bar.isEditing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                pictureName: "button/browser/search"
                tipText: qsTr("Search")
                onClicked: _bar.aboutToGoTo(_urlField.text)
            }

            // The thin line of a load under way.
            Rectangle {
                objectName: "browserProgressBar"
                visible: _bar.loadProgress > 0 && _bar.loadProgress < 100
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.leftMargin: parent.radius
                width: (parent.width - 2 * parent.radius) * _bar.loadProgress / 100
                height: 3 * _bar.unit
                color: MVLStyle.mainVisualColor
            }
        }

        Item {
            visible: _bar.isDrawing
            Layout.fillWidth: true
            Layout.fillHeight: true

            MVLBrowserToolbar {
                id: _toolbar

                objectName: "browserToolbar"
                anchors.centerIn: parent
                canvas: _bar.annotationCanvas
            }
        }

        BarButton {
            objectName: "browserScreenshotButton"
            visible: !_bar.isEditing
            pictureName: "button/browser/screenshot"
            tipText: qsTr("Screenshot")
            onClicked: _bar.aboutToCapture()
        }
        BarButton {
            objectName: "browserPenButton"
            visible: _bar.isNavigating && _bar.canDraw
            pictureName: "button/browser/pen"
            tipText: qsTr("Pen")
            onClicked: {
                _bar.mode = _bar.modes.drawNoteMode
                _bar.aboutToDraw()
            }
        }
        BarButton {
            objectName: "browserMinimizeButton"
            pictureName: "button/browser/minimize"
            tipText: qsTr("Minimize")
            onClicked: _bar.aboutToMinimize()
        }
        BarButton {
            objectName: "browserMaximizeButton"
            visible: !!_bar.windowLoader && !_bar.windowLoader.isMaximized
            pictureName: "button/browser/maximize"
            tipText: qsTr("Maximize")
            onClicked: _bar.aboutToMaxmize()
        }
        BarButton {
            objectName: "browserRestoreButton"
            visible: !!_bar.windowLoader && _bar.windowLoader.reachesLargest
            pictureName: "button/browser/restore"
            tipText: qsTr("Restore down")
            onClicked: _bar.aboutToInitialize()
        }
        BarButton {
            objectName: "browserCloseButton"
            pictureName: "button/browser/close"
            tipText: qsTr("Close")
            onClicked: _bar.aboutToClose()
        }
    }

    // The resize grip: the window follows the pointer in steps of at least 10 pixels.
    MouseArea {
        id: _grip

        objectName: "browserResizeGrip"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 32 * _bar.unit
        height: 32 * _bar.unit
        cursorShape: Qt.SizeFDiagCursor

        property point lastGlobal

        onPressed: mouse => { lastGlobal = mapToGlobal(mouse.x, mouse.y) }
        onPositionChanged: mouse => {
            const loader = _bar.windowLoader
            if (!loader)
                return
            const global = mapToGlobal(mouse.x, mouse.y)
            const dx = global.x - lastGlobal.x, dy = global.y - lastGlobal.y
            if (Math.abs(dx) < 10 && Math.abs(dy) < 10)
                return
            lastGlobal = global
            const step = Rules.gripStep(Qt.size(loader.width, loader.height), dx, dy,
                                        loader.minimumSize, loader.maximumSize)
            loader.resize(step.dx, step.dy)
        }

        MVLIconImage {
            anchors.fill: parent
            anchors.margins: 4 * _bar.unit
            pictureName: "button/browser/resize"
        }
    }

    component BarButton: MVLButton {
        property alias pictureName: _picture.pictureName

        Layout.preferredWidth: 48 * MVLStyle.uiScaleFactor
        Layout.preferredHeight: 48 * MVLStyle.uiScaleFactor
        width: 48 * MVLStyle.uiScaleFactor
        height: width
        radius: width / 2
        color: pressed ? "#e6ecfb" : hovered ? "#0d000000" : "transparent"
        opacity: enabled ? 1 : 0.4

        MVLIconImage {
            id: _picture
            anchors.centerIn: parent
            width: 28 * MVLStyle.uiScaleFactor
            height: width
            look: parent.pressed ? "select" : "normal"
        }
    }
}
