import QtQuick
import Mirvale.Views

// The canvas's selection dressed for use: eight resize handles, the rotate handle, the lasso
// path and the border. The native item registers the handles and hit-tests them; the select
// tool's gestures set a handle's state "active" while they run and read its cursorShape.
// Sizes and colours are literal until the style exists.
MVLSelectionView {
    id: _selection

    // Set by the canvas: the coordinator is acquiring the items (a room round trip).
    property bool isBusy: false
    property bool isTextEditorVisible: false
    property real cornerSize: 16
    property real rotateCornerSize: 44
    property real borderOffset: 4
    property real borderWidth: 2
    property color mainVisualColor: "#2f6fdf"
    property color selectionColor: "#2f6fdf"
    property color redColor: "#e53935"

    readonly property real cornerOpacity: count > 0 && !isBusy ? 1 : 0
    readonly property real cornerOffset: (2 * borderOffset - borderWidth) / 2
    readonly property bool isContentFlowable: models.length === 1 && models[0] !== null
                                              && models[0].isContentFlowable
    readonly property bool isCornerEnabled: !isLocked && !isReadOnly && isResizable
    readonly property bool isMovable: true
    readonly property bool hasViews: count > 0
    readonly property bool cornerShown: !isTextEditorVisible && !isSingleLine && isCornerEnabled
                                        && !isContentFlowable && isMovable
    readonly property bool sideShown: cornerShown && !isFixedAspectRatio && count === 1
    readonly property bool endShown: !isTextEditorVisible && isCornerEnabled && isMovable
                                     && (isSingleLine || (!isFixedAspectRatio && count === 1))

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
        width: host ? host.cornerSize : 16
        height: width
        radius: 4
        color: host ? host.mainVisualColor : "#2f6fdf"
        opacity: host ? host.cornerOpacity : 0
        visible: shown
        states: State {
            name: "active"
            PropertyChanges { target: _handle; cursorShape: Qt.ClosedHandCursor }
        }
    }

    cornerTopLeftProxy: Handle {
        cx: -_selection.cornerOffset
        cy: -_selection.cornerOffset
        shown: _selection.cornerShown
        idleCursor: _selection.hasViews ? Qt.SizeFDiagCursor : Qt.ArrowCursor
    }
    cornerTopProxy: Handle {
        cx: _selection.width / 2
        cy: -_selection.cornerOffset
        shown: _selection.sideShown
        idleCursor: Qt.SizeVerCursor
    }
    cornerTopRightProxy: Handle {
        cx: _selection.width + _selection.cornerOffset
        cy: -_selection.cornerOffset
        shown: _selection.cornerShown
        idleCursor: _selection.hasViews ? Qt.SizeBDiagCursor : Qt.ArrowCursor
    }
    cornerLeftProxy: Handle {
        cx: _selection.isSingleLine ? 0 : -_selection.cornerOffset
        cy: _selection.height / 2
        shown: _selection.endShown
        idleCursor: _selection.isSingleLine ? Qt.SizeAllCursor : Qt.SizeHorCursor
    }
    cornerRightProxy: Handle {
        cx: _selection.isSingleLine ? _selection.width : _selection.width + _selection.cornerOffset
        cy: _selection.height / 2
        shown: _selection.endShown
        idleCursor: _selection.isSingleLine ? Qt.SizeAllCursor : Qt.SizeHorCursor
    }
    cornerBottomLeftProxy: Handle {
        cx: -_selection.cornerOffset
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.cornerShown
        idleCursor: _selection.hasViews ? Qt.SizeBDiagCursor : Qt.ArrowCursor
    }
    cornerBottomProxy: Handle {
        cx: _selection.width / 2
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.sideShown
        idleCursor: Qt.SizeVerCursor
    }
    cornerBottomRightProxy: Handle {
        cx: _selection.width + _selection.cornerOffset
        cy: _selection.height + _selection.cornerOffset
        shown: _selection.cornerShown
        idleCursor: _selection.hasViews ? Qt.SizeFDiagCursor : Qt.ArrowCursor
    }
    cornerRotateProxy: Rectangle {
        id: _rotate
        property int cursorShape: _selection.hasViews ? Qt.OpenHandCursor : Qt.ArrowCursor

        x: _selection.width + _selection.cornerSize
        y: _selection.height + _selection.cornerSize
        z: 2
        width: _selection.rotateCornerSize
        height: _selection.rotateCornerSize
        radius: width / 2
        color: "white"
        border.color: "#19000000"
        border.width: 1
        opacity: _selection.cornerOpacity
        visible: !_selection.isTextEditorVisible && !_selection.isInfiniteClone
                 && !_selection.isSingleLine && _selection.isCornerEnabled
                 && _selection.isRotatable && _selection.isMovable
        states: State {
            name: "active"
            PropertyChanges { target: _rotate; color: _selection.mainVisualColor; cursorShape: Qt.ClosedHandCursor }
        }
    }

    trackingPathProxy: MVLPathShape {
        z: 3
        strokeColor: _selection.selectionColor
        strokeWidth: 4
        dashPattern: [2, 1]
    }

    // The border: red while updating or busy, dashed and running while busy.
    MVLRectShape {
        id: _border
        property bool running: _selection.isBusy && _selection.visible

        x: -_selection.borderOffset
        y: -_selection.borderOffset
        z: 1
        width: _selection.width + 2 * _selection.borderOffset
        height: _selection.height + 2 * _selection.borderOffset
        fillColor: "transparent"
        strokeColor: _selection.isUpdating || _selection.isBusy ? _selection.redColor
                                                                : _selection.selectionColor
        strokeWidth: _selection.borderWidth
        dashPattern: _selection.isBusy ? [2, 1] : []
        opacity: 0.5
        visible: _selection.count > 0 && !_selection.isTextEditorVisible
                 && (!_selection.isSingleLine || _selection.isBusy)

        NumberAnimation on dashOffset {
            running: _border.running
            from: 0
            to: 3
            duration: 150
            loops: Animation.Infinite
        }
    }
}
