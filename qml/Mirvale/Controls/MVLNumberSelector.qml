import QtQuick
import Mirvale

// A number picker shaped as a ring: the numbers minima..maxima follow each other round (after
// maxima comes minima), five are visible and the middle one is the value. The upper arrow selects
// the next number, the lower one the previous; dragging or flicking the ring selects too.
Item {
    id: _selector

    enum ArrowType {
        NoArrow,
        SmallArrow,
        LargeArrow
    }

    property int minima: 0
    property int maxima: 9
    property int defaultValue: minima
    readonly property int value: _ring.currentIndex + minima
    // Numbers are shown with leading zeros to this many digits.
    property int displayDigits: 2
    property real fontSize: 48 * MVLStyle.uiScaleFactor
    property int arrowType: MVLNumberSelector.ArrowType.SmallArrow
    // Numbers other than the selected one are smaller and faint.
    property bool numberFaded: true
    property alias interactive: _ring.interactive
    // An endless even scroll through all numbers, one pass per scrollDuration.
    property bool keepScrolling: false
    property int scrollDuration: 1000
    property alias movementDirection: _ring.movementDirection
    property color textColor: "#595959"

    readonly property int _count: Math.max(1, maxima - minima + 1)
    readonly property real _arrowHeight: arrowType === MVLNumberSelector.ArrowType.NoArrow ? 0
                                         : (arrowType === MVLNumberSelector.ArrowType.LargeArrow
                                            ? 40 : 24) * MVLStyle.uiScaleFactor

    implicitWidth: fontSize * 2
    implicitHeight: fontSize * 5

    function reset() {
        jumpTo(defaultValue)
    }

    function jumpTo(number) {
        _ring.positionViewAtIndex(Math.max(minima, Math.min(maxima, number)) - minima,
                                  PathView.Center)
        _ring.currentIndex = Math.max(minima, Math.min(maxima, number)) - minima
    }

    function numberText(number) {
        let text = "" + number
        while (text.length < displayDigits)
            text = "0" + text
        return text
    }

    Component.onCompleted: reset()

    Arrow {
        id: _up

        objectName: "nextArrow"
        anchors.top: parent.top
        width: _selector.width
        height: _selector._arrowHeight
        lineColor: _selector.textColor
        clickable: _ring.interactive
        pointsUp: true
        onClicked: _ring.incrementCurrentIndex()
    }

    PathView {
        id: _ring

        anchors.top: _up.bottom
        anchors.bottom: _down.top
        width: parent.width
        clip: true
        model: _selector._count
        pathItemCount: Math.min(5, _selector._count)
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        snapMode: PathView.SnapOneItem
        highlightMoveDuration: 150
        // The path runs upwards: the next number waits above the selected one, next to the arrow
        // that brings it in.
        path: Path {
            startX: _ring.width / 2
            startY: _ring.height + _ring.height / 10
            PathLine {
                x: _ring.width / 2
                y: -_ring.height / 10
            }
        }
        delegate: Text {
            required property int index
            readonly property bool isCurrent: PathView.isCurrentItem

            width: _ring.width
            height: _ring.height / 5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: _selector.numberText(index + _selector.minima)
            color: _selector.textColor
            font.pixelSize: _selector.fontSize * (!isCurrent && _selector.numberFaded ? 0.8 : 1)
            opacity: !isCurrent && _selector.numberFaded ? 0.4 : 1
        }

        NumberAnimation on offset {
            running: _selector.keepScrolling
            from: 0
            to: _selector._count
            duration: _selector.scrollDuration
            loops: Animation.Infinite
        }
    }

    Arrow {
        id: _down

        objectName: "previousArrow"
        anchors.bottom: parent.bottom
        width: _selector.width
        height: _selector._arrowHeight
        lineColor: _selector.textColor
        clickable: _ring.interactive
        pointsUp: false
        onClicked: _ring.decrementCurrentIndex()
    }

    // An inline component does not see this file's ids: its colour and state come in.
    component Arrow: Item {
        id: _arrow

        property bool pointsUp: true
        property color lineColor
        property bool clickable: true
        signal clicked()

        visible: height > 0

        Canvas {
            anchors.centerIn: parent
            width: parent.height * 1.6
            height: parent.height * 0.6
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = _arrow.lineColor
                ctx.lineWidth = Math.max(2, height / 5)
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                const inset = ctx.lineWidth
                ctx.beginPath()
                if (_arrow.pointsUp) {
                    ctx.moveTo(inset, height - inset)
                    ctx.lineTo(width / 2, inset)
                    ctx.lineTo(width - inset, height - inset)
                } else {
                    ctx.moveTo(inset, inset)
                    ctx.lineTo(width / 2, height - inset)
                    ctx.lineTo(width - inset, inset)
                }
                ctx.stroke()
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: _arrow.clickable
            onClicked: _arrow.clicked()
        }
    }
}
