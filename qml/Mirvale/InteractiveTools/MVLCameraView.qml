import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.GraphicalEffects
import "MVLWidgetRules.js" as Rules

// The camera window over the whiteboard: the device list and "Close" above, the picture, and the
// buttons below (mirror, rotate, freeze, snapshot, brightness, zoom, expand) with the small
// brightness and zoom pop-ups above their buttons. It sits in the middle of the screen (the
// parent's area) whenever it shows or changes size, and can be dragged by its frame.
//
// The camera is made while the window shows and destroyed when it hides. Without any camera,
// or while the camera reports an error, the picture gives way to the error text and "Please
// try again", and the buttons are disabled.
Item {
    id: _view

    property Item editor: Mirvale.editor
    // The device to select when the window shows next; cleared once used.
    property string defaultDeviceId
    // Expanded (1024 x 860) or normal (648 x 600).
    property bool isLargeView: false
    // What makes the capture; null: the multimedia layer's camera wrapper.
    property Component captureComponent: null
    property bool isBrightnessPopupShown: false
    property bool isZoomPopupShown: false

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property var cameras: editor && editor.availableCameras ? editor.availableCameras : []
    readonly property bool hasCameras: _deviceList.count > 0
    readonly property MVLCamera camera: _cameraLoader.item
    readonly property string chosenDeviceId: hasCameras && _deviceList.currentValue !== undefined
                                             ? String(_deviceList.currentValue) : ""
    readonly property bool showsError: !hasCameras || (camera !== null && camera.hasError)
    readonly property bool isPlaying: camera !== null && camera.isPlaying
    readonly property int brightnessPercent: camera ? Math.round(50 + camera.brightness * 50) : 50
    readonly property string zoomText: (camera ? Math.round(camera.zoom * 10) / 10 : 1) + "x"
    readonly property alias deviceList: _deviceList

    // Pressed anywhere (the press goes on to what is under it).
    signal pressed()

    visible: false
    width: (isLargeView ? 1024 : 648) * unit
    height: (isLargeView ? 860 : 600) * unit

    function open() {
        if (visible)
            _takeDefaultDevice()
        visible = true
    }

    // Pauses the capture, hides the window and returns it to its normal size.
    function close() {
        if (camera)
            camera.pause(false)
        visible = false
        isLargeView = false
    }

    function resetPosition() {
        const area = parent ? Qt.size(parent.width, parent.height) : Qt.size(width, height)
        x = (area.width - width) / 2
        y = (area.height - height) / 2
    }

    function resetState() {
        if (!camera)
            return
        camera.orientation = 0
        camera.isFlipped = false
    }

    function closePopups() {
        isBrightnessPopupShown = false
        isZoomPopupShown = false
    }

    function _takeDefaultDevice() {
        if (defaultDeviceId === "")
            return
        _deviceList.selectDevice(defaultDeviceId)
        defaultDeviceId = ""
    }

    // ---- the buttons' actions ----

    function mirror() {
        camera.isFlipped = !camera.isFlipped
        MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_MIRROR,
                               camera.isFlipped ? "flip" : "original")
    }

    // A quarter turn to the left; the angle stays within one turn.
    function rotate() {
        camera.orientation = (camera.orientation - 90) % 360 || 0
        MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_ROTATE,
                               camera.orientation % 360)
    }

    function toggleFreeze() {
        if (camera.isPlaying) {
            camera.pause()
            MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_FREEZE)
        } else {
            camera.play()
        }
    }

    function takeSnapshot() {
        if (editor && typeof editor.takeItemSnapshot === "function")
            editor.takeItemSnapshot(camera, false)
        MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_TAKEPHOTO)
    }

    function stepBrightness(up) {
        if (up)
            camera.brighten()
        else
            camera.darken()
        MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_BRIGHTNESS,
                               brightnessPercent / 100)
    }

    function stepZoom(closer) {
        if (closer)
            camera.zoomIn()
        else
            camera.zoomOut()
        MVLDataCollection.fire(MVLDataCollection.B_CAMERA, MVLDataCollection.CAMERA_ZOOM,
                               Math.round(camera.zoom * 10) / 10)
    }

    onVisibleChanged: {
        if (!visible)
            return
        resetPosition()
        closePopups()
        _takeDefaultDevice()
    }
    onWidthChanged: resetPosition()
    onHeightChanged: resetPosition()
    onChosenDeviceIdChanged: resetState()

    QtObject {
        id: _drag

        property point lastGlobal
    }

    DropShadow {
        anchors.fill: _face
        source: _face
        radius: 16
        samples: 33
        verticalOffset: 4
        color: "#33000000"
    }

    Rectangle {
        id: _face

        anchors.fill: parent
        radius: 24 * _view.unit
        color: "#ffffff"
    }

    // Under everything: the frame and the picture drag the window.
    MouseArea {
        objectName: "cameraDragArea"
        anchors.fill: parent
        onPressed: mouse => { _drag.lastGlobal = mapToGlobal(mouse.x, mouse.y) }
        onPositionChanged: mouse => {
            const global = mapToGlobal(mouse.x, mouse.y)
            const area = _view.parent ? Qt.rect(0, 0, _view.parent.width, _view.parent.height)
                                      : Qt.rect(_view.x, _view.y, _view.width, _view.height)
            const next = Rules.clampedMove(Qt.point(_view.x, _view.y), global.x - _drag.lastGlobal.x,
                                           global.y - _drag.lastGlobal.y,
                                           Qt.size(_view.width, _view.height), area)
            _drag.lastGlobal = global
            _view.x = next.x
            _view.y = next.y
        }
        onWheel: wheel => { wheel.accepted = true }
    }

    // ---- top bar ----

    Item {
        id: _topBar

        width: parent.width
        height: 80 * _view.unit

        MVLCameraComboBox {
            id: _deviceList

            objectName: "cameraDeviceList"
            anchors.left: parent.left
            anchors.leftMargin: 24 * _view.unit
            anchors.verticalCenter: parent.verticalCenter
            cameras: _view.cameras
            onActivated: _view.closePopups()
        }

        CameraButton {
            objectName: "cameraCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 16 * _view.unit
            anchors.verticalCenter: parent.verticalCenter
            pictureName: "widget/close"
            tipText: qsTr("Close")
            onClicked: _view.close()
        }
    }

    // ---- the picture ----

    Rectangle {
        id: _pictureArea

        anchors.top: _topBar.bottom
        anchors.bottom: _bottomBar.top
        width: parent.width
        color: "#595959"

        Loader {
            id: _cameraLoader

            anchors.fill: parent
            active: _view.visible
            visible: !_view.showsError
            sourceComponent: MVLCamera {
                objectName: "cameraPicture"
                deviceId: _view.visible ? _view.chosenDeviceId : ""
                captureComponent: _view.captureComponent
            }
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 64 * _view.unit
            spacing: 24 * _view.unit
            visible: _view.showsError

            Text {
                objectName: "cameraErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: _view.camera ? _view.camera.unavailableText : ""
                color: "#ffffff"
                font.pixelSize: 24 * _view.unit
            }
            MVLCardButton {
                objectName: "cameraRetryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Please try again")
                onClicked: {
                    if (_view.camera)
                        _view.camera.play()
                }
            }
        }
    }

    // ---- bottom bar ----

    Item {
        id: _bottomBar

        anchors.bottom: parent.bottom
        width: parent.width
        height: 80 * _view.unit

        // The bar's presses stay here: they do not drag the window.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => { wheel.accepted = true }
        }

        Row {
            anchors.centerIn: parent
            spacing: 16 * _view.unit

            CameraButton {
                objectName: "cameraMirrorButton"
                pictureName: "camera/mirror"
                tipText: qsTr("Mirror")
                enabled: !_view.showsError
                onClicked: _view.mirror()
            }
            CameraButton {
                objectName: "cameraRotateButton"
                pictureName: "camera/rotate"
                tipText: qsTr("Rotate")
                enabled: !_view.showsError
                onClicked: _view.rotate()
            }
            CameraButton {
                objectName: "cameraFreezeButton"
                pictureName: _view.isPlaying ? "camera/freeze" : "camera/unfreeze"
                tipText: _view.isPlaying ? qsTr("Freeze") : qsTr("Unfreeze")
                enabled: !_view.showsError
                onClicked: _view.toggleFreeze()
            }
            CameraButton {
                objectName: "cameraSnapshotButton"
                pictureName: "camera/snapshot"
                tipText: qsTr("Take snapshot")
                enabled: !_view.showsError && !!_view.editor && _view.editor.isUserControlled === true
                onClicked: _view.takeSnapshot()
            }
            CameraButton {
                id: _brightnessButton

                objectName: "cameraBrightnessButton"
                pictureName: "camera/brightness"
                tipText: qsTr("Adjust brightness")
                enabled: !_view.showsError && _view.isPlaying
                selected: _view.isBrightnessPopupShown
                onClicked: {
                    const show = !_view.isBrightnessPopupShown
                    _view.closePopups()
                    _view.isBrightnessPopupShown = show
                }
            }
            CameraButton {
                id: _zoomButton

                objectName: "cameraZoomButton"
                pictureName: "camera/zoom"
                tipText: qsTr("Zoom")
                enabled: !_view.showsError && _view.isPlaying
                selected: _view.isZoomPopupShown
                onClicked: {
                    const show = !_view.isZoomPopupShown
                    _view.closePopups()
                    _view.isZoomPopupShown = show
                }
            }
            CameraButton {
                objectName: "cameraExpandButton"
                visible: !_view.showsError
                pictureName: _view.isLargeView ? "camera/restore" : "camera/expand"
                tipText: _view.isLargeView ? qsTr("Restore down") : qsTr("Expand")
                onClicked: {
                    _view.closePopups()
                    _view.isLargeView = !_view.isLargeView
                }
            }
        }
    }

    // ---- pop-ups ----

    StepPopup {
        objectName: "cameraBrightnessPopup"
        anchorButton: _brightnessButton
        visible: _view.isBrightnessPopupShown && !_view.showsError
        upName: "cameraBrightnessUpButton"
        upTip: qsTr("Increase brightness")
        upEnabled: _view.isPlaying && _view.camera.brightness < _view.camera.maximumBrightness
        valueText: _view.brightnessPercent + "%"
        downName: "cameraBrightnessDownButton"
        downTip: qsTr("Decrease brightness")
        downEnabled: _view.isPlaying && _view.camera.brightness > -_view.camera.maximumBrightness
        onStepped: up => _view.stepBrightness(up)
    }

    StepPopup {
        objectName: "cameraZoomPopup"
        anchorButton: _zoomButton
        visible: _view.isZoomPopupShown && !_view.showsError
        upName: "cameraZoomInButton"
        upTip: qsTr("Zoom in")
        upEnabled: _view.isPlaying && _view.camera.zoom < _view.camera.maximumZoom
        valueText: _view.zoomText
        downName: "cameraZoomOutButton"
        downTip: qsTr("Zoom out")
        downEnabled: _view.isPlaying && _view.camera.zoom > 1
        onStepped: up => _view.stepZoom(up)
    }

    // Above everything: a press anywhere is announced (the widgets view lifts the window) and
    // goes on to what lies under it.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            _view.pressed()
            mouse.accepted = false
        }
    }

    component CameraButton: XAbstractButton {
        id: _button

        property string pictureName
        property string tipText
        property bool selected: false

        width: 56 * _view.unit
        height: 56 * _view.unit
        padding: 12 * _view.unit
        hoverEnabled: true
        opacity: enabled ? 1 : 0.4

        background: Rectangle {
            radius: width / 2
            color: _button.pressed || _button.selected ? "#1a4a6ee4" : _button.hovered ? "#0d000000" : "transparent"
        }
        contentItem: MVLIconImage {
            pictureName: _button.pictureName
            look: _button.pressed || _button.selected ? "select" : "normal"
        }
        MVLToolTip {
            visible: _button.hovered && _button.tipText !== ""
            text: _button.tipText
        }
    }

    // A small vertical pop-up above its button: a step up, the value, a step down.
    component StepPopup: Rectangle {
        id: _popup

        property Item anchorButton
        property string upName
        property string upTip
        property bool upEnabled
        property string valueText
        property string downName
        property string downTip
        property bool downEnabled

        signal stepped(bool up)

        width: 72 * _view.unit
        height: _steps.implicitHeight + 16 * _view.unit
        radius: 12 * _view.unit
        color: "#ffffff"
        border.color: "#e6e6e6"
        // Placed as it shows, once the bar has laid its buttons out.
        x: visible && anchorButton ? anchorButton.mapToItem(_view, 0, 0).x + (anchorButton.width - width) / 2 : 0
        y: _bottomBar.y - height - 8 * _view.unit

        // The pop-up's presses stay here: they do not drag the window.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => { wheel.accepted = true }
        }

        Column {
            id: _steps

            anchors.centerIn: parent
            spacing: 4 * _view.unit

            CameraButton {
                objectName: _popup.upName
                pictureName: "button/control/zoom_in"
                tipText: _popup.upTip
                enabled: _popup.upEnabled
                onClicked: _popup.stepped(true)
            }
            Text {
                objectName: _popup.objectName + "Value"
                anchors.horizontalCenter: parent.horizontalCenter
                text: _popup.valueText
                font.pixelSize: 18 * _view.unit
                color: "#333333"
            }
            CameraButton {
                objectName: _popup.downName
                pictureName: "button/control/zoom_out"
                tipText: _popup.downTip
                enabled: _popup.downEnabled
                onClicked: _popup.stepped(false)
            }
        }
    }
}
