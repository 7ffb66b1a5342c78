import QtQuick
import Mirvale
import Mirvale.GraphicalEffects
import Mirvale.Models
import Mirvale.Views

// The canvas's selection dressed for use: eight resize handles, the rotate handle, the lasso
// path and the border. The native item registers the handles and hit-tests them; the select
// tool's gestures set a handle's state "active" while they run and read its cursorShape.
MVLSelectionView {
    id: _selection

    // Set by the canvas: the coordinator is acquiring the items (a room round trip).
    property bool isBusy: false
    // The editor whose text editor hides the handles while it is open (set by the canvas).
    property Item editor: null

    property real cornerSize: MVLStyle.selectionCornerSize
    property real rotateCornerSize: MVLStyle.selectionRotateCornerSize

    readonly property real cornerOpacity: count > 0 && !isBusy ? 1 : 0
    readonly property real cornerOffset: (2 * MVLStyle.selectionBorderOffset
                                          - MVLStyle.selectionBorderWidth) / 2
    readonly property bool isContentFlowable: count === 1 && models.length === 1
                                              && models[0] !== null && models[0].isContentFlowable
    readonly property bool isCornerEnabled: !isLocked && !isReadOnly && isResizable
    // A playing YouTube video takes the pointer for its own controls, so it cannot be dragged.
    readonly property bool isMovable: {
        if (count !== 1 || models.length !== 1 || !models[0]
                || models[0].type !== MVLModuleItem.TypeYoutube)
            return true
        const view = views.length === 1 ? views[0] : null
        return !view || (view.isMovable !== false && view.isPlayerShown !== true)
    }
    readonly property bool isTextEditorVisible: editor !== null && !!editor.textEditor
                                                && editor.textEditor.visible === true

    readonly property bool hasViews: count > 0
    // Which handles the selection offers (the handles also fade out while busy).
    readonly property bool cornersShown: !isTextEditorVisible && !isSingleLine && isCornerEnabled
                                         && !isContentFlowable && isMovable
    readonly property bool edgesShown: cornersShown && !isFixedAspectRatio && count === 1
    readonly property bool sidesShown: !isTextEditorVisible && isCornerEnabled && isMovable
                                       && (isSingleLine || (!isFixedAspectRatio && count === 1))
    readonly property bool rotateShown: !isTextEditorVisible && !isInfiniteClone && !isSingleLine
                                        && isCornerEnabled && isRotatable && isMovable
    readonly property bool borderShown: count > 0 && !isTextEditorVisible
                                        && (!isSingleLine || isBusy)

    visible: false

    // A square resize handle centred on (cx, cy). The selection becomes its parent when it
    // registers the handle (an inline component does not see this file's ids).
    component Handle: Rectangle {
        id: _handle

        property real cx
        property real cy
        property bool shown
        property int idleCursor: Qt.ArrowCursor
        property int cursorShape: idleCursor
        readonly property Item host: parent

        x: cx - width / 2
        y: cy - height / 2
        z: 2
        width: host ? host.cornerSize : MVLStyle.selectionCornerSize
        height: width
        radius: 4
        color: MVLStyle.mainVisualColor
        opacity: host ? host.cornerOpacity : 0
        visible: shown
        states: State {
            name: "active"
            PropertyChanges { target: _handle; cursorShape: Qt.ClosedHandCursor }
        }
    }

    cornerTopLeftProxy: Handle {
        objectName: "cornerTopLeft"
        cx: -_selection.cornerOffset
        cy: -_selection.cornerOffset
        shown: _selection.cornersShown
        idleCursor: _selection.hasViews ? Qt.SizeFDiagCursor : Qt.ArrowCursor
    }
    cornerTopProxy: Handle {
        objectName: "cornerTop"
        cx: _selection.width / 2
        cy: -_selection.cornerOffset
        shown: _selection.edgesShown
        idleCursor: Qt.SizeVerCursor
    }
    cornerTopRightProxy: Handle {
        objectName: "cornerTopRight"
        cx: _selection.width + _selection.cornerOffset
        cy: -_selection.cornerOffset
        shown: _selection.cornersShown
        idleCursor: _selection.hasViews ? Qt.SizeBDiagCursor : Qt.ArrowCursor
    }
    // For a single line the left and right handles sit on its end points and move them.
    cornerLeftProxy: Handle {
        objectName: "cornerLeft"
        cx: _selection.isSingleLine ? 0 : -_selection.cornerOffset
        cy: _selection.height / 2
        shown: _selection.sidesShown
        idleCursor: _selection.isSingleLine ? Qt.SizeAllCursor : Qt.SizeHorCursor
    }
    cornerRightProxy: Handle {
        objectName: "cornerRight"
        cx: _selection.isSingleLine ? _selection.width : _selection.width + _selection.cornerOffset
        cy: _selection.height / 2
        shown: _selection.sidesShown
        idleCursor: _selection.isSingleLine ? Qt.SizeAllCursor : Qt.SizeHorCursor
    }
    cornerBottomLeftProxy: Handle {
        objectName: "cornerBottomLeft"
        cx: -_selection.cornerOffset
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.cornersShown
        idleCursor: _selection.hasViews ? Qt.SizeBDiagCursor : Qt.ArrowCursor
    }
    cornerBottomProxy: Handle {
        objectName: "cornerBottom"
        cx: _selection.width / 2
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.edgesShown
        idleCursor: Qt.SizeVerCursor
    }
    cornerBottomRightProxy: Handle {
        objectName: "cornerBottomRight"
        cx: _selection.width + _selection.cornerOffset
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.cornersShown
        idleCursor: _selection.hasViews ? Qt.SizeFDiagCursor : Qt.ArrowCursor
    }

    // The rotate handle: a white disc with a soft shadow below the bottom-right corner.
    cornerRotateProxy: Item {
        id: _rotate

        property int cursorShape: _selection.hasViews ? Qt.OpenHandCursor : Qt.ArrowCursor
        readonly property bool isActive: state === "active"

        objectName: "cornerRotate"
        x: _selection.width + _selection.cornerSize
        y: _selection.height + _selection.cornerSize
        z: 2
        width: _selection.rotateCornerSize
        height: _selection.rotateCornerSize
        opacity: _selection.cornerOpacity
        visible: _selection.rotateShown

        Rectangle {
            id: _disc

            anchors.fill: parent
            radius: width / 2
            color: _rotate.isActive ? MVLStyle.mainVisualColor : "white"
            visible: false

            Image {
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: width
                sourceSize: Qt.size(width, height)
                source: _rotate.isActive ? "qrc:/image/button/rotate_select.svg"
                                         : "qrc:/image/button/rotate_normal.svg"
            }
        }
        DropShadow {
            anchors.fill: _disc
            source: _disc
            horizontalOffset: 3
            verticalOffset: 3
            radius: 10
            color: "#19000000"
        }

        states: State {
            name: "active"
            PropertyChanges { target: _rotate; cursorShape: Qt.ClosedHandCursor }
        }
    }

    // The lasso path while the user draws a selection area.
    trackingPathProxy: MVLPathShape {
        objectName: "trackingPath"
        z: 3
        strokeColor: MVLStyle.selectionColor
        strokeWidth: MVLStyle.selectionPathWidth
        dashPattern: [2, 1]
    }

    // The border: red while updating or busy, dashed and running while busy.
    MVLRectShape {
        id: _border

        readonly property bool running: _selection.isBusy && _selection.visible && visible

        objectName: "selectionBorder"
        x: -MVLStyle.selectionBorderOffset
        y: -MVLStyle.selectionBorderOffset
        z: 1
        width: _selection.width + 2 * MVLStyle.selectionBorderOffset
        height: _selection.height + 2 * MVLStyle.selectionBorderOffset
        fillColor: "transparent"
        strokeColor: _selection.isUpdating || _selection.isBusy ? MVLStyle.redColor
                                                                : MVLStyle.selectionColor
        strokeWidth: MVLStyle.selectionBorderWidth
        dashPattern: _selection.isBusy ? [2, 1] : []
        opacity: 0.5
        visible: _selection.borderShown

        NumberAnimation on dashOffset {
            running: _border.running
            from: 0
            to: 3
            duration: 150
            loops: Animation.Infinite
        }
    }
}
