/*
 * Gathers contact points into calligraphy views. A touch step fills m_pending and
 * m_pendingRadiuses, from a held drawing tool or from the raw contact, and extendStroke() moves
 * them into the view that m_strokes keeps for that contact. touchEnd() passes the view on to
 * m_finishedViews, and finish() commits or discards what has gathered there. The pending buffers
 * are shared by all contacts, so a step clears them before filling them, and the two must stay
 * equal in length.
 */
#include "MvCreateCalligraphyHandler.h"

#include "KelboPolygon.h"
#include "MvCalligraphyShape.h"
#include "MvCanvasView.h"
#include "MvDrawingTool.h"
#include "MvGeometry.h"
#include "MvUndoable.h"

#include <QQuickItem>

#include <algorithm>  // for min
#include <cmath>      // for isfinite
#include <utility>    // for move, as_const

MvCreateCalligraphyHandler::MvCreateCalligraphyHandler(MvCanvasView *canvas, bool useDrawingTool,
                                                       bool multiStroke, ViewFactory viewFactory)
    : MvCanvasTouchHandler(canvas)
    , m_viewFactory(std::move(viewFactory))
    , m_useDrawingTool(useDrawingTool)
    , m_multiStroke(multiStroke)
{
}

// Unfinished views stay with the canvas, which deletes staged views that were never committed.
MvCreateCalligraphyHandler::~MvCreateCalligraphyHandler() = default;

QQuickItem *MvCreateCalligraphyHandler::canvasItem() const
{
    return canvas();
}

// Null covers both an unknown contact and a view deleted during the stroke, so the callers treat
// the two alike.
MvCalligraphyShape *MvCreateCalligraphyHandler::strokeView(int id) const
{
    return m_strokes.value(id);
}

QList<MvCalligraphyShape *> MvCreateCalligraphyHandler::finishedViews() const
{
    QList<MvCalligraphyShape *> views;
    for (const QPointer<MvCalligraphyShape> &view : m_finishedViews) {
        if (view)
            views.append(view);
    }
    return views;
}

void MvCreateCalligraphyHandler::appendPending(const QPointF &pos, double width)
{
    m_pending.append(pos);
    m_pendingRadiuses.append(width);
}

void MvCreateCalligraphyHandler::clearPending()
{
    m_pending.clear();
    m_pendingRadiuses.clear();
}

void MvCreateCalligraphyHandler::giveRadius(double width)
{
    // fill() also resizes the list: three tool points and a width of 4 give {4, 4, 4}.
    m_pendingRadiuses.fill(width, m_pending.size());
}

bool MvCreateCalligraphyHandler::touchBegin(int id, const QPointF &pos, double width,
                                            const MvTouchContext &context)
{
    if (!m_viewFactory)
        return false;
    if (!m_multiStroke && !m_strokes.isEmpty())
        return false;
    // A width the view cannot take as a radius would drop the whole step there.
    if (!MvUndoable::isFinite(pos) || !std::isfinite(width) || width < 0) {
        qWarning("[FAIL] brush: press at a non-finite position or with an unusable width refused");
        return false;
    }
    if (m_useDrawingTool)
        m_tool.pick(canvas(), id);

    clearPending();
    int code = MvDrawingTool::ResultNotHandled;
    if (MvDrawingTool *tool = m_tool.toolFor(id)) {
        code = MvHeldDrawingTool::checkedCode(tool->begin(canvasItem(), pos, m_pending));
        if (code == MvDrawingTool::ResultRefused) {
            clearPending();
            return false;
        }
        if (code == MvDrawingTool::ResultNotHandled) {
            // The tool may have written points before declining, so they are dropped in favour of
            // the contact's own position.
            clearPending();
            appendPending(pos, width);
        } else {
            giveRadius(width);
        }
    } else {
        appendPending(pos, width);
    }
    // Read at every accepted press and used in touchEnd(), so with several contacts down the
    // latest press decides for all of them.
    if (canvas())
        m_drawingPoint = canvas()->isDrawingPointEnabled();

    // After a failed factory the empty slot made by extendStroke() is still in m_strokes. Left
    // there, it would make the next press look like a second contact, which is refused without
    // m_multiStroke.
    if (!extendStroke(id, code)) {
        // No view to draw into: nothing is left behind, and the tool's stroke is closed.
        m_strokes.remove(id);
        if (MvDrawingTool *tool = m_tool.toolFor(id)) {
            clearPending();
            tool->end(canvasItem(), pos, m_pending);
            clearPending();
            m_tool.release();
        }
        return false;
    }
    // The press points went into a separate figure, so the stroke has no points yet; a move at the
    // same position lets the tool start it.
    if (code == MvDrawingTool::ResultSeparate)
        return touchUpdate(id, pos, width, context.modifiers);
    return true;
}

bool MvCreateCalligraphyHandler::touchUpdate(int id, const QPointF &pos, double width,
                                             int modifiers)
{
    Q_UNUSED(modifiers)
    if (!strokeView(id))
        return false;
    if (!std::isfinite(width) || width < 0)
        return true;  // the step is dropped, the stroke goes on
    clearPending();
    if (MvDrawingTool *tool = m_tool.toolFor(id)) {
        const int code = MvHeldDrawingTool::checkedCode(tool->move(canvasItem(), pos, m_pending));
        if (code != MvDrawingTool::ResultNotHandled) {
            giveRadius(width);
            // The result needs no check: false comes only from a factory that makes no view, and
            // this stroke's view was found above.
            extendStroke(id, code);
            return true;
        }
        clearPending();
    }
    appendPending(pos, width);
    extendStroke(id, MvDrawingTool::ResultNotHandled);
    return true;
}

// The final position is not added by itself; only a tool's end() can still contribute points.
// Taking the contact out of m_strokes is also what lets the next press in when m_multiStroke is
// off.
bool MvCreateCalligraphyHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(modifiers)
    if (!strokeView(id))
        return false;
    if (MvDrawingTool *tool = m_tool.toolFor(id)) {
        clearPending();
        const int code = MvHeldDrawingTool::checkedCode(tool->end(canvasItem(), pos, m_pending));
        m_tool.release();
        if (code != MvDrawingTool::ResultNotHandled) {
            giveRadius(std::isfinite(width) && width >= 0 ? width : 0.0);
            extendStroke(id, code);
        }
    }
    MvCalligraphyShape *view = m_strokes.take(id);
    if (!view)
        return false;
    finishStroke(view);
    // Dot rule: a tap shows as a dot of the tap's width.
    if (m_drawingPoint && view->points()->count() == 1) {
        const QPointF q = view->mapToItem(canvasItem(), view->points()->at(0));
        const qreal radius = std::isfinite(width) && width >= 0 ? width : view->radiuses().value(0);
        // A tap at (10, 20) with width 3 becomes (10, 20) and (10.5, 20.5), both with radius 3.
        // The two are about 0.71 apart, less than MinStep, so extendStroke() would have dropped
        // the second; replacing the polygon avoids that filter. With two points the view also
        // passes the count test in finish().
        view->replacePolygonFrom(canvasItem(), 0, 1, QPolygonF{q, q + QPointF(DotOffset, DotOffset)},
                                 {radius, radius});
    }
    return true;
}

void MvCreateCalligraphyHandler::finishStroke(MvCalligraphyShape *view)
{
    view->setGrowthReserve(false);
    m_finishedViews.append(view);
}

void MvCreateCalligraphyHandler::discard(MvCalligraphyShape *view) const
{
    view->setParentItem(nullptr);
    view->deleteLater();
}

bool MvCreateCalligraphyHandler::finish(bool commit)
{
    // Contacts still down are finished like ended ones but get no dot, so a stroke of a single
    // point is discarded below.
    for (const QPointer<MvCalligraphyShape> &view : std::as_const(m_strokes)) {
        if (view)
            finishStroke(view);
    }
    QList<QQuickItem *> committed;
    for (const QPointer<MvCalligraphyShape> &view : std::as_const(m_finishedViews)) {
        if (!view)
            continue;
        // Brush strokes are committed as drawn: no simplification.
        if (commit && view->points()->count() > 1)
            committed.append(view);
        else
            discard(view);
    }
    commitViews(committed);
    m_finishedViews.clear();
    m_strokes.clear();
    clearPending();
    m_tool.release();
    return true;
}

bool MvCreateCalligraphyHandler::extendStroke(int id, int code)
{
    // Tested before the slot is looked up, so a discarded step creates neither a map entry nor a
    // view.
    if (code == MvDrawingTool::ResultDiscard) {
        clearPending();
        return true;
    }
    QPointer<MvCalligraphyShape> &slot = m_strokes[id];
    if (!slot) {
        slot = m_viewFactory();
        if (!slot) {
            clearPending();
            return false;
        }
        slot->setGrowthReserve(true);
    }
    MvCalligraphyShape *view = slot;

    if (code == MvDrawingTool::ResultSeparate) {
        if (m_pending.isEmpty())
            return true;
        // A figure of its own (a compass's needle mark), grouped with the stroke.
        if (MvCalligraphyShape *figure = m_viewFactory()) {
            joinGroup(view, figure);
            figure->addPolygonFrom(canvasItem(), m_pending, m_pendingRadiuses);
            // The figure goes straight to the finished views, so later points of the contact
            // continue the stroke and not the figure. In finish() it is subject to the same rule
            // of more than one point.
            m_finishedViews.append(figure);
        }
        clearPending();
        return true;
    }

    // The shorter length bounds the loop below, so the radius index stays in range.
    const qsizetype count = std::min(m_pending.size(), m_pendingRadiuses.size());
    const int held = view->points()->count();
    // The first points of a stroke are taken unfiltered, since there is no kept point to measure
    // from.
    if (held == 0) {
        view->addPolygonFrom(canvasItem(), m_pending, m_pendingRadiuses);
        clearPending();
        return true;
    }

    // Only points at least MinStep from the last kept one are kept, each with its radius.
    QPointF last = view->mapToItem(canvasItem(), view->points()->at(held - 1));
    m_kept.clear();
    m_keptRadiuses.clear();
    // The distance runs from the last kept point, not the last received one, so slow movement adds
    // up until it counts. With the last point at x = 0, the positions 0.4, 0.9, 1.3 and 2.0 leave
    // only 1.3: the first two are too near 0, and 2.0 is just 0.7 further on.
    for (qsizetype i = 0; i < count; ++i) {
        if (pointDistance(last, m_pending[i]) >= MinStep) {
            m_kept.append(m_pending[i]);
            m_keptRadiuses.append(m_pendingRadiuses[i]);
            last = m_pending[i];
        }
    }
    if (!m_kept.isEmpty())
        view->addPolygonFrom(canvasItem(), m_kept, m_keptRadiuses);
    clearPending();
    return true;
}
