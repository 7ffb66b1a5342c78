import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// Drawn as the compatibility drop shadow, the look the views were designed with. The inner
// shadow's own "fast" switch is accepted and has no effect.
Effects.DropShadow {
    property bool fast: false
}
