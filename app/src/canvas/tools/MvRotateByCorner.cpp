/*
 * Measures the contact's angle about the selection's centre in the parent's coordinates, because
 * the selection's own axes turn with it and would cancel the sweep being measured.
 */
#include "MvRotateByCorner.h"

#include <QQuickItem>

#include <cmath>

#include "MvCanvasView.h"
#include "MvSelectionView.h"

MvRotateByCorner::MvRotateByCorner(MvCanvasView *canvas, const QString &title, int corner)
    : MvCornerTouchHandler(canvas, title, corner)
{
}

QPointF MvRotateByCorner::toParent(const QPointF &pos) const
{
    QQuickItem *parent = selection()->parentItem();
    return parent ? parent->mapFromItem(canvas(), pos) : pos;
}

double MvRotateByCorner::angleOf(const QPointF &p) const
{
    return std::atan2(p.y() - m_centre.y(), p.x() - m_centre.x()) * 180.0 / M_PI;
}

bool MvRotateByCorner::touchBegin(int id, const QPointF &pos, double width,
                                  const MvTouchContext &context)
{
    if (!MvCornerTouchHandler::touchBegin(id, pos, width, context))
        return false;
    const MvSelectionView *view = selection();
    // The centre is fixed at the press, so later angles share one pivot with m_startAngle.
    m_centre = QPointF(view->x() + view->width() / 2, view->y() + view->height() / 2);
    m_startAngle = angleOf(toParent(pos));
    m_startRotation = view->rotation();
    return true;
}

bool MvRotateByCorner::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    if (!isEffective() || id != touchId())
        return false;
    // Crossing the atan2 seam shifts the result by a full turn, which looks the same: from 170 to
    // -170 the sweep is -340, equivalent to 20.
    selection()->setRotation(angleOf(toParent(pos)) - m_startAngle + m_startRotation);
    return true;
}
