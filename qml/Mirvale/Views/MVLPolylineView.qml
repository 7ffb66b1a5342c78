import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// The view of a polyline item (pen strokes among them): a copy of the model's stroke that
// follows the model's changes. Edits made on the view (the pen drawing into it) reach the model
// only when the canvas writes the view back (onApplyToModel).
//
// The points are item-local and lie half the line width inside the box, as the model keeps
// them; the pen's "From" edits fit the box the same way, so the stroke never leaves the view.
//
// A translucent colour is painted opaque into a layer that carries the colour's alpha, so that
// the segments of one stroke that cross do not darken each other. The item's own opacity is the
// model's and stays untouched.
MVLPathShape {
    id: _self

    property MVLPolylineModel model
    // The selection handles' size: a thinner or lower stroke is framed as if it had that size,
    // half of the difference on each side, so that its handles do not overlap.
    readonly property real frameMinSize: MVLStyle.selectionCornerSize
    // How far the item's frame reaches beyond the view on each side.
    readonly property point frameMargins: Qt.point(width < frameMinSize ? (frameMinSize - width) / 2 : 0,
                                                   height < frameMinSize ? (frameMinSize - height) / 2 : 0)
    readonly property bool translucent: lineColor.a < 1
    readonly property bool coordinatorAcquiring: Mirvale.canvas ? Mirvale.canvas.coordinator.isAcquiring : false

    // Long freehand strokes are painted as smooth curves through their samples.
    autoSmoothDrawing: true
    // A stroke takes no pointer input of its own: the canvas finds strokes under the pointer
    // through their models. Left enabled, every press and move would make Qt's delivery test
    // the pointer against the exact outline of every stroke on the page.
    enabled: false
    highlightedColor: MVLStyle.selectionShadowColor
    highlighted: state === "active" && !coordinatorAcquiring
    opaqueStroke: layer.enabled
    layer.enabled: translucent && !Mirvale.isOnSnapshotView
    layer.smooth: true
    layer.effect: ShaderEffect {
        // The layer's own opacity is the item's (the model's); the colour's alpha comes on top.
        property real alpha: _self.lineColor.a
        vertexShader: "qrc:/shaders/StrokeLayer.vert.qsb"
        fragmentShader: "qrc:/shaders/StrokeLayer.frag.qsb"
    }

    states: State { name: "active" }

    function onApplyFromModel(model) {
        // The width first: the points are placed for it.
        lineWidth = model.lineWidth
        lineColor = model.lineColor
        lineCap = model.lineCap
        lineJoin = model.lineJoin
        dashPattern = model.dashPattern
        startTip = model.startTip
        endTip = model.endTip
        points = model.points
    }

    function onApplyToModel(model) {
        // The width before the points: a width change moves the model's points.
        model.lineWidth = lineWidth
        model.lineColor = lineColor
        model.lineCap = lineCap
        model.lineJoin = lineJoin
        model.dashPattern = dashPattern
        model.startTip = startTip
        model.endTip = endTip
        model.points = points
    }

    // The direction (degrees, for an up-pointing tip) from point `from` to point `to`.
    function tipAngle(from, to) {
        return Math.atan2(to.x - from.x, from.y - to.y) * 180 / Math.PI
    }

    // The tips are made only for a stroke that has one: most strokes have none, and a page
    // shows hundreds of strokes at once. Everything that follows the tips' end points lives
    // with them, so a stroke without tips costs no more than its shape.
    Loader {
        active: _self.startTip !== MVLPolylineModel.LineTipNone || _self.endTip !== MVLPolylineModel.LineTipNone
        sourceComponent: Item {
            id: _tips

            // The tips sit on the end points and point away from the stroke: [end, the point
            // before it].
            property var startEnds: []
            property var endEnds: []
            function refresh() {
                const n = _self.points ? _self.points.count : 0
                startEnds = n > 1 ? [_self.points.at(0), _self.points.at(1)] : []
                endEnds = n > 1 ? [_self.points.at(n - 1), _self.points.at(n - 2)] : []
            }
            Component.onCompleted: refresh()

            Connections {
                target: _self
                function onPointsChanged() { _tips.refresh() }
                function onStartTipChanged() { _tips.refresh() }
                function onEndTipChanged() { _tips.refresh() }
            }
            Connections {
                target: _self.points
                function onChanged() { _tips.refresh() }
            }

            Repeater {
                model: [{ tip: _self.startTip, ends: _tips.startEnds }, { tip: _self.endTip, ends: _tips.endEnds }]
                delegate: MVLLineTip {
                    required property var modelData
                    readonly property var ends: modelData.ends
                    tipStyle: ends.length ? modelData.tip : MVLPolylineModel.LineTipNone
                    tipSize: _self.lineWidth
                    tipColor: _self.opaqueStroke ? Qt.rgba(_self.lineColor.r, _self.lineColor.g, _self.lineColor.b, 1)
                                                 : _self.lineColor
                    x: ends.length ? ends[0].x - width / 2 : 0
                    y: ends.length ? ends[0].y - height / 2 : 0
                    rotation: ends.length ? _self.tipAngle(ends[1], ends[0]) : 0
                }
            }
        }
    }

    Connections {
        target: _self.model
        function onPointsChanged() { _self.points = _self.model.points }
        function onStartTipChanged() { _self.startTip = _self.model.startTip }
        function onEndTipChanged() { _self.endTip = _self.model.endTip }
        function onLineColorChanged() { _self.lineColor = _self.model.lineColor }
        function onLineWidthChanged() { _self.lineWidth = _self.model.lineWidth }
        function onLineCapChanged() { _self.lineCap = _self.model.lineCap }
        function onLineJoinChanged() { _self.lineJoin = _self.model.lineJoin }
        function onDashPatternChanged() { _self.dashPattern = _self.model.dashPattern }
    }
}
