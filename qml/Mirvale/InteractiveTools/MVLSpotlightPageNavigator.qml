import QtQuick
import Mirvale
import Mirvale.Controls

// The spotlight's page pop-out: the previous and the next page of the board.
Rectangle {
    id: _navigator

    required property Item spotlight
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property Item editor: spotlight.editor
    readonly property bool canTurn: !!editor && editor.isUserControlled === true

    width: 80 * unit
    height: _buttons.implicitHeight + 24 * unit
    radius: 16 * unit
    color: "#ffffff"

    onVisibleChanged: if (visible) spotlight._placePopOut(_navigator)

    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: _buttons

        anchors.centerIn: parent
        spacing: 8 * _navigator.unit

        Repeater {
            model: [
                { name: "previousPageButton", picture: "button/control/previous",
                  tip: qsTr("Previous page"), step: -1, event: "previous" },
                { name: "nextPageButton", picture: "button/control/next",
                  tip: qsTr("Next page"), step: 1, event: "next" }
            ]
            delegate: MVLButton {
                required property var modelData
                readonly property int target: _navigator.editor ? _navigator.editor.pageIndex
                                                                  + modelData.step : -1

                objectName: modelData.name
                width: 56 * _navigator.unit
                height: width
                radius: width / 2
                tipText: modelData.tip
                enabled: _navigator.canTurn && target >= 0 && target < _navigator.editor.pageCount
                opacity: enabled ? 1 : 0.4
                color: pressed ? "#e6ecfb" : "transparent"
                onClicked: {
                    _navigator.editor.selectPage(target)
                    MVLDataCollection.fire(MVLDataCollection.C_PAGE, MVLDataCollection.PAGE_NUMBER,
                                           modelData.event)
                }

                MVLIconImage {
                    anchors.centerIn: parent
                    width: 32 * _navigator.unit
                    height: width
                    pictureName: modelData.picture
                    look: parent.pressed ? "select" : "normal"
                }
            }
        }
    }
}
