#include "MvLineModel.h"

#include <QQuickItem>
#include <QtMath>

#include <algorithm> // for min, max
#include <cmath>     // for abs, atan2, hypot

#include "KelboPolygon.h"
#include "MvUndoable.h"

namespace {

// Raises a counter for one scope.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

} // namespace

MvLineModel::MvLineModel(QObject *parent) : MvStrokeShapeModel(parent)
{
    connect(this, &MvItemModel::positionChanged, this, &MvLineModel::updatePointsFromGeometry);
    connect(this, &MvItemModel::sizeChanged, this, &MvLineModel::updatePointsFromGeometry);
    connect(this, &MvItemModel::rotationChanged, this, &MvLineModel::updatePointsFromGeometry);
}

void MvLineModel::setStartPoint(const QPointF &point)
{
    if (MvUndoable::assignUnrecorded(this, &MvLineModel::m_startPoint, point,
                                     &MvLineModel::startPointChanged))
        updateGeometryFromPoints();
}

void MvLineModel::setEndPoint(const QPointF &point)
{
    if (MvUndoable::assignUnrecorded(this, &MvLineModel::m_endPoint, point,
                                     &MvLineModel::endPointChanged))
        updateGeometryFromPoints();
}

void MvLineModel::updateGeometryFromPoints()
{
    if (m_updateDepth > 0)
        return;
    DepthGuard guard(m_updateDepth);
    if (MvUndoable::same(m_startPoint, m_endPoint)) {
        setPosition(m_startPoint);
        setSize(QSizeF(0, 0), true);
        setRotation(0);
    } else {
        const QPointF d = m_endPoint - m_startPoint;
        const double length = std::hypot(d.x(), d.y());
        const QPointF mid = (m_startPoint + m_endPoint) / 2;
        setPosition(QPointF(mid.x() - length / 2, mid.y()));
        setSize(QSizeF(length, 0), true);
        setRotation(qRadiansToDegrees(std::atan2(d.y(), d.x())));
    }
    bumpRevision();
}

void MvLineModel::updatePointsFromGeometry()
{
    if (m_updateDepth > 0)
        return;
    DepthGuard guard(m_updateDepth);
    MvUndoable::assignUnrecorded(this, &MvLineModel::m_startPoint, mapToPage(QPointF(0, 0)),
                                 &MvLineModel::startPointChanged);
    MvUndoable::assignUnrecorded(this, &MvLineModel::m_endPoint,
                                 mapToPage(QPointF(width(), height())),
                                 &MvLineModel::endPointChanged);
    bumpRevision();
}

QPolygonF MvLineModel::outline() const
{
    return KelboPolygon::polygonFromLine(mapFromPage(m_startPoint), mapFromPage(m_endPoint),
                                         lineWidth());
}

// The segment runs from (0, 0) to (width, height) item-local (the box derived from the end
// points), and its outline reaches at most 0.55 line widths beyond it; a probe outside that
// band misses without building the outline (pointer lookups ask every item on a page). The
// margin also covers the rounding of the end points' round trip through the page.
bool MvLineModel::isNearSegment(const QRectF &local) const
{
    const double w = width();
    const double h = height();
    const double margin = lineWidth() + 1e-6 * (1 + std::abs(w) + std::abs(h));
    return local.right() >= std::min(0.0, w) - margin && local.left() <= std::max(0.0, w) + margin
        && local.bottom() >= std::min(0.0, h) - margin && local.top() <= std::max(0.0, h) + margin;
}

bool MvLineModel::intersectsPoint(const QPointF &local) const
{
    return isNearSegment(QRectF(local, QSizeF(0, 0)))
        && outline().containsPoint(local, Qt::WindingFill);
}

bool MvLineModel::intersectsRect(const QRectF &local) const
{
    return intersectsPolygon(KelboPolygon::polygonFromRect(local));
}

bool MvLineModel::intersectsPolygon(const QPolygonF &local) const
{
    return isNearSegment(local.boundingRect()) && KelboPolygon::intersects(outline(), local);
}

bool MvLineModel::onApplyFromView(QQuickItem *view)
{
    // The ends of the box, (0, 0) and (width, height), turned about its centre by its rotation.
    const double a = qDegreesToRadians(view->rotation());
    const double c = std::cos(a), s = std::sin(a);
    const QPointF centre = view->position() + QPointF(view->width(), view->height()) / 2;
    const double w2 = view->width() / 2, h2 = view->height() / 2;
    const QPointF start = centre + QPointF(-w2 * c + h2 * s, -w2 * s - h2 * c);
    const QPointF end = centre + QPointF(w2 * c - h2 * s, w2 * s + h2 * c);
    setStartPoint(start);
    setEndPoint(end);
    setZ(view->z());
    setOpacity(view->opacity());
    return false;
}

bool MvLineModel::applyToModel(MvItemModel *model)
{
    auto *line = qobject_cast<MvLineModel *>(model);
    if (!MvStrokeShapeModel::applyToModel(model) || !line)
        return false;
    line->setStartPoint(m_startPoint);
    line->setEndPoint(m_endPoint);
    return true;
}
