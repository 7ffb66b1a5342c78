#include "MvPolylineModel.h"

#include <QLineF>
#include <QtDebug>

#include <cmath>   // for isfinite, sqrt
#include <utility> // for move

#include "KelboPolygon.h"
#include "MvUndoable.h"

namespace {

// Two points at most this far apart are a dot, drawn as a short diagonal.
const double DotDistance = std::sqrt(0.5);
const QPointF DotOffset(0.5, 0.5);

bool isDot(const QPolygonF &points)
{
    return points.size() == 2 && QLineF(points[0], points[1]).length() <= DotDistance;
}

} // namespace

MvPolylineModel::MvPolylineModel(QObject *parent)
    : MvStrokeShapeModel(parent), m_points(this, [this] { Q_EMIT pointsChanged(); })
{
    setIsFixedAspectRatio(true);
}

void MvPolylineModel::setPoints(KelboPolygon *points)
{
    if (points && points != m_points.polygon())
        setPolygon(points->polygon());
}

QVariant MvPolylineModel::polygonData() const
{
    return m_points.polygon()->data();
}

void MvPolylineModel::setPolygonData(const QVariant &data)
{
    m_points.polygon()->setData(data);
}

void MvPolylineModel::setPolygon(const QPolygonF &points)
{
    m_points.set(points);
}

void MvPolylineModel::setIsFreehand(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isFreehand"), &MvPolylineModel::m_isFreehand, on,
                       &MvPolylineModel::isFreehandChanged, MvUndoable::Bump);
}

void MvPolylineModel::setIsMarker(bool on)
{
    MvUndoable::assign(this, QStringLiteral("isMarker"), &MvPolylineModel::m_isMarker, on,
                       &MvPolylineModel::isMarkerChanged, MvUndoable::Bump);
}

void MvPolylineModel::fitToPoints(QPolygonF points, const QPointF &origin)
{
    if (!MvUndoable::isFinite(origin)) {
        qWarning().noquote() << "[FAIL] polyline not fitted to a non-finite origin";
        return;
    }
    const MvPointList::Fit fit =
        MvPointList::fitAround(MvPointList::finitePoints(std::move(points), "polyline"), origin,
                                  lineWidth());
    setPosition(fit.box.topLeft());
    setSize(fit.box.size(), false);
    setPolygon(fit.points);
}

void MvPolylineModel::refitToPoints(const QPolygonF &points)
{
    const QPolygonF finite = MvPointList::finitePoints(points, "polyline");
    const QRectF r = finite.boundingRect();
    const QPointF c = mapToPage(r.center());
    const double w = lineWidth();
    const double h = w / 2;
    setPosition(QPointF(c.x() - r.width() / 2 - h, c.y() - r.height() / 2 - h));
    setSize(QSizeF(r.width() + w, r.height() + w), false);
    setPolygon(finite.translated(h - r.x(), h - r.y()));
}

void MvPolylineModel::resizeContent(const QSizeF &oldSize, const QSizeF &newSize)
{
    if (!isContentStretchable() || oldSize.isEmpty() || newSize.isEmpty())
        return;
    const double ratioX = newSize.width() / oldSize.width();
    const double ratioY = newSize.height() / oldSize.height();
    const double w = lineWidth();
    const double newWidth = (ratioX + ratioY) / 2 * w;
    // A hostile size ratio must not reach the width or the points (the polygon would drop
    // every non-finite point and leave the stroke empty): the content stays as it is.
    if (!std::isfinite(newWidth)) {
        keepContent();
        return;
    }
    if (m_points.isEmpty()) {
        setLineWidth(newWidth, false);
        return;
    }

    // Inside the band the line leaves free; a box only as wide as its line (a straight
    // vertical or horizontal stroke), or one the new line would overfill, keeps the plain
    // ratio on that axis instead of dividing by zero or mirroring the points.
    auto axis = [w, newWidth](double oldExtent, double newExtent, double ratio) {
        const double oldBand = oldExtent - w;
        const double newBand = newExtent - newWidth;
        const bool band = !qFuzzyCompare(oldExtent, w) && oldBand > 0 && newBand >= 0;
        return MvPointList::AxisMap{band ? newBand / oldBand : ratio, w / 2, newWidth / 2};
    };
    const QPolygonF before = m_points.points();
    QPolygonF after = MvPointList::mapped(before, axis(oldSize.width(), newSize.width(), ratioX),
                                          axis(oldSize.height(), newSize.height(), ratioY));
    if (isDot(before))
        after[1] = after[0] + DotOffset;
    if (!KelboPolygon::allFinite(after)) {
        keepContent();
        return;
    }
    setLineWidth(newWidth, false);
    m_points.setRecorded(after);
}

void MvPolylineModel::keepContent()
{
    MvPointList::warnNonFinite("polyline");
    // Undoing the size change runs this rescale the other way, where the ratio may well be
    // finite: the pinned values bring width and points back exactly.
    pinLineWidth();
    m_points.pin();
}

void MvPolylineModel::adjustToLineWidth(double oldWidth, double newWidth)
{
    if (m_points.isGuarded() || !isContentStretchable() || m_points.isEmpty())
        return;
    // The box is unchanged: an axis whose band would vanish or turn over keeps its points.
    m_points.rescale(MvPointList::bandMap(width(), width(), oldWidth, newWidth),
                     MvPointList::bandMap(height(), height(), oldWidth, newWidth));
}

bool MvPolylineModel::intersectsPoint(const QPointF &local) const
{
    if (!MvStrokeShapeModel::intersectsPoint(local))
        return false;
    return KelboPolygon::pathIntersects(
        m_points.points(), lineWidth(),
        [&local](const QPolygonF &piece) { return KelboPolygon::containsPoint(piece, local); },
        QRectF(local, QSizeF(0, 0)));
}

bool MvPolylineModel::intersectsRect(const QRectF &local) const
{
    return intersectsPolygon(KelboPolygon::polygonFromRect(local));
}

bool MvPolylineModel::intersectsPolygon(const QPolygonF &local) const
{
    const QRectF bounds = local.boundingRect();
    if (!KelboPolygon::boxesTouch(bounds, QRectF(QPointF(0, 0), size())))
        return false;
    if (!MvStrokeShapeModel::intersectsPolygon(local))
        return false;
    return KelboPolygon::pathIntersects(
        m_points.points(), lineWidth(),
        [&local](const QPolygonF &piece) { return KelboPolygon::intersects(piece, local); },
        bounds);
}

bool MvPolylineModel::applyToModel(MvItemModel *model)
{
    auto *polyline = qobject_cast<MvPolylineModel *>(model);
    if (!MvStrokeShapeModel::applyToModel(model) || !polyline)
        return false;
    polyline->setPolygon(m_points.points());
    polyline->setIsFreehand(m_isFreehand);
    polyline->setIsMarker(m_isMarker);
    return true;
}
