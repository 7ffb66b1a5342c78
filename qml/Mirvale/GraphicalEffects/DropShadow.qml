import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// The compatibility drop shadow, with room around the source so the shadow is never cut off.
Effects.DropShadow {
    transparentBorder: true
}
