/*
 * Holds a filled shape's outline as item-local points in m_points and keeps it in step with the
 * item's box and line width. Points arriving through setPoints, fitToPoints and applyToModel pass
 * through setPolygon, which closes them, while setPolygonData writes to the polygon directly. Size
 * and width changes remap the stored points in place, so each change starts from the result of the
 * one before.
 */
#include "MvPolygonModel.h"

#include <QtDebug>

#include <algorithm> // for min
#include <utility>   // for move

#include "MvUndoable.h"

MvPolygonModel::MvPolygonModel(QObject *parent)
    : MvSolidShapeModel(parent), m_points(this, [this] { Q_EMIT pointsChanged(); })
{
}

void MvPolygonModel::setPoints(KelboPolygon *points)
{
    if (points && points != m_points.polygon())
        setPolygon(points->polygon());
}

QVariant MvPolygonModel::polygonData() const
{
    return m_points.polygon()->data();
}

void MvPolygonModel::setPolygonData(const QVariant &data)
{
    m_points.polygon()->setData(data);
}

void MvPolygonModel::setPolygon(const QList<QPointF> &points)
{
    const QPolygonF polygon(points);
    // The corners (0,0), (4,0), (4,3) gain a fourth point (0,0); a list that already ends where it
    // began gets no second copy.
    if (polygon.size() < 3 || MvUndoable::same(polygon.first(), polygon.last()))
        m_points.set(polygon);
    else
        m_points.set(KelboPolygon::makeClosed(polygon));
}

void MvPolygonModel::fitToPoints(QPolygonF points, const QPointF &origin)
{
    if (!MvUndoable::isFinite(origin)) {
        qWarning().noquote() << "[FAIL] polygon not fitted to a non-finite origin";
        return;
    }
    const MvPointList::Fit fit =
        MvPointList::fitAround(MvPointList::finitePoints(std::move(points), "polygon"), origin,
                                  lineWidth());
    setPosition(fit.box.topLeft());
    // The fitted points already match the new box, so the size is set without a content update,
    // which would stretch the old points first.
    setSize(fit.box.size(), false);
    setPolygon(fit.points);
}

void MvPolygonModel::resizeContent(const QSizeF &oldSize, const QSizeF &newSize)
{
    if (!isContentStretchable() || m_points.isEmpty() || oldSize.isEmpty() || newSize.isEmpty())
        return;
    const double w = lineWidth();
    m_points.rescale(MvPointList::bandMap(oldSize.width(), newSize.width(), w, w),
                     MvPointList::bandMap(oldSize.height(), newSize.height(), w, w));
}

void MvPolygonModel::adjustToLineWidth(double oldWidth, double newWidth)
{
    if (!isContentStretchable() || m_points.isEmpty())
        return;
    const double boxW = width();
    const double boxH = height();
    auto fills = [boxW, boxH](double lineWidth) { return lineWidth >= boxW || lineWidth >= boxH; };
    const double clamped = std::min(boxW, boxH) - WidthClearance;
    double a = oldWidth;
    double b = newWidth;
    // In a 100 x 20 box, going from width 4 to 30 uses 19.999 for b, and going back uses 19.999
    // for a, so the two maps mirror each other. Between two filling widths the points stay put.
    if (fills(a)) {
        if (fills(b))
            return;
        a = clamped;
    } else if (fills(b)) {
        b = clamped;
    }
    m_points.rescale(MvPointList::bandMap(boxW, boxW, a, b), MvPointList::bandMap(boxH, boxH, a, b));
}

bool MvPolygonModel::intersectsRect(const QRectF &local) const
{
    return MvSolidShapeModel::intersectsRect(local)
        && KelboPolygon::intersectsRect(m_points.points(), local);
}

bool MvPolygonModel::intersectsPolygon(const QPolygonF &local) const
{
    return MvSolidShapeModel::intersectsPolygon(local)
        && KelboPolygon::intersects(m_points.points(), local);
}

bool MvPolygonModel::applyToModel(MvItemModel *model)
{
    auto *polygon = qobject_cast<MvPolygonModel *>(model);
    // The base copy runs before the cast is checked, so a false result does not mean that the
    // target is untouched.
    if (!MvSolidShapeModel::applyToModel(model) || !polygon)
        return false;
    polygon->setPolygon(m_points.points());
    return true;
}
