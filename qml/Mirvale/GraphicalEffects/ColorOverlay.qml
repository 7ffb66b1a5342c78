import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// The Qt 5 compatibility effect of the same name; views name it through this module only.
Effects.ColorOverlay {}
