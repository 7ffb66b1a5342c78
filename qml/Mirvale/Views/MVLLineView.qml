import QtQuick
import Mirvale.Models
import Mirvale.Views

// The view of a straight line: its end points (page coordinates, the view's parent), tips and
// stroke style copied from the model and following its changes. The view lays itself out from
// its end points; it does not recompute them when its box is moved from outside. Edits made on
// the view (the line tool dragging its end) reach the model only when the canvas writes the view
// back.
MVLLineShape {
    id: _self

    property MVLLineModel model
    property int startTip: MVLLineModel.LineTipNone
    property int endTip: MVLLineModel.LineTipNone
    // The box of a line has no height: the frame reaches half the stroke or half the larger tip
    // above and below it.
    property point frameMargins: Qt.point(0, Math.max(lineWidth / 2, tipHeight(startTip) / 2,
                                                      tipHeight(endTip) / 2))

    // The height a line tip of `style` takes at the current line width.
    function tipHeight(style) {
        switch (style) {
        case MVLLineModel.LineTipArrow:
            return Math.max(4 * lineWidth, 10)
        case MVLLineModel.LineTipCircle:
            return Math.max(1.8 * lineWidth, 6)
        case MVLLineModel.LineTipBar:
            return Math.max(1.8 * lineWidth, 6) / 2
        default:
            return 0
        }
    }

    function onApplyFromModel(model) {
        lineColor = model.lineColor
        lineWidth = model.lineWidth
        lineCap = model.lineCap
        dashPattern = model.dashPattern
        startTip = model.startTip
        endTip = model.endTip
        startPoint = model.startPoint
        endPoint = model.endPoint
    }

    // The ends of the box in page coordinates: (0, 0) and (width, height) turned about the
    // box's centre, as the model places them. The box is what the canvas moves, stretches and
    // turns; the end points the view holds are only refreshed when they are set, so after such
    // an edit they are stale and must not be written back.
    function boxEnds() {
        const a = rotation * Math.PI / 180
        const cos = Math.cos(a), sin = Math.sin(a)
        const cx = x + width / 2, cy = y + height / 2
        const turn = (dx, dy) => Qt.point(cx + dx * cos - dy * sin, cy + dx * sin + dy * cos)
        return [turn(-width / 2, -height / 2), turn(width / 2, height / 2)]
    }

    function onApplyToModel(model) {
        model.lineColor = lineColor
        model.lineWidth = lineWidth
        model.lineCap = lineCap
        model.dashPattern = dashPattern
        model.startTip = startTip
        model.endTip = endTip
        const ends = boxEnds()
        model.startPoint = ends[0]
        model.endPoint = ends[1]
    }

    // The tips at both ends of the box (the line runs from (0, 0) to (width, 0) in the view),
    // pointing outwards.
    MVLLineTip {
        tipStyle: _self.startTip
        tipSize: _self.lineWidth
        tipColor: _self.lineColor
        x: -width / 2
        y: -height / 2
        rotation: -90
    }
    MVLLineTip {
        tipStyle: _self.endTip
        tipSize: _self.lineWidth
        tipColor: _self.lineColor
        x: _self.width - width / 2
        y: _self.height - height / 2
        rotation: 90
    }

    Connections {
        target: _self.model
        function onStartPointChanged() { _self.startPoint = _self.model.startPoint }
        function onEndPointChanged() { _self.endPoint = _self.model.endPoint }
        function onStartTipChanged() { _self.startTip = _self.model.startTip }
        function onEndTipChanged() { _self.endTip = _self.model.endTip }
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onLineWidthChanged() { _self.lineWidth = _self.model.lineWidth }
        function onLineCapChanged() { _self.lineCap = _self.model.lineCap }
        function onDashPatternChanged() { _self.dashPattern = _self.model.dashPattern }
    }
}
