/*
 * Tracks an area drawn by one contact and, when finished with commit, offers the items it enclosed
 * for selection. The selection view gathers the area between beginTrackArea and endTrackArea; this
 * handler keeps the contact's identity and thins out its moves.
 */
#include "MvSelectByPolygon.h"

#include <cmath>

#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvSceneCoordinator.h"
#include "MvSelectionView.h"

MvSelectByPolygon::MvSelectByPolygon(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
{
}

bool MvSelectByPolygon::touchBegin(int id, const QPointF &pos, double width,
                                   const MvTouchContext &context)
{
    Q_UNUSED(width)
    if (m_isActive || !canvas() || canvas()->coordinator()->isReadOnly())
        return false;
    MvSelectionView *selection = canvas()->selection();
    if (!selection)
        return false;
    m_selection = selection;
    m_isActive = true;
    m_touchId = id;
    m_lastPoint = pos;
    const bool toggle = context.modifiers & Qt::ControlModifier;
    if (!toggle)
        selection->deselectAll();
    selection->beginTrackArea(canvas(), pos, toggle);
    return true;
}

bool MvSelectByPolygon::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!m_isActive || id != m_touchId || !m_selection)
        return false;
    // m_lastPoint stays put on a skipped move, so slow movement adds up until it reaches MinStep.
    if (std::hypot(pos.x() - m_lastPoint.x(), pos.y() - m_lastPoint.y()) < MinStep)
        return false;
    m_lastPoint = pos;
    m_selection->updateTrackArea(canvas(), pos, false);
    return true;
}

bool MvSelectByPolygon::finish(bool commit)
{
    if (!m_isActive)
        return false;
    m_isActive = false;
    m_touchId = 0;
    if (!m_selection)
        return true;
    // Tracking is ended on a cancel as well, so no area stays open; only a commit goes on to
    // select, leaving out null, invalid and locked items.
    QList<MvItemModel *> models = m_selection->endTrackArea();
    if (commit) {
        models.removeIf([](const MvItemModel *model) {
            return !model || !model->isContentValid() || model->isLocked();
        });
        canvas()->trySelectItems(models);
    }
    return true;
}
