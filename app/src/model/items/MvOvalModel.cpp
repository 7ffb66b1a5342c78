/*
 * Hit-tests an ellipse by first asking the cheaper box test, then the exact equation for points or
 * a polygon for areas.
 */
#include "MvOvalModel.h"

#include "KelboPolygon.h"

MvOvalModel::MvOvalModel(QObject *parent) : MvSolidShapeModel(parent) {}

bool MvOvalModel::intersectsPoint(const QPointF &local) const
{
    // The box test also rules out a box without area, so the radii below are positive.
    if (!MvSolidShapeModel::intersectsPoint(local))
        return false;
    // In a 40 x 20 box the point (38, 18) gives dx 0.9 and dy 0.8; 0.81 + 0.64 exceeds 1, so it
    // misses.
    const double rx = width() / 2;
    const double ry = height() / 2;
    const double dx = (local.x() - rx) / rx;
    const double dy = (local.y() - ry) / ry;
    return dx * dx + dy * dy <= 1;
}

bool MvOvalModel::intersectsRect(const QRectF &local) const
{
    return intersectsPolygon(KelboPolygon::polygonFromRect(local));
}

bool MvOvalModel::intersectsPolygon(const QPolygonF &local) const
{
    if (!MvSolidShapeModel::intersectsPolygon(local))
        return false;
    const QPolygonF ellipse =
        KelboPolygon::polygonFromOval(QRectF(QPointF(0, 0), size()), OutlinePoints);
    return KelboPolygon::intersects(ellipse, local);
}

bool MvOvalModel::isCircle() const
{
    // The comparison is relative, so tiny rounding differences pass; two zero sides also count as
    // a circle.
    return qFuzzyCompare(width(), height());
}

bool MvOvalModel::applyToModel(MvItemModel *model)
{
    return MvSolidShapeModel::applyToModel(model) && qobject_cast<MvOvalModel *>(model);
}
