/*
 * Turns a drag into one view spanned by two opposite corners. touchBegin() only stores the first
 * corner, touchUpdate() makes the view on demand and lays it out again from that corner, and
 * finish() hands it to commitViews() or deletes it. m_isActive ties the three together: without an
 * accepted press, moves and finish are refused.
 */
#include "MvCreateBoxHandler.h"

#include "MvUndoable.h"

#include <QQuickItem>

#include <algorithm>  // for min
#include <cmath>      // for abs
#include <utility>    // for move

MvCreateBoxHandler::MvCreateBoxHandler(MvCanvasView *canvas, ViewFactory viewFactory)
    : MvCanvasTouchHandler(canvas)
    , m_viewFactory(std::move(viewFactory))
{
}

// A view left open stays staged with the canvas, which deletes what was never committed.
MvCreateBoxHandler::~MvCreateBoxHandler() = default;

bool MvCreateBoxHandler::touchBegin(int id, const QPointF &pos, double width,
                                    const MvTouchContext &context)
{
    Q_UNUSED(id)
    Q_UNUSED(width)
    Q_UNUSED(context)
    if (m_isActive || !m_viewFactory)
        return false;
    const QPointF start = mapToPage(pos);
    if (!MvUndoable::isFinite(start))
        return false;
    m_isActive = true;
    m_startPoint = start;
    return true;
}

bool MvCreateBoxHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(id)
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!m_isActive)
        return false;
    const QPointF p = mapToPage(pos);
    // The move is skipped but the gesture stays open, so the box keeps its last geometry.
    if (!MvUndoable::isFinite(p))
        return false;
    if (!m_view) {
        m_view = m_viewFactory();
        if (!m_view) {
            // Nothing to draw into: the gesture ends here rather than asking at every move.
            m_isActive = false;
            return false;
        }
    }
    // The minimum and the absolute difference let the drag go in any direction: from (100, 80) to
    // (40, 120) gives position (40, 80) and size 60 x 40.
    m_view->setPosition(QPointF(std::min(m_startPoint.x(), p.x()), std::min(m_startPoint.y(), p.y())));
    m_view->setSize(QSizeF(std::abs(p.x() - m_startPoint.x()), std::abs(p.y() - m_startPoint.y())));
    return true;
}

bool MvCreateBoxHandler::finish(bool commit)
{
    if (!m_isActive)
        return false;
    m_isActive = false;
    QQuickItem *view = m_view;
    m_view = nullptr;
    if (!view)
        return true;
    if (commit) {
        commitViews({view});
    } else {
        // Detaching takes the view out of the scene at once, whereas deleteLater() waits for the
        // event loop.
        view->setParentItem(nullptr);
        view->deleteLater();
    }
    return true;
}
