import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// A blur drawn with the cheaper compatibility fast blur. The Gaussian blur's sampling settings
// are accepted so that views written for it load, and have no effect.
Effects.FastBlur {
    property int samples: 9
    property real deviation: (radius + 1) / 3.3333
}
