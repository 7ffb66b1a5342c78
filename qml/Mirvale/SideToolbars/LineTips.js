.pragma library

// Line tips and the arrow types of the line style chooser. Only arrow tips count as arrows:
// circle and bar tips read as no arrow.
var LineTipNone = 0
var LineTipArrow = 1
var LineTipCircle = 2
var LineTipBar = 3

var noArrow = 0
var endArrow = 1
var startArrow = 2
var bothArrow = 3

function arrowType(startTip, endTip) {
    var startIsArrow = startTip === LineTipArrow
    var endIsArrow = endTip === LineTipArrow
    if (startIsArrow)
        return endIsArrow ? bothArrow : startArrow
    return endIsArrow ? endArrow : noArrow
}

// The [startTip, endTip] pair an arrow type sends; null for an unknown type.
function tipsOf(type) {
    switch (type) {
    case noArrow: return [LineTipNone, LineTipNone]
    case endArrow: return [LineTipNone, LineTipArrow]
    case startArrow: return [LineTipArrow, LineTipNone]
    case bothArrow: return [LineTipArrow, LineTipArrow]
    }
    return null
}

// Whether a dash pattern shows as "Dashed" (two or more entries) rather than "Solid".
function isDashed(pattern) {
    return !!pattern && pattern.length >= 2
}
