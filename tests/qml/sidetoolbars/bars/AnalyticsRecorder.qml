import QtQml

// Stands in for the analytics singleton: every event a bar sends, as
// [kind, category or action, ...values], in order.
QtObject {
    property var events: []

    function fire(category, action, value) {
        events = events.concat([value === undefined ? ["fire", category, action]
                                                    : ["fire", category, action, value]])
    }

    function color(category, action, isStandard, color) {
        events = events.concat([["color", category, action, isStandard, String(color)]])
    }

    function select(models, action, name) {
        events = events.concat([["select", action, name]])
    }

    function clear() {
        events = []
    }
}
