import QtQuick
import Mirvale

// The base of the pops: open() shows the item and moves it from (startX, startY) to
// (endX, endY) while it grows from nothing; close() moves it back while it shrinks to 0.3 and
// fades, then hides it.
Item {
    id: _item

    property real startX: 0
    property real endX: 0
    property real startY: -height / 2
    property real endY: 0
    readonly property bool isOpen: state === "open"

    signal opened()
    signal closed()

    visible: false
    transformOrigin: Item.Center

    states: [
        State {
            name: "open"
            PropertyChanges {
                target: _item
                x: _item.endX
                y: _item.endY
                scale: 1
                opacity: 1
            }
        },
        State {
            name: "close"
            PropertyChanges {
                target: _item
                x: _item.startX
                y: _item.startY
                scale: 0.3
                opacity: 0
            }
        }
    ]

    transitions: [
        Transition {
            to: "open"
            SequentialAnimation {
                ParallelAnimation {
                    NumberAnimation { property: "x"; from: _item.startX; to: _item.endX; duration: MVLStyle.popOpenDuration; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: _item.startY; to: _item.endY; duration: MVLStyle.popOpenDuration; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "scale"; from: 0; to: 1; duration: MVLStyle.popOpenDuration; easing.type: Easing.OutCubic }
                }
                ScriptAction { script: _item.opened() }
            }
        },
        Transition {
            from: "open"
            to: "close"
            SequentialAnimation {
                ParallelAnimation {
                    NumberAnimation { properties: "x,y"; duration: MVLStyle.popCloseDuration }
                    NumberAnimation { property: "scale"; from: 1; to: 0.3; duration: MVLStyle.popCloseDuration }
                    NumberAnimation { property: "opacity"; to: 0; duration: MVLStyle.popCloseDuration }
                }
                PropertyAction { target: _item; property: "visible"; value: false }
                ScriptAction { script: _item.closed() }
            }
        }
    ]

    function open() {
        if (state === "open" && visible)
            return
        visible = true
        state = "open"
    }

    function close() {
        if (state !== "open")
            return
        state = "close"
    }
}
