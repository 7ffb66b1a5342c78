#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>  // for the views, which the canvas may delete under a gesture
#include <QPolygonF>

#include <functional>  // for the view factory

#include "MvCanvasTouchHandler.h"
#include "MvHeldDrawingTool.h"

class MvCalligraphyShape;
class MvDrawingTool;
class QQuickItem;

// The calligraphy brush: every contact draws a stroke whose radius at each point is the contact
// width passed with it, into a staged calligraphy view made by the view factory. Points closer
// than MinStep (canvas units) to the last kept point are dropped together with their radius; the
// points are not smoothed, the view builds its outline from points and radiuses. A stationery
// tool active when a contact begins may take over that contact's points, with the result codes
// acted on as the pen does (MvDrawingTool); the tool's points get the contact width as radius.
// A tap leaves a dot of two points DotOffset apart when the canvas's drawing point is enabled.
// At finish the views with more than one point go to the canvas, which inserts their models in
// one "Insert items" transaction; the others are deleted with their staged models.
//
// While a stroke is drawn its view reserves room to grow left and up, so a stroke that grows
// that way does not shift all its points at every move; the box is fitted to the stroke when
// its contact ends.
//
// Refusals (answer false): no view factory; a second contact while a stroke is drawn without
// multiStroke; a tool that refuses the press; a factory that makes no view; a move or end of a
// contact without a stroke.
class MvCreateCalligraphyHandler : public MvCanvasTouchHandler
{
public:
    using ViewFactory = std::function<MvCalligraphyShape *()>;

    // Points closer than this (canvas units) to the last kept point are dropped.
    static constexpr qreal MinStep = 1.0;
    // A tap leaves its point and one this far off on both axes.
    static constexpr qreal DotOffset = 0.5;

    MvCreateCalligraphyHandler(MvCanvasView *canvas, bool useDrawingTool, bool multiStroke,
                               ViewFactory viewFactory);
    ~MvCreateCalligraphyHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The view of a contact's stroke, or null; for inspection.
    MvCalligraphyShape *strokeView(int id) const;
    // The views waiting for finish: ended strokes and separate figures of a drawing tool.
    QList<MvCalligraphyShape *> finishedViews() const;
    // The drawing tool that follows a contact, null when none is held or its item is gone.
    MvDrawingTool *drawingTool() const { return m_tool.tool(); }

private:
    // Draws `pending` into the stroke of `id` as the result `code` says, making the stroke's
    // view first when it has none. False when the factory made no view.
    bool extendStroke(int id, int code);
    // Gives every pending point (a tool's) the radius `width`.
    void giveRadius(double width);
    void appendPending(const QPointF &pos, double width);
    void clearPending();
    // Moves a stroke's view to the finished views, its box fitted to the stroke.
    void finishStroke(MvCalligraphyShape *view);
    void discard(MvCalligraphyShape *view) const;
    QQuickItem *canvasItem() const;

    ViewFactory m_viewFactory;
    QMap<int, QPointer<MvCalligraphyShape>> m_strokes;
    // Each view once; a view the canvas deleted meanwhile reads null and is skipped.
    QList<QPointer<MvCalligraphyShape>> m_finishedViews;
    MvHeldDrawingTool m_tool;
    // Points of the current step not yet given to the view, canvas coordinates, one radius each.
    QPolygonF m_pending;
    QList<qreal> m_pendingRadiuses;
    // The kept points of a step, reused.
    QPolygonF m_kept;
    QList<qreal> m_keptRadiuses;
    bool m_useDrawingTool;
    bool m_multiStroke;
    bool m_drawingPoint = true;
};
