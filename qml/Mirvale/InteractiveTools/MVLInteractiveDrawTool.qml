import QtQuick
import Mirvale
import Mirvale.Controls

// The number draw card ("Draw"): draws `pickNum` different whole numbers from a range, one after
// another, each after a spin of two slot reels (tens and units). A number drawn leaves the pot,
// so none comes twice. The card starts the next spin 1000 ms after showing a number, until all
// are drawn. Closing it in the middle of a draw drops what was drawn.
MVLToolDialog {
    id: _draw

    // The settings can be changed; false while drawing.
    property bool isSetting: true
    // How many numbers to draw, 1 to 8.
    property int pickNum: 3
    // The reels spin.
    property bool isScrolling: false
    // The range of the last draw, offered again while the application runs.
    property int defaultFloorNumber: 1
    property int defaultCeilNumber: 30
    // The range chosen on the card.
    property int floorNumber: defaultFloorNumber
    property int ceilNumber: defaultCeilNumber
    // The numbers drawn so far, as {index, number}; index is the order of the draw from 1.
    property var results: []
    // The numbers still to be drawn from.
    property var pot: []
    // The random source, a number in [0, 1); tests hand in one of their own.
    property var random: () => Math.random()

    readonly property int lowestNumber: 1
    readonly property int highestNumber: 99
    readonly property int maxPickNum: 8
    readonly property int spinDuration: 1500
    readonly property int pauseDuration: 1000
    readonly property bool canStart: isSetting && ceilNumber - floorNumber + 1 >= pickNum
    // What the reels show: the tens and units of the last number drawn.
    readonly property int shownNumber: results.length > 0 ? results[results.length - 1].number : 0
    readonly property int tensDigit: Math.floor(shownNumber / 10) % 10
    readonly property int unitsDigit: shownNumber % 10

    title: qsTr("Draw")
    largeSize: Qt.size(648 * unit, 674 * unit)
    smallSize: Qt.size(230 * unit, (pickNum > 4 ? 124 : 68) * unit)
    maxSmallSize: Qt.size(230 * unit, 124 * unit)
    // The pill is offered only once a draw has started.
    minimizeEnabled: false

    onClosed: reset()

    // Starts a draw over the chosen range; false when the settings do not allow one.
    function start() {
        if (!canStart)
            return false
        isSetting = false
        minimizeEnabled = true
        defaultFloorNumber = floorNumber
        defaultCeilNumber = ceilNumber
        const numbers = []
        for (let n = floorNumber; n <= ceilNumber; ++n)
            numbers.push(n)
        pot = numbers
        results = []
        _spin()
        MVLDataCollection.fire(MVLDataCollection.B_TOOLBOX, MVLDataCollection.DRAW, "start")
        return true
    }

    // Takes one number at a random place of the pot and shows it on the reels.
    function drawOne() {
        _spinTimer.stop()
        if (pot.length === 0 || isSetting)
            return
        // A source that answers 1 (or more) must not reach past the end of the pot.
        const place = Math.min(pot.length - 1, Math.max(0, Math.floor(random() * pot.length)))
        const number = pot[place]
        const rest = pot.slice()
        rest.splice(place, 1)
        pot = rest
        results = results.concat([{ index: results.length + 1, number: number }])
        isScrolling = false
        _pauseTimer.restart()
    }

    // After the pause: the next spin, or the end of the draw.
    function next() {
        _pauseTimer.stop()
        if (isSetting)
            return
        if (results.length < pickNum && pot.length > 0)
            _spin()
        else
            isSetting = true
    }

    // Back to the settings with nothing drawn: the card's state when it is closed.
    function reset() {
        _spinTimer.stop()
        _pauseTimer.stop()
        isSetting = true
        isScrolling = false
        minimizeEnabled = false
        results = []
        pot = []
    }

    function _spin() {
        isScrolling = true
        _spinTimer.restart()
    }

    Timer {
        id: _spinTimer

        interval: _draw.spinDuration
        onTriggered: _draw.drawOne()
    }

    Timer {
        id: _pauseTimer

        interval: _draw.pauseDuration
        onTriggered: _draw.next()
    }

    content: Item {
        // ---- large view ----
        Item {
            anchors.fill: parent
            visible: _draw.isLargeView

            // The reels and, under them, the numbers drawn.
            Column {
                x: 32 * _draw.unit
                y: 16 * _draw.unit
                width: 280 * _draw.unit
                spacing: 24 * _draw.unit

                Rectangle {
                    objectName: "slotFrame"
                    width: parent.width
                    height: 176 * _draw.unit
                    radius: 24 * _draw.unit
                    border.color: "#a6a6a6"
                    border.width: 6 * _draw.unit
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#f2f2f2" }
                        GradientStop { position: 0.5; color: "#bfbfbf" }
                        GradientStop { position: 1; color: "#e6e6e6" }
                    }

                    Row {
                        anchors.centerIn: parent
                        spacing: 16 * _draw.unit

                        Reel {
                            objectName: "tensReel"
                            digit: _draw.tensDigit
                            turnDuration: 1000
                            spinning: _draw.isScrolling && _draw.isLargeView
                            unit: _draw.unit
                        }
                        Reel {
                            objectName: "unitsReel"
                            digit: _draw.unitsDigit
                            turnDuration: 1500
                            spinning: _draw.isScrolling && _draw.isLargeView
                            unit: _draw.unit
                        }
                    }
                }

                Grid {
                    objectName: "resultList"
                    columns: 2
                    columnSpacing: 16 * _draw.unit
                    rowSpacing: 8 * _draw.unit

                    Repeater {
                        model: _draw.results
                        delegate: Row {
                            required property var modelData
                            objectName: "result_" + modelData.index
                            spacing: 8 * _draw.unit

                            Text {
                                width: 40 * _draw.unit
                                text: qsTr("#%1").arg(modelData.index)
                                color: "#8c8c8c"
                                font.pixelSize: 22 * _draw.unit
                            }
                            Text {
                                objectName: "resultNumber"
                                text: qsTr("No.%1").arg(modelData.number)
                                color: "#333333"
                                font.pixelSize: 22 * _draw.unit
                                font.bold: true
                            }
                        }
                    }
                }
            }

            // The settings, usable only between draws.
            Column {
                objectName: "drawSettings"
                x: parent.width - width - 32 * _draw.unit
                y: 16 * _draw.unit
                width: 272 * _draw.unit
                spacing: 12 * _draw.unit
                enabled: _draw.isSetting
                opacity: enabled ? 1 : 0.5

                Text {
                    text: qsTr("Pick number")
                    color: "#595959"
                    font.pixelSize: 22 * _draw.unit
                }
                Grid {
                    columns: 4
                    spacing: 8 * _draw.unit

                    Repeater {
                        model: _draw.maxPickNum
                        delegate: MVLButton {
                            required property int index
                            readonly property int count: index + 1
                            readonly property bool chosen: _draw.pickNum === count

                            objectName: "pick_" + count
                            width: 56 * _draw.unit
                            height: width
                            radius: width / 2
                            color: chosen ? MVLStyle.mainVisualColor : "#f2f2f2"
                            onClicked: _draw.pickNum = count

                            Text {
                                anchors.centerIn: parent
                                text: parent.count
                                color: parent.chosen ? "#ffffff" : "#333333"
                                font.pixelSize: 24 * _draw.unit
                            }
                        }
                    }
                }
                Text {
                    text: qsTr("Range")
                    color: "#595959"
                    font.pixelSize: 22 * _draw.unit
                }
                Row {
                    spacing: 8 * _draw.unit

                    MVLNumberSelector {
                        objectName: "floorSelector"
                        width: 112 * _draw.unit
                        height: 300 * _draw.unit
                        minima: _draw.lowestNumber
                        maxima: _draw.highestNumber
                        defaultValue: _draw.defaultFloorNumber
                        fontSize: 36 * _draw.unit
                        arrowType: MVLNumberSelector.ArrowType.LargeArrow
                        interactive: _draw.isSetting
                        onValueChanged: _draw.floorNumber = value
                        // The card's range starts from the last one used.
                        Component.onCompleted: {
                            jumpTo(_draw.defaultFloorNumber)
                            _draw.floorNumber = value
                        }
                    }
                    // The dash between the range's two ends.
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18 * _draw.unit
                        height: 3 * _draw.unit
                        color: "#333333"
                    }
                    MVLNumberSelector {
                        objectName: "ceilSelector"
                        width: 112 * _draw.unit
                        height: 300 * _draw.unit
                        minima: _draw.lowestNumber
                        maxima: _draw.highestNumber
                        defaultValue: _draw.defaultCeilNumber
                        fontSize: 36 * _draw.unit
                        arrowType: MVLNumberSelector.ArrowType.LargeArrow
                        interactive: _draw.isSetting
                        onValueChanged: _draw.ceilNumber = value
                        Component.onCompleted: {
                            jumpTo(_draw.defaultCeilNumber)
                            _draw.ceilNumber = value
                        }
                    }
                }
            }

            MVLCardButton {
                objectName: "startButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 32 * _draw.unit
                enabled: _draw.canStart
                text: qsTr("Start")
                onClicked: _draw.start()
            }
        }

        // ---- pill: one badge per number to draw, filled once drawn ----
        Row {
            objectName: "drawPill"
            visible: !_draw.isLargeView
            anchors.centerIn: parent
            spacing: 8 * _draw.unit

            MVLIconImage {
                objectName: "pillDrawIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: _draw.pickNum <= 3
                width: 40 * _draw.unit
                height: width
                pictureName: "tool/draw"
            }
            Grid {
                anchors.verticalCenter: parent.verticalCenter
                columns: 4
                spacing: 8 * _draw.unit

                Repeater {
                    model: _draw.pickNum
                    delegate: Rectangle {
                        required property int index
                        readonly property bool drawn: index < _draw.results.length

                        objectName: "badge_" + index
                        width: 44 * _draw.unit
                        height: width
                        radius: width / 2
                        color: drawn ? MVLStyle.mainVisualColor : "transparent"
                        border.color: MVLStyle.mainVisualColor
                        border.width: 2 * _draw.unit

                        Text {
                            objectName: "badgeText"
                            anchors.centerIn: parent
                            text: parent.drawn ? String(_draw.results[parent.index].number).padStart(2, "0") : ""
                            color: "#ffffff"
                            font.pixelSize: 20 * _draw.unit
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    // One slot reel: the digits 0 to 9 on a ring, one in sight. It runs forward, one turn per
    // `turnDuration` ms, while `spinning` (the card spins it only in its large view, so the spin
    // shows again on returning from the pill), and stops on `digit`. Inline components do not
    // see this file's ids: the card hands in what the reel needs.
    component Reel: Item {
        id: _reel

        property int digit: 0
        property int turnDuration: 1000
        property bool spinning: false
        property real unit: 1
        readonly property int shownDigit: _ring.value

        width: 96 * unit
        height: 120 * unit
        clip: true

        function _settle() {
            if (!spinning)
                _ring.jumpTo(digit)
        }

        onDigitChanged: _settle()
        // After the ring itself has stopped: it settles on the number in sight first.
        onSpinningChanged: Qt.callLater(() => _reel._settle())
        Component.onCompleted: _settle()

        Rectangle {
            anchors.fill: parent
            radius: 12 * _reel.unit
            color: "#ffffff"
            border.color: "#8c8c8c"
            border.width: 2 * _reel.unit
        }

        MVLNumberSelector {
            id: _ring

            anchors.centerIn: parent
            width: parent.width
            height: parent.height * 5
            minima: 0
            maxima: 9
            displayDigits: 1
            fontSize: 88 * _reel.unit
            arrowType: MVLNumberSelector.ArrowType.NoArrow
            numberFaded: false
            interactive: false
            keepScrolling: _reel.spinning
            scrollDuration: _reel.turnDuration
        }
    }
}
