/*
 * Gathers pen points into path views and thins long strokes while they grow. Touch steps fill
 * m_pending from a held drawing tool or from the contact, and extendStroke() passes the points
 * through the stroke's extend(), whose answer says which part of the view's polygon to change.
 * MvPathStroke remembers recent points and their indices, so simplifying the polygon during a
 * stroke must be followed by reseed(). touchEnd() moves the view to m_finishedViews, and finish()
 * simplifies and commits the views that have more than one point.
 */
#include "MvCreatePathHandler.h"

#include "KelboPolygon.h"
#include "MvCanvasView.h"
#include "MvDrawingTool.h"
#include "MvGeometry.h"
#include "MvPathShape.h"
#include "MvUndoable.h"

#include <QInputDevice>  // for the mouse's device type
#include <QQuickItem>

#include <algorithm>  // for max
#include <utility>  // for move, swap

namespace {

int checkedCode(int code)
{
    return MvHeldDrawingTool::checkedCode(code);
}

}  // namespace

MvCreatePathHandler::MvCreatePathHandler(MvCanvasView *canvas, bool useDrawingTool,
                                         bool multiStroke, ViewFactory viewFactory)
    : MvCanvasTouchHandler(canvas)
    , m_viewFactory(std::move(viewFactory))
    , m_useDrawingTool(useDrawingTool)
    , m_multiStroke(multiStroke)
{
}

// Unfinished views stay with the canvas, which deletes staged views that were never committed.
MvCreatePathHandler::~MvCreatePathHandler() = default;

QQuickItem *MvCreatePathHandler::canvasItem() const
{
    return canvas();
}

// The pointer leads into the map, so it is good only until m_strokes next changes. An entry can
// exist while its view is null, which is why the touch methods test both.
const MvPathStroke *MvCreatePathHandler::stroke(int id) const
{
    const auto it = m_strokes.constFind(id);
    return it == m_strokes.cend() ? nullptr : &it.value();
}

QList<MvPathShape *> MvCreatePathHandler::finishedViews() const
{
    QList<MvPathShape *> views;
    for (const QPointer<MvPathShape> &view : m_finishedViews) {
        if (view)
            views.append(view);
    }
    return views;
}

MvDrawingTool *MvCreatePathHandler::drawingTool() const
{
    return m_tool.tool();
}

MvDrawingTool *MvCreatePathHandler::toolFor(int id) const
{
    return m_tool.toolFor(id);
}

void MvCreatePathHandler::releaseTool()
{
    m_tool.release();
}

bool MvCreatePathHandler::touchBegin(int id, const QPointF &pos, double width,
                                     const MvTouchContext &context)
{
    if (!m_viewFactory)
        return false;
    if (!m_multiStroke && !m_strokes.isEmpty())
        return false;
    if (!MvUndoable::isFinite(pos)) {
        qWarning("[FAIL] pen: press at a non-finite position refused");
        return false;
    }
    if (m_useDrawingTool)
        m_tool.pick(canvas(), id);

    m_pending.clear();
    int code = MvDrawingTool::ResultNotHandled;
    if (MvDrawingTool *tool = toolFor(id)) {
        code = checkedCode(tool->begin(canvasItem(), pos, m_pending));
        if (code == MvDrawingTool::ResultRefused) {
            m_pending.clear();
            return false;
        }
        // Assigning instead of appending drops whatever the tool wrote before it declined.
        if (code == MvDrawingTool::ResultNotHandled)
            m_pending = QPolygonF{pos};
    } else {
        m_pending.append(pos);
    }
    if (canvas())
        m_drawingPoint = canvas()->isDrawingPointEnabled();

    // Only a stroke no tool took is straightened: a tool's arc or edge stays as the tool drew it.
    MvPathStroke &stroke = m_strokes[id];
    stroke.straighten = context.deviceType == int(QInputDevice::DeviceType::Mouse)
        && code == MvDrawingTool::ResultNotHandled;

    // The slot was created above, before a view existed. It has to go on failure, or m_strokes
    // would count as occupied and block the next press when m_multiStroke is off.
    if (!extendStroke(id, code)) {
        // No view to draw into (a factory for items that are no path): nothing is left behind.
        m_strokes.remove(id);
        if (MvDrawingTool *tool = toolFor(id)) {
            m_pending.clear();
            tool->end(canvasItem(), pos, m_pending);
            m_pending.clear();
            releaseTool();
        }
        return false;
    }
    // The press points became a separate figure and the stroke is still empty, so a move at the
    // same position gives the tool its chance to start it.
    if (code == MvDrawingTool::ResultSeparate)
        return touchUpdate(id, pos, width, context.modifiers);
    return true;
}

bool MvCreatePathHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    const auto it = m_strokes.constFind(id);
    if (it == m_strokes.cend() || !it->view)
        return false;
    m_pending.clear();
    if (MvDrawingTool *tool = toolFor(id)) {
        const int code = checkedCode(tool->move(canvasItem(), pos, m_pending));
        if (code != MvDrawingTool::ResultNotHandled) {
            extendStroke(id, code);
            return true;
        }
        m_pending.clear();
    }
    m_pending.append(pos);
    extendStroke(id, MvDrawingTool::ResultNotHandled);
    return true;
}

bool MvCreatePathHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    const auto found = m_strokes.constFind(id);
    if (found == m_strokes.cend() || !found->view)
        return false;
    if (MvDrawingTool *tool = toolFor(id)) {
        m_pending.clear();
        const int code = checkedCode(tool->end(canvasItem(), pos, m_pending));
        releaseTool();
        if (code != MvDrawingTool::ResultNotHandled)
            extendStroke(id, code);
    }
    // Taken by value, so the stroke's data stays usable here after the entry has left the map. The
    // view is tested again because the tool's end() ran in between.
    const MvPathStroke stroke = m_strokes.take(id);
    if (!stroke.view)
        return false;
    if (stroke.straighten)
        relax(stroke.view);
    applyDotRule(stroke.view);
    m_finishedViews.append(stroke.view);
    return true;
}

bool MvCreatePathHandler::finish(bool commit)
{
    // Strokes still open are neither relaxed nor given a dot, so one that holds a single point is
    // deleted below.
    for (const MvPathStroke &stroke : std::as_const(m_strokes)) {
        if (stroke.view)
            m_finishedViews.append(stroke.view);
    }
    QList<QQuickItem *> committed;
    for (const QPointer<MvPathShape> &view : std::as_const(m_finishedViews)) {
        if (!view)
            continue;
        if (commit && view->polygon()->count() > 1) {
            view->simplifyPoints(CommitTolerance);
            committed.append(view);
        } else {
            view->setParentItem(nullptr);
            view->deleteLater();
        }
    }
    commitViews(committed);
    m_finishedViews.clear();
    m_strokes.clear();
    releaseTool();
    return true;
}

bool MvCreatePathHandler::extendStroke(int id, int code)
{
    if (code == MvDrawingTool::ResultDiscard) {
        m_pending.clear();
        return true;
    }
    MvPathStroke &stroke = m_strokes[id];
    if (!stroke.view) {
        stroke.view = m_viewFactory();
        if (!stroke.view) {
            m_pending.clear();
            return false;
        }
        // Recent points and indices describe one particular polygon; a new view starts empty, so
        // old entries would point at nothing.
        stroke.recentPoints.clear();
        stroke.recentIndices.clear();
        stroke.simplifiedCount = 0;
    }
    MvPathShape *view = stroke.view;
    // This asks whether any tool is held, not whether it follows this contact.
    view->setAutoSmoothDrawing(drawingTool() == nullptr);

    if (code == MvDrawingTool::ResultSeparate) {
        if (m_pending.isEmpty())
            return true;
        // A figure of its own (a compass's needle mark), grouped with the stroke.
        if (MvPathShape *figure = m_viewFactory()) {
            joinGroup(view, figure);
            figure->addPolygonFrom(canvasItem(), m_pending);
            m_finishedViews.append(figure);
        }
        m_pending.clear();
        return true;
    }

    const int count = view->polygon()->count();
    // Runs before the new points are added. The first time the bound is reached the whole stroke
    // is simplified. If that still leaves at least SimplifyBound points, later passes take only
    // the tail, and only after ResimplifyStep more points; if it leaves fewer, the next crossing
    // simplifies the whole stroke again.
    if (count >= SimplifyBound) {
        if (stroke.simplifiedCount < SimplifyBound)
            simplifyLongStroke(stroke);
        else if (count >= stroke.simplifiedCount + ResimplifyStep)
            simplifyStrokeTail(stroke);
    }

    // A point the view cannot take would break the index bookkeeping of the recent points.
    m_pending.removeIf([](const QPointF &p) { return !MvUndoable::isFinite(p); });
    // m_input was left empty by the previous step, so the swap hands the new points to extend()
    // and gives it an empty m_pending to write into, reusing both buffers.
    std::swap(m_input, m_pending);
    // Counted afresh, because the simplification above may have shortened the polygon.
    const int base = view->polygon()->count();
    const int replaceFrom =
        stroke.extend(m_input, code == MvDrawingTool::ResultNotHandled, base, m_pending);
    m_input.clear();
    // A negative replaceFrom means plain appending. Otherwise the polygon is rewritten from that
    // index to its end: with base 10 and replaceFrom 8, the last two points give way to m_pending.
    if (!m_pending.isEmpty()) {
        if (replaceFrom < 0)
            view->addPolygonFrom(canvasItem(), m_pending);
        else
            view->replacePolygonFrom(canvasItem(), replaceFrom, base - replaceFrom, m_pending);
    }
    m_pending.clear();
    return true;
}

void MvCreatePathHandler::simplifyLongStroke(MvPathStroke &stroke)
{
    MvPathShape *view = stroke.view;
    view->simplifyPoints(SimplifyTolerance);
    // The retry works on the points the first pass left and runs only when those are still too
    // many.
    if (view->polygon()->count() >= SimplifyRetryBound)
        view->simplifyPoints(SimplifyRetryTolerance);
    reseed(stroke);
}

// The points before the last simplification were simplified then; only the run drawn since is
// simplified now, so the cost follows the new points and not the stroke's length.
void MvCreatePathHandler::simplifyStrokeTail(MvPathStroke &stroke)
{
    MvPathShape *view = stroke.view;
    const QPolygonF &points = view->polygon()->polygon();
    // Starts one point early, at the last point of the previous pass, so the new run is simplified
    // together with the point it joins. With simplifiedCount 500 and 700 points, start is 499 and
    // count is 201.
    const int start = std::max(stroke.simplifiedCount - 1, 0);
    const int count = int(points.size()) - start;
    QPolygonF tail = KelboPathShape::simplified(points.mid(start), SimplifyTolerance);
    // The sum is the length the whole stroke would have: a tail cut from 201 to 50 points gives
    // 700 - 201 + 50 = 549.
    if (points.size() - count + tail.size() >= SimplifyRetryBound)
        tail = KelboPathShape::simplified(tail, SimplifyRetryTolerance);
    // The tail was read in the view's own coordinates, hence the view as the source item. A tail
    // that did not get shorter is left alone.
    if (tail.size() < count)
        view->replacePolygonFrom(view, start, count, tail);
    // Needed even when nothing was replaced: it raises simplifiedCount, so the next pass waits for
    // another ResimplifyStep points.
    reseed(stroke);
}

// Brings the stroke's bookkeeping back in line with the polygon after its indices have shifted. Up
// to four points from the end are handed over: with 120 points those at 116 to 119, with 3 points
// all of them.
void MvCreatePathHandler::reseed(MvPathStroke &stroke) const
{
    MvPathShape *view = stroke.view;
    const QPolygonF &points = view->polygon()->polygon();
    const int count = int(points.size());
    stroke.simplifiedCount = count;
    // The recent points are canvas points: the polygon's tail is mapped out of the view.
    const qsizetype first = count > 4 ? count - 4 : 0;
    stroke.seed(toCanvas(view, points.mid(first)), count);
}

// Moves each inner point onto the straight line through its two neighbours, keeping its place
// along that line; both ends stay put. For (0, 0), (5, 3), (10, 0) the factor is 50 / 100, so the
// middle point becomes (5, 0). The pass works in place, so each point is measured from a
// predecessor that has already moved.
void MvCreatePathHandler::relax(MvPathShape *view) const
{
    QPolygonF p = view->polygon()->polygon();
    const qsizetype n = p.size();
    if (n <= 2)
        return;
    for (qsizetype k = 1; k + 1 < n; ++k) {
        const QPointF d = p[k + 1] - p[k - 1];
        const qreal length2 = QPointF::dotProduct(d, d);
        // Neighbours that all but coincide give no direction and a divisor near zero, so the point
        // between them keeps its position.
        if (length2 > 1e-12)
            p[k] = p[k - 1] + d * (QPointF::dotProduct(p[k] - p[k - 1], d) / length2);
    }
    view->replacePolygonFrom(view, 0, int(n), p);
}

// Acts only on a stroke of exactly one point. The second point makes the tap long enough to be
// committed, since finish() deletes views with fewer than two.
void MvCreatePathHandler::applyDotRule(MvPathShape *view) const
{
    if (!m_drawingPoint || view->polygon()->count() != 1)
        return;
    // Mapped to canvas coordinates first, so that the offset is measured on the canvas, whatever
    // transform the view has.
    const QPointF q = toCanvas(view, view->polygon()->polygon()).first();
    view->replacePolygonFrom(canvasItem(), 0, 1, QPolygonF{q, q + QPointF(DotOffset, DotOffset)});
}

QPolygonF MvCreatePathHandler::toCanvas(MvPathShape *view, const QPolygonF &points) const
{
    return mapPolygonFromItem(canvasItem(), view, points);
}
