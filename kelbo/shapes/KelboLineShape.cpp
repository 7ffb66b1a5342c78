/*
 * Turns two end points into position, size and rotation, and lets the size change drive the drawn
 * segment. The setters store a point and call layoutFromPoints(); its setSize() reaches
 * geometryChange(), which has syncSegment() rewrite the polygon.
 */
#include "KelboLineShape.h"

#include "KelboPolygon.h"

#include <QtMath>  // for qRadiansToDegrees

#include <cmath>  // for atan2, hypot, isfinite

namespace {

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

}  // namespace

KelboLineShape::KelboLineShape(QQuickItem *parent)
    : KelboPathShape(parent)
{
    // geometryChange() reacts only to a size change, so the two-point polygon of the initial box
    // is set here.
    syncSegment();
}

KelboLineShape::~KelboLineShape() = default;

void KelboLineShape::setStartPoint(const QPointF &point)
{
    if (!isFinite(point)) {
        qWarning("[FAIL] KelboLineShape: start point is not finite");
        return;
    }
    if (point == m_startPoint)
        return;
    m_startPoint = point;
    layoutFromPoints();
    Q_EMIT startPointChanged();
}

void KelboLineShape::setEndPoint(const QPointF &point)
{
    if (!isFinite(point)) {
        qWarning("[FAIL] KelboLineShape: end point is not finite");
        return;
    }
    if (point == m_endPoint)
        return;
    m_endPoint = point;
    layoutFromPoints();
    Q_EMIT endPointChanged();
}

void KelboLineShape::layoutFromPoints()
{
    if (m_startPoint == m_endPoint) {  // fuzzy, as the line models compare
        setPosition(m_startPoint);
        setSize(QSizeF(0, 0));
        setRotation(0);
        return;
    }
    const QPointF d = m_endPoint - m_startPoint;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF centre = (m_startPoint + m_endPoint) / 2;
    // Rotation turns about the box's centre, so the unrotated box is centred on the midpoint:
    // (0,0) to (0,10) gives position (-5,5), width 10, 90 degrees.
    setPosition(QPointF(centre.x() - length / 2, centre.y()));
    setSize(QSizeF(length, 0));
    setRotation(qRadiansToDegrees(std::atan2(d.y(), d.x())));
}

void KelboLineShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    KelboPathShape::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        syncSegment();
}

void KelboLineShape::syncSegment()
{
    // Sets item-local points directly; the "From" operations would refit the box and change the
    // size again.
    polygon()->setPolygon(QPolygonF{QPointF(0, 0), QPointF(width(), height())});
}
