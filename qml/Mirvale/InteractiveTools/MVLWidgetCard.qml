import QtQuick
import Mirvale
import Mirvale.Controls

// A lesson widget's card until the widgets' shared frame takes its place: the same faces (title,
// content, large and small presentations, open, minimise and close), without dragging or shadow.
// The content is made only while the card is visible, so a widget keeps its state in its own
// properties and its content is built anew on every opening.
Item {
    id: _card

    property string title
    property Component content
    property bool minimizeEnabled: true
    property real titleSize: 32 * MVLStyle.uiScaleFactor
    property bool isLargeView: true
    property size largeSize
    property size smallSize
    property size maxSmallSize
    property point largeViewPos: Qt.point(((parent ? parent.width : 0) - largeSize.width) / 2,
                                          ((parent ? parent.height : 0) - largeSize.height) / 2)
    property point smallViewPos: Qt.point((parent ? parent.width : 0) * 0.87188,
                                          (parent ? parent.height : 0) * 0.01481)
    property color defaultBackgroundColor: "#ffffff"
    readonly property real titleBarHeight: 80 * MVLStyle.uiScaleFactor
    readonly property Item contentItem: _content.item

    signal closed()

    visible: false
    x: isLargeView ? largeViewPos.x : smallViewPos.x
    y: isLargeView ? largeViewPos.y : smallViewPos.y
    width: isLargeView ? largeSize.width : smallSize.width
    height: isLargeView ? largeSize.height : smallSize.height

    function open() {
        isLargeView = true
        visible = true
    }

    function switchToLargeView() {
        isLargeView = true
    }

    function switchToSmallView() {
        isLargeView = false
    }

    function close() {
        visible = false
        closed()
    }

    Rectangle {
        anchors.fill: parent
        radius: (_card.isLargeView ? 24 : 32) * MVLStyle.uiScaleFactor
        color: _card.isLargeView ? _card.defaultBackgroundColor : "#f3ffffff"
        border.color: "#1a000000"
    }

    // A tap on the pill brings the large card back; wheel input never reaches the board.
    MouseArea {
        anchors.fill: parent
        onClicked: if (!_card.isLargeView) _card.switchToLargeView()
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: _titleBar

        visible: _card.isLargeView
        width: parent.width
        height: _card.titleBarHeight

        Text {
            anchors.centerIn: parent
            text: _card.title
            color: "#595959"
            font.pixelSize: _card.titleSize
            font.bold: true
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16 * MVLStyle.uiScaleFactor
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * MVLStyle.uiScaleFactor

            MVLButton {
                objectName: "minimizeButton"
                visible: _card.minimizeEnabled
                width: 48 * MVLStyle.uiScaleFactor
                height: width
                radius: width / 2
                color: pressed ? "#e6e6e6" : "transparent"
                tipText: qsTr("Minimize window")
                onClicked: _card.switchToSmallView()

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width / 2
                    height: 3 * MVLStyle.uiScaleFactor
                    color: "#595959"
                }
            }
            MVLButton {
                objectName: "closeButton"
                width: 48 * MVLStyle.uiScaleFactor
                height: width
                radius: width / 2
                color: pressed ? "#e6e6e6" : "transparent"
                tipText: qsTr("Close")
                onClicked: _card.close()

                Repeater {
                    model: [45, -45]
                    Rectangle {
                        required property int modelData
                        anchors.centerIn: parent
                        width: parent.width / 2
                        height: 3 * MVLStyle.uiScaleFactor
                        rotation: modelData
                        color: "#595959"
                    }
                }
            }
        }
    }

    Loader {
        id: _content

        active: _card.visible
        sourceComponent: _card.content
        x: 0
        y: _card.isLargeView ? _card.titleBarHeight : 0
        width: parent.width
        height: parent.height - y
    }
}
