import QtQuick
import Mirvale
import Mirvale.Controls
import "MVLScoreRules.js" as Rules

// One team's card on the score board: its name, editable in place, and its two-digit score, which
// a tap above or below the middle, or a swipe up or down, raises or lowers by one. The leaders wear
// a crown unless it is a tie.
Item {
    id: _card

    property var board
    property int team: 0
    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property bool crowned: board.crowns[team] === true

    width: 140 * unit
    height: 220 * unit

    MVLIconImage {
        objectName: "scoreCrown_" + _card.team
        visible: _card.crowned
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 40 * _card.unit
        height: width
        pictureName: "widget/crown"
        look: "select"
    }

    Rectangle {
        id: _face

        y: 40 * _card.unit
        width: parent.width
        height: parent.height - y
        radius: 16 * _card.unit
        color: _card.crowned ? "#fff4cc" : "#f2f2f2"
        border.color: _card.crowned ? "#f5b400" : "transparent"
        border.width: 2 * _card.unit

        TextInput {
            id: _name

            objectName: "scoreName_" + _card.team
            anchors.top: parent.top
            anchors.topMargin: 12 * _card.unit
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 16 * _card.unit
            horizontalAlignment: TextInput.AlignHCenter
            clip: true
            text: _card.board.names[_card.team]
            maximumLength: Rules.maxNameLength
            font.pixelSize: 22 * _card.unit
            color: "#333333"
            onTextEdited: _card.board.setName(_card.team, text)
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll()
                else
                    _card.board.nameEditingFinished(_card.team)
            }
        }

        Item {
            id: _scoreField

            objectName: "scoreField_" + _card.team
            anchors.top: _name.bottom
            anchors.topMargin: 8 * _card.unit
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12 * _card.unit
            width: parent.width

            property var ys: []

            Text {
                objectName: "scoreText_" + _card.team
                anchors.centerIn: parent
                text: Rules.twoDigits(_card.board.scores[_card.team])
                font.pixelSize: 72 * _card.unit
                font.bold: true
                color: "#333333"
            }
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => {
                    // A press anywhere else ends the name's editing.
                    _name.focus = false
                    _scoreField.ys = [mouse.y]
                }
                onPositionChanged: mouse => { _scoreField.ys = _scoreField.ys.concat([mouse.y]) }
                onReleased: mouse => {
                    if (contains(Qt.point(mouse.x, mouse.y)))
                        _card.board.judgeGesture(_card.team, _scoreField.ys, height / 2)
                    _scoreField.ys = []
                }
            }
        }
    }
}
