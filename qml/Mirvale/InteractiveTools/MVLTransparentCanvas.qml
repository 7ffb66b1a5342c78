import QtQuick
import Mirvale
import Mirvale.Controls
import Mirvale.Models
import Mirvale.Views

// The see-through sheet: a card over the whiteboard with ink of its own, on a scene of its own,
// and a split-whiteboard pen bar at 80 % at its bottom. It is moved by the grip at its top-left
// and resized by the handle at its bottom-right, within the canvas. Its ink lives only while it
// is open: the sheet and its bar are made anew at each opening.
MVLToolDialog {
    id: _sheet

    // The smallest size, in pixels whatever the scale of the interface.
    readonly property size minimumSize: Qt.size(600, 350)
    readonly property size startSize: Qt.size(960 * unit, 540 * unit)
    readonly property Item canvas: contentItem ? contentItem.canvas : null
    readonly property Item toolbar: contentItem ? contentItem.toolbar : null

    title: ""
    largeSize: startSize
    smallSize: Qt.size(64 * unit, 64 * unit)
    maxSmallSize: smallSize
    defaultBackgroundColor: "#26ffffff"

    // The state of a fresh opening: the first size, in the middle of the screen.
    function reset() {
        largeSize = startSize
        largeViewPos = Qt.point((screenWidth - largeSize.width) / 2, (screenHeight - largeSize.height) / 2)
    }

    // The size after the resize handle, pressed at `pressSize`, moved by (dx, dy): moving left or
    // up only shrinks (not below the minimum), moving right or down only grows (the right and
    // bottom edges stay within `bounds`).
    function resizedSize(pressSize, dx, dy, pos, bounds) {
        return Qt.size(_resizedLength(pressSize.width, dx, minimumSize.width, bounds.x + bounds.width - pos.x),
                       _resizedLength(pressSize.height, dy, minimumSize.height,
                                      bounds.y + bounds.height - pos.y))
    }

    function _resizedLength(pressLength, delta, minimum, maximum) {
        if (delta >= 0)
            return Math.max(pressLength, Math.min(maximum, pressLength + delta))
        return Math.min(pressLength, Math.max(minimum, pressLength + delta))
    }

    // A press and its moves in global coordinates: moving the card does not move the reference.
    QtObject {
        id: _gesture

        property point lastGlobal
        property point pressGlobal
        property size pressSize
    }

    content: Item {
        id: _face

        readonly property alias canvas: _canvas
        readonly property alias toolbar: _toolbar

        MVLCommandStack {
            id: _commands
        }

        MVLSceneLoader {
            id: _loader

            module: Mirvale.module
            commandStack: _commands
            viewport: Qt.size(1920, 1080)
            canvasSize: Mirvale.canvasSize.width > 0 && Mirvale.canvasSize.height > 0 ? Mirvale.canvasSize
                                                                                      : viewport
            onNewCompleted: (scene) => scene.insertPage(0, { backgroundColor: "transparent" })
            Component.onCompleted: _loader.reset()
        }

        // Kept while the card is a pill, so that minimising keeps the ink.
        MVLCanvas {
            id: _canvas

            objectName: "sheetCanvas"
            anchors.fill: parent
            visible: _sheet.isLargeView
            clip: true
            module: Mirvale.module
            sceneModel: _loader.scene
            mode: MVLCanvasView.ModePolyline
            defaultBackgroundColor: "transparent"
            lineColor: "#000000"
            lineWidth: MVLStyle.widthArray[0]
            lineCap: MVLShapeModel.LineCapRound
            lineJoin: MVLShapeModel.LineJoinRound
            isNavigationEnabled: false
            nonExclusivePointerGrabMode: true
            onUserInteraction: _toolbar.closePops()
        }

        MVLSplittedWhiteboardToolbar {
            id: _toolbar

            objectName: "sheetToolbar"
            visible: _sheet.isLargeView
            canvas: _canvas
            scale: 0.8
            transformOrigin: Item.Bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16 * _sheet.unit
            onCloseAllPopsRequested: _toolbar.closePops()
        }

        // The grip that moves the card, at the top-left of the title bar.
        Item {
            objectName: "sheetDragButton"
            visible: _sheet.isLargeView
            x: 16 * _sheet.unit
            y: -_sheet.titleBarHeight + (_sheet.titleBarHeight - height) / 2
            width: 48 * _sheet.unit
            height: width

            MVLIconImage {
                anchors.fill: parent
                anchors.margins: 8 * _sheet.unit
                pictureName: "widget/drag"
                look: _dragArea.pressed ? "select" : "normal"
            }
            MouseArea {
                id: _dragArea

                anchors.fill: parent
                onPressed: mouse => { _gesture.lastGlobal = mapToGlobal(mouse.x, mouse.y) }
                onPositionChanged: mouse => {
                    const global = mapToGlobal(mouse.x, mouse.y)
                    _sheet._dragBy(global.x - _gesture.lastGlobal.x, global.y - _gesture.lastGlobal.y)
                    _gesture.lastGlobal = global
                }
            }
        }

        // The handle that resizes the card, at its bottom-right corner.
        Item {
            objectName: "sheetScaleButton"
            visible: _sheet.isLargeView
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 48 * _sheet.unit
            height: width

            MVLIconImage {
                anchors.fill: parent
                anchors.margins: 8 * _sheet.unit
                pictureName: "widget/resize"
                look: _scaleArea.pressed ? "select" : "normal"
            }
            MouseArea {
                id: _scaleArea

                anchors.fill: parent
                onPressed: mouse => {
                    _gesture.pressGlobal = mapToGlobal(mouse.x, mouse.y)
                    _gesture.pressSize = _sheet.largeSize
                }
                onPositionChanged: mouse => {
                    const global = mapToGlobal(mouse.x, mouse.y)
                    _sheet.largeSize = _sheet.resizedSize(_gesture.pressSize,
                                                          global.x - _gesture.pressGlobal.x,
                                                          global.y - _gesture.pressGlobal.y,
                                                          _sheet.largeViewPos, _sheet.dragBounds)
                }
            }
        }

        MVLIconImage {
            objectName: "sheetPillIcon"
            visible: !_sheet.isLargeView
            anchors.centerIn: parent
            width: 40 * _sheet.unit
            height: width
            pictureName: "tool/transparent_canvas"
        }
    }
}
