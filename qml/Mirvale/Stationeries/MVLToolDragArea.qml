import QtQuick

// A press area that moves `target` with the finger, in the target's parent's coordinates, so it
// works whatever the target's rotation. A press that `accepts` refuses is left to what lies
// below (the canvas). Nothing moves while `blocked`.
MouseArea {
    id: _area

    property Item target: null
    property bool blocked: false
    property var accepts: null

    property point _last

    signal touched()

    function _scenePoint(mouse) {
        return mapToItem(target ? target.parent : null, mouse.x, mouse.y)
    }

    onPressed: mouse => {
        if (accepts && !accepts(mouse.x, mouse.y)) {
            mouse.accepted = false
            return
        }
        _last = _scenePoint(mouse)
        touched()
    }
    onPositionChanged: mouse => {
        if (blocked || !target)
            return
        const now = _scenePoint(mouse)
        target.x += now.x - _last.x
        target.y += now.y - _last.y
        _last = now
    }
}
