import QtQuick
import Mirvale
import "MVLNumberRing.js" as Ring

// A wheel-style number picker: the numbers from `minima` to `maxima` form a closed ring, five in
// sight, the chosen one in the middle. The upper arrow chooses the next number, the lower arrow the
// previous one; dragging or flicking the ring chooses too. With `keepScrolling` the ring turns on
// its own, one pass through all numbers every `scrollDuration` milliseconds.
Item {
    id: _selector

    enum ArrowType {
        NoArrow,
        SmallArrow,
        LargeArrow
    }

    readonly property int value: Ring.wrapped(_ring.currentIndex + minima, minima, maxima)
    property int minima: 0
    property int maxima: 9
    property int defaultValue: minima
    property int displayDigits: 2
    property real fontSize: 48 * unit
    property int arrowType: MVLNumberSelector.ArrowType.SmallArrow
    property bool numberFaded: true
    property bool interactive: true
    property bool keepScrolling: false
    property int scrollDuration: 1000
    property alias movementDirection: _ring.movementDirection

    readonly property real unit: MVLStyle.uiScaleFactor
    readonly property real arrowSize: arrowType === MVLNumberSelector.ArrowType.LargeArrow ? 48 * unit
                                      : arrowType === MVLNumberSelector.ArrowType.SmallArrow ? 32 * unit : 0
    readonly property int count: Math.max(1, maxima - minima + 1)

    implicitWidth: Math.max(fontSize * (displayDigits + 1), arrowSize)
    implicitHeight: fontSize * 5 * 1.2 + 2 * arrowSize

    function reset() {
        jumpTo(defaultValue)
    }

    function jumpTo(number) {
        _scroll.stop()
        _ring.currentIndex = Ring.wrapped(number, minima, maxima) - minima
    }

    function next() {
        _ring.incrementCurrentIndex()
    }

    function previous() {
        _ring.decrementCurrentIndex()
    }

    onKeepScrollingChanged: {
        if (keepScrolling) {
            _scroll.from = _ring.offset
            _scroll.to = _ring.offset - count
            _scroll.restart()
        } else {
            _scroll.stop()
            // Settle on the number in the middle.
            _ring.currentIndex = Ring.wrapped(Math.round(count - _ring.offset), 0, count - 1)
        }
    }
    Component.onCompleted: reset()

    Item {
        id: _upper
        objectName: "numberUp"
        visible: _selector.arrowSize > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: _selector.arrowSize
        height: _selector.arrowSize
        MVLIconImage {
            anchors.fill: parent
            pictureName: "widget/arrow_up"
            look: _upArea.pressed ? "select" : "normal"
        }
        MouseArea {
            id: _upArea
            anchors.fill: parent
            enabled: _selector.interactive
            onClicked: _selector.next()
        }
    }

    PathView {
        id: _ring

        objectName: "numberRing"
        anchors.top: _upper.visible ? _upper.bottom : parent.top
        anchors.bottom: _lower.visible ? _lower.top : parent.bottom
        width: parent.width
        clip: true
        interactive: _selector.interactive && !_selector.keepScrolling
        model: _selector.count
        pathItemCount: 5
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        snapMode: PathView.SnapOneItem
        highlightMoveDuration: 150
        path: Path {
            startX: _ring.width / 2
            startY: -_ring.height / 10
            PathLine { x: _ring.width / 2; y: _ring.height * 1.1 }
        }

        delegate: Text {
            readonly property bool chosen: PathView.isCurrentItem
            objectName: "number_" + (index + _selector.minima)
            width: _ring.width
            horizontalAlignment: Text.AlignHCenter
            text: Ring.padded(index + _selector.minima, _selector.displayDigits)
            font.pixelSize: _selector.fontSize * (_selector.numberFaded && !chosen ? 0.8 : 1)
            font.bold: chosen
            opacity: _selector.numberFaded && !chosen ? 0.4 : 1
            color: "#333333"
        }

        NumberAnimation {
            id: _scroll
            target: _ring
            property: "offset"
            duration: _selector.scrollDuration
            loops: Animation.Infinite
        }
    }

    Item {
        id: _lower
        objectName: "numberDown"
        visible: _selector.arrowSize > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: _selector.arrowSize
        height: _selector.arrowSize
        MVLIconImage {
            anchors.fill: parent
            pictureName: "widget/arrow_down"
            look: _downArea.pressed ? "select" : "normal"
        }
        MouseArea {
            id: _downArea
            anchors.fill: parent
            enabled: _selector.interactive
            onClicked: _selector.previous()
        }
    }
}
