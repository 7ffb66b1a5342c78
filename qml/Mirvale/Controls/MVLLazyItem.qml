import QtQml
import QtQuick

// An item that is not needed for the window's first frame: it is made in the engine's idle
// time after prepare(), or at once by get() when something needs it before then. An engine
// without idle-time control (a window made by hand) never gets to it: finishDelay after
// prepare() it is finished at once. The item's parent is parentItem, so it stacks and finds its
// way up as if it had been declared there.
QtObject {
    id: _lazy

    property Component component: null
    property Item parentItem: null
    property int finishDelay: 1000
    // The made item; null until it is complete.
    readonly property Item item: _item

    property Item _item: null
    property var _incubator: null
    property Timer _finisher: Timer {
        interval: _lazy.finishDelay
        onTriggered: _lazy.get()
    }

    // Starts making the item without blocking; it appears in `item` once complete.
    function prepare() {
        _start(Qt.Asynchronous)
        if (!_item)
            _finisher.start()
    }

    // The item, made now (or finished now) when it does not exist yet.
    function get() {
        if (_item)
            return _item
        _start(Qt.Synchronous)
        const incubator = _incubator
        if (incubator) {
            incubator.forceCompletion()
            if (_incubator === incubator)
                _take(incubator)
        }
        return _item
    }

    function _start(mode) {
        if (_item || _incubator || !component || !parentItem)
            return
        const incubator = component.incubateObject(parentItem, {}, mode)
        if (!incubator) {
            console.warn("[FAIL] MVLLazyItem:", component.errorString())
            return
        }
        if (incubator.status !== Component.Loading) {
            _take(incubator)
            return
        }
        _incubator = incubator
        incubator.onStatusChanged = function(status) {
            if (status !== Component.Loading)
                _lazy._take(incubator)
        }
    }

    // An item still being made when its maker goes reports to no one.
    Component.onDestruction: {
        if (_incubator)
            _incubator.onStatusChanged = function() {}
    }

    function _take(incubator) {
        if (_incubator === incubator)
            _incubator = null
        if (incubator.status === Component.Ready)
            _item = incubator.object
        else
            console.warn("[FAIL] MVLLazyItem:", component.errorString())
    }
}
