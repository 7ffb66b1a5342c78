/*
 * Keeps one line view per contact and moves its end with the contact. touchBegin() makes the view
 * and stores it in m_strokes, touchUpdate() sets the end point, and touchEnd() shifts the view to
 * m_finishedViews, where it waits for finish(). Both containers hold guarded pointers, so a view
 * deleted in the meantime is passed over.
 */
#include "MvCreateLineHandler.h"

#include "KelboLineShape.h"
#include "MvUndoable.h"

#include <utility>  // for move, as_const

MvCreateLineHandler::MvCreateLineHandler(MvCanvasView *canvas, bool multiStroke,
                                         ViewFactory viewFactory)
    : MvCanvasTouchHandler(canvas)
    , m_viewFactory(std::move(viewFactory))
    , m_multiStroke(multiStroke)
{
}

// Unfinished views stay with the canvas, which deletes staged views that were never committed.
MvCreateLineHandler::~MvCreateLineHandler() = default;

KelboLineShape *MvCreateLineHandler::line(int id) const
{
    return m_strokes.value(id);
}

bool MvCreateLineHandler::touchBegin(int id, const QPointF &pos, double width,
                                     const MvTouchContext &context)
{
    Q_UNUSED(width)
    Q_UNUSED(context)
    if (!m_viewFactory)
        return false;
    if (!m_multiStroke && !m_strokes.isEmpty())
        return false;
    const QPointF p = mapToPage(pos);
    if (!MvUndoable::isFinite(p))
        return false;
    // The lookup creates an empty slot when the contact has none; a contact that still has a view
    // reuses it and starts that line afresh.
    QPointer<KelboLineShape> &view = m_strokes[id];
    if (!view)
        view = m_viewFactory();
    if (!view) {
        // An empty slot left behind would make m_strokes look occupied, and without m_multiStroke
        // every later press would be refused until finish().
        m_strokes.remove(id);
        return false;
    }
    view->setStartPoint(p);
    view->setEndPoint(p);
    return true;
}

bool MvCreateLineHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    KelboLineShape *view = line(id);
    if (!view)
        return false;
    view->setEndPoint(mapToPage(pos));
    return true;
}

bool MvCreateLineHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(pos)
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    const QPointer<KelboLineShape> view = m_strokes.take(id);
    if (!view)
        return false;
    // The release position is not read, so the line ends where the last move put it.
    m_finishedViews.append(view);
    return true;
}

bool MvCreateLineHandler::finish(bool commit)
{
    // Lines whose contact is still down are treated just like ended ones.
    for (const QPointer<KelboLineShape> &view : std::as_const(m_strokes))
        m_finishedViews.append(view);
    QList<QQuickItem *> committed;
    for (const QPointer<KelboLineShape> &view : std::as_const(m_finishedViews)) {
        if (!view)
            continue;
        if (commit) {
            committed.append(view);
        } else {
            view->setParentItem(nullptr);
            view->deleteLater();
        }
    }
    commitViews(committed);
    m_strokes.clear();
    m_finishedViews.clear();
    return true;
}
