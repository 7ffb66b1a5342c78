import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.Views

// What the polyline views of one engine share (see MvPolylineViewShared): the values they follow
// and the components of the extras a stroke makes only when it needs them. A page shows
// thousands of strokes, so none of them holds these bindings itself.
MVLPolylineViewSharedBase {
    frameMinSize: MVLStyle.selectionCornerSize
    highlightedColor: MVLStyle.selectionShadowColor
    isOnSnapshotView: Mirvale.isOnSnapshotView
    coordinatorAcquiring: Mirvale.canvas ? Mirvale.canvas.coordinator.isAcquiring : false

    // A translucent stroke is painted opaque into its layer; this effect applies the colour's
    // alpha to the layer. The layer's own opacity is the item's (the model's); the alpha comes
    // on top. The layer hands the effect its source, whose item is the stroke.
    layerEffect: Component {
        ShaderEffect {
            property var source
            property real alpha: source && source.sourceItem ? source.sourceItem.lineColor.a : 1
            vertexShader: "qrc:/shaders/StrokeLayer.vert.qsb"
            fragmentShader: "qrc:/shaders/StrokeLayer.frag.qsb"
        }
    }

    // The tips of a stroke that has one. Everything that follows the tips' end points lives
    // with them, so a stroke without tips costs no more than its shape.
    tips: Component {
        Item {
            id: _tips

            property MVLPolylineView view
            // The tips sit on the end points and point away from the stroke: [end, the point
            // before it].
            property var startEnds: []
            property var endEnds: []
            function refresh() {
                const n = view && view.points ? view.points.count : 0
                startEnds = n > 1 ? [view.points.at(0), view.points.at(1)] : []
                endEnds = n > 1 ? [view.points.at(n - 1), view.points.at(n - 2)] : []
            }
            // The direction (degrees, for an up-pointing tip) from point `from` to point `to`.
            function tipAngle(from, to) {
                return Math.atan2(to.x - from.x, from.y - to.y) * 180 / Math.PI
            }
            onViewChanged: refresh()
            Component.onCompleted: refresh()

            Connections {
                target: _tips.view
                function onPointsChanged() { _tips.refresh() }
                function onStartTipChanged() { _tips.refresh() }
                function onEndTipChanged() { _tips.refresh() }
            }
            Connections {
                target: _tips.view ? _tips.view.points : null
                function onChanged() { _tips.refresh() }
            }

            Repeater {
                model: _tips.view ? [{ tip: _tips.view.startTip, ends: _tips.startEnds },
                                     { tip: _tips.view.endTip, ends: _tips.endEnds }] : []
                delegate: MVLLineTip {
                    required property var modelData
                    readonly property var ends: modelData.ends
                    tipStyle: ends.length ? modelData.tip : MVLPolylineModel.LineTipNone
                    tipSize: _tips.view.lineWidth
                    tipColor: _tips.view.opaqueStroke
                              ? Qt.rgba(_tips.view.lineColor.r, _tips.view.lineColor.g, _tips.view.lineColor.b, 1)
                              : _tips.view.lineColor
                    x: ends.length ? ends[0].x - width / 2 : 0
                    y: ends.length ? ends[0].y - height / 2 : 0
                    rotation: ends.length ? _tips.tipAngle(ends[1], ends[0]) : 0
                }
            }
        }
    }

    // The badges of a stroke that has a link or is an infinite clone. They stay out of the
    // stroke's translucent layer: they lie just above the view in its parent and turn with it.
    badges: Component {
        Item {
            id: _badges

            property MVLPolylineView view
            parent: view ? view.parent : null
            x: view ? view.x : 0
            y: view ? view.y : 0
            z: view ? view.z + 0.1 : 0
            width: view ? view.width : 0
            height: view ? view.height : 0
            rotation: view ? view.rotation : 0
            visible: view ? view.visible : false
            // Only the link badge takes taps; without it the pointer's delivery passes this
            // item by, as it passes the stroke.
            enabled: _link.visible
            MVLLinkUrl { id: _link; modelView: _badges.view }
            MVLInfiniteClone { modelView: _badges.view }
        }
    }
}
