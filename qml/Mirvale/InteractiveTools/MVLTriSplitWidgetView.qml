import QtQuick
import Mirvale
import Mirvale.Controls

// The "Team Post" card: chooses two or three teams and starts the split whiteboard. While the
// split view is open and minimised, this card's pill stands for it.
MVLToolDialog {
    id: _chooser

    // The editor whose split whiteboard this starts.
    property Item editor: Mirvale.editor
    readonly property var splitLoader: editor ? editor.splittedWhiteboard : null
    readonly property int splittedNumber: splitLoader ? splitLoader.splittedNumber : 2

    title: qsTr("Team Post")
    minimizeEnabled: false
    largeSize: Qt.size(648 * unit, 577 * unit)
    smallSize: Qt.size(166 * unit, 94 * unit)
    maxSmallSize: smallSize

    readonly property bool isSplitActive: !!splitLoader && splitLoader.active
    readonly property bool isPortrait: screenHeight > screenWidth

    // While the split view is open this card is its pill: going small shows the pill, coming
    // back large hides it and shows the split view again.
    onIsLargeViewChanged: {
        if (!isSplitActive)
            return
        if (isLargeView) {
            visible = false
            if (splitLoader.item)
                splitLoader.item.visible = true
        } else {
            if (parent && typeof parent.autoSetSmallLayoutRect === "function")
                parent.autoSetSmallLayoutRect(_chooser)
            visible = true
        }
    }
    onIsPortraitChanged: {
        if (isPortrait && visible && isLargeView && !isSplitActive)
            close()
    }

    // Opening while the split view is open brings the split view back instead of the chooser.
    function open() {
        if (!isSplitActive) {
            isEditView = false
            isLargeView = true
            if (isDialogAtCenter)
                largeViewPos = Qt.point((screenWidth - largeSize.width) / 2,
                                        (screenHeight - largeSize.height) / 2)
            visible = true
            return
        }
        if (isLargeView) {
            visible = false
            if (splitLoader.item)
                splitLoader.item.visible = true
        } else {
            switchToLargeView()
        }
    }

    function chooseTeams(count) {
        if (splitLoader)
            splitLoader.splittedNumber = count
    }

    function start() {
        if (!splitLoader)
            return
        splitLoader.active = true
        if (splitLoader.item)
            splitLoader.item.visible = true
        visible = false
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.TEAMPOST, "start",
                               splittedNumber)
    }

    content: Item {
        Column {
            visible: _chooser.isLargeView
            anchors.centerIn: parent
            spacing: 40 * _chooser.unit

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("How many teams?")
                color: "#595959"
                font.pixelSize: 32 * _chooser.unit
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 32 * _chooser.unit

                Repeater {
                    model: [2, 3]
                    delegate: MVLButton {
                        required property int modelData
                        readonly property bool chosen: _chooser.splittedNumber === modelData

                        objectName: "teams" + modelData
                        width: 200 * _chooser.unit
                        height: 160 * _chooser.unit
                        radius: 16 * _chooser.unit
                        color: chosen ? "#e6ecfb" : "#f5f5f5"
                        border.color: chosen ? MVLStyle.mainVisualColor : "transparent"
                        border.width: 3 * _chooser.unit
                        onClicked: _chooser.chooseTeams(modelData)

                        PanesPicture {
                            anchors.centerIn: parent
                            count: parent.modelData
                            width: 140 * _chooser.unit
                            height: 90 * _chooser.unit
                        }
                    }
                }
            }
            MVLCardButton {
                objectName: "teamPostStartButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Start")
                onClicked: _chooser.start()
            }
        }

        PanesPicture {
            visible: !_chooser.isLargeView
            anchors.centerIn: parent
            count: _chooser.splittedNumber
            width: 110 * _chooser.unit
            height: 62 * _chooser.unit
        }
    }

    // Two or three panes side by side (an inline component does not see this file's ids).
    component PanesPicture: Row {
        property int count: 2

        spacing: 6 * MVLStyle.uiScaleFactor
        Repeater {
            model: parent.count
            Rectangle {
                width: (parent.width - parent.spacing * (parent.count - 1)) / parent.count
                height: parent.height
                radius: 6 * MVLStyle.uiScaleFactor
                color: "#d9d9d9"
                border.color: "#a6a6a6"
            }
        }
    }
}
