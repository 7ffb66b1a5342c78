import QtQuick
import Mirvale
import "MVLRoomRules.js" as Rules

// Darkens everything outside the screen the host shares. For the host the frame is the whole
// screen; a client sees the host's rectangle mapped into its own view, with a tab on the
// frame's right edge. It takes no touch: a follower's navigation is turned off by the editor.
Item {
    id: _mask

    property var cloud: Mirvale.cloud
    readonly property bool isHost: !!cloud && cloud.mode === MVLCloud.ModeHost
    readonly property var page: Mirvale.canvas ? Mirvale.canvas.pageModel : null
    // The part of the page this window shows, in page coordinates.
    readonly property rect visibleArea: page ? page.mapVisibleRect(Mirvale.canvasSize, page.visibleRect)
                                             : Qt.rect(0, 0, 0, 0)
    readonly property var frame: isHost || !cloud
                                 ? { x: 0, y: 0, width: width, height: height }
                                 : Rules.followFrame(cloud.sharedVisibleRect, visibleArea, width, height)
    readonly property var shades: Rules.maskRects(frame, width, height)
    readonly property real borderWidth: Math.max(1, width * 0.00208)
    readonly property alias frameItem: _frame

    Repeater {
        model: _mask.shades

        Rectangle {
            required property var modelData
            objectName: "followShade"
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            color: "#3f000000"
        }
    }

    Rectangle {
        id: _frame

        objectName: "followFrame"
        x: _mask.frame.x
        y: _mask.frame.y
        width: _mask.frame.width
        height: _mask.frame.height
        color: "transparent"
        border.color: "#4a6ee4"
        border.width: _mask.borderWidth
    }

    // The client's tab on the frame's right edge.
    Rectangle {
        objectName: "followTab"
        visible: !_mask.isHost
        readonly property real tabWidth: 36 * MVLStyle.uiScaleFactor
        x: Math.min(_mask.width - tabWidth, _frame.x + _frame.width)
        y: Math.max(0, _frame.y + (_frame.height - height) / 2)
        width: tabWidth
        height: _tabText.implicitWidth + 48 * MVLStyle.uiScaleFactor
        color: "#4a6ee4"

        Text {
            id: _tabText
            anchors.centerIn: parent
            rotation: 90
            text: qsTr("Screen share")
            color: "white"
            font.pixelSize: 16 * MVLStyle.uiScaleFactor
        }
    }
}
