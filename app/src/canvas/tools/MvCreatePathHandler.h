#pragma once

#include <QList>
#include <QMap>
#include <QPointer>  // for the finished views
#include <QPolygonF>

#include <functional>  // for the view factory

#include "MvCanvasTouchHandler.h"
#include "MvHeldDrawingTool.h"
#include "MvPathStroke.h"

class MvDrawingTool;
class MvPathShape;
class QQuickItem;

// The pen: every contact draws a freehand stroke into a staged path view made by the view
// factory (the handler of the polyline mode, and of the polygon and table modes). Points that
// moved less than MvPathStroke::MinStep are dropped, the rest are smoothed into sampled
// quadratic curves (MvPathStroke). A stationery drawing tool that is active when a contact
// begins may take over that contact's points (MvDrawingTool result codes). At finish the views
// with more than one point go to the canvas, which inserts their models in one "Insert items"
// transaction; the others are deleted with their staged models.
//
// Costs per move: O(new points + samples) for the smoothing and the view's tail. A stroke that
// reaches SimplifyBound points is simplified as a whole; when that leaves it at the bound or
// above, only the points drawn since are simplified again, once per ResimplifyStep of them, so
// the cost per move stays flat however long the stroke grows.
//
// Refusals (answer false): no view factory; a second contact while one stroke is drawn without
// multiStroke; a drawing tool that refuses the press; a factory that makes no view (the table
// mode's factory, a registry without a path view); a contact without a stroke at move and end.
class MvCreatePathHandler : public MvCanvasTouchHandler
{
public:
    using ViewFactory = std::function<MvPathShape *()>;

    // A stroke holding this many points is simplified while drawing...
    static constexpr int SimplifyBound = 8000;
    // ... first with this tolerance (view units) ...
    static constexpr qreal SimplifyTolerance = 0.01;
    // ... and with this one when at least SimplifyRetryBound points are left.
    static constexpr qreal SimplifyRetryTolerance = 0.05;
    static constexpr int SimplifyRetryBound = 4000;
    // A stroke that stays at SimplifyBound points or more after a simplification is simplified
    // again only after this many further points, and then only in those points.
    static constexpr int ResimplifyStep = 1000;
    // Every committed view is simplified with this tolerance.
    static constexpr qreal CommitTolerance = 0.001;
    // A tap leaves its point and one this far off on both axes, so it shows as a dot.
    static constexpr qreal DotOffset = 0.5;

    // `useDrawingTool`: ask the canvas for its active drawing tool when a contact begins while
    // no tool is held. `multiStroke`: several contacts may draw at once.
    MvCreatePathHandler(MvCanvasView *canvas, bool useDrawingTool, bool multiStroke,
                        ViewFactory viewFactory);
    ~MvCreatePathHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The stroke of a contact, or null; for inspection.
    const MvPathStroke *stroke(int id) const;
    // The views waiting for finish: ended strokes and separate figures of a drawing tool.
    QList<MvPathShape *> finishedViews() const;
    // The drawing tool that follows a contact, null when none is held or its item is gone.
    MvDrawingTool *drawingTool() const;

private:
    // Draws `pending` into the stroke of `id` as the drawing-tool result `code` says, making the
    // stroke's view first when it has none. False when the factory made no view.
    bool extendStroke(int id, int code);
    // The held tool when `id` is the contact it follows; null otherwise.
    MvDrawingTool *toolFor(int id) const;
    void releaseTool();
    // Simplifies a long stroke's view and re-seeds its recent points from what is left.
    void simplifyLongStroke(MvPathStroke &stroke);
    // The same for a stroke that stayed long after its last simplification: only the points
    // drawn since are simplified.
    void simplifyStrokeTail(MvPathStroke &stroke);
    // Takes the stroke's recent points from the end of its view's polygon.
    void reseed(MvPathStroke &stroke) const;
    // Projects every inner point onto the line through its neighbours (mouse strokes).
    void relax(MvPathShape *view) const;
    // Turns a one-point view into a visible dot.
    void applyDotRule(MvPathShape *view) const;
    // The view's points in canvas coordinates.
    QPolygonF toCanvas(MvPathShape *view, const QPolygonF &points) const;
    QQuickItem *canvasItem() const;

    ViewFactory m_viewFactory;
    QMap<int, MvPathStroke> m_strokes;
    // Each view once; a view the canvas deleted meanwhile reads null and is skipped.
    QList<QPointer<MvPathShape>> m_finishedViews;
    MvHeldDrawingTool m_tool;
    // Points of the current step not yet given to the view, canvas coordinates.
    QPolygonF m_pending;
    // The step's input, kept to reuse its storage.
    QPolygonF m_input;
    bool m_useDrawingTool;
    bool m_multiStroke;
    bool m_drawingPoint = true;
};
