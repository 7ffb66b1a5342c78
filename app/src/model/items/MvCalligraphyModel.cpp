/*
 * Keeps a brush stroke's disc centres and radii in step with the item's box and turns them into a
 * fillable path. Fitting first repairs the input lists, then computes the box around the discs,
 * and last stores the points relative to that box's corner. A resize scales both lists together
 * and records them as one undo step holding full copies. The outline is a static function of the
 * two lists and touches no model state.
 */
#include "MvCalligraphyModel.h"

#include <QtDebug>

#include <algorithm> // for min, max
#include <cmath>     // for isfinite, hypot, sqrt
#include <optional>  // for the slope of a join

#include <QRandomGenerator>

#include "KelboPolygon.h"
#include "MvRealList.h"
#include "MvUndoable.h"

MvCalligraphyModel::MvCalligraphyModel(QObject *parent)
    : MvItemModel(parent), m_points(this, [this] { Q_EMIT pointsChanged(); })
{
    setIsFixedAspectRatio(true);
}

void MvCalligraphyModel::setLineColor(const QColor &color)
{
    MvUndoable::assign(this, QStringLiteral("lineColor"), &MvCalligraphyModel::m_lineColor, color,
                       &MvCalligraphyModel::lineColorChanged, MvUndoable::Bump);
}

void MvCalligraphyModel::setPoints(KelboPolygon *points)
{
    // A null pointer is ignored, and so is the model's own polygon, whose points are already in
    // place.
    if (points && points != m_points.polygon())
        setPolygon(points->polygon());
}

void MvCalligraphyModel::setRadiuses(const QList<qreal> &radiuses)
{
    MvRealList::set(this, QStringLiteral("radiuses"), m_radiuses, radiuses,
                    [this](const QList<qreal> &r) { applyRadiuses(r); });
}

void MvCalligraphyModel::applyRadiuses(const QList<qreal> &radiuses)
{
    m_radiuses = radiuses;
    Q_EMIT radiusesChanged();
    bumpRevision();
}

QVariant MvCalligraphyModel::polygonData() const
{
    return m_points.polygon()->data();
}

void MvCalligraphyModel::setPolygonData(const QVariant &data)
{
    m_points.polygon()->setData(data);
}

void MvCalligraphyModel::setPolygon(const QPolygonF &points)
{
    m_points.set(points);
}

bool MvCalligraphyModel::pairDiscs(const QPolygonF &points, const QList<qreal> &radiuses,
                                   const char *what, QPolygonF *outPoints,
                                   QList<qreal> *outRadiuses)
{
    outPoints->clear();
    outRadiuses->clear();
    double lastRadius = DefaultRadius;
    // Too few radii count as a repair and cause a warning; surplus radii are ignored silently.
    bool repaired = radiuses.size() < points.size();
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i < radiuses.size()) {
            // Runs before the point is checked, so a dropped point's radius still serves as
            // padding for later ones. Radii 2, NaN for three finite points become 2, 2, 2.
            if (std::isfinite(radiuses[i]))
                lastRadius = radiuses[i];
            else
                repaired = true;
        }
        const QPointF &p = points[i];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            repaired = true;
            continue;
        }
        // Both lists grow together, so they have equal length on return and each kept point has
        // the radius of its own input index.
        outPoints->append(p);
        outRadiuses->append(lastRadius);
    }
    if (repaired)
        qWarning().noquote() << "[FAIL]" << what << "got" << points.size() << "points and"
                             << radiuses.size() << "radii; unusable values were dropped or padded";
    if (outPoints->isEmpty()) {
        qWarning().noquote() << "[FAIL]" << what << "without points changes nothing";
        return false;
    }
    return true;
}

QRectF MvCalligraphyModel::discBox(const QPolygonF &points, const QList<qreal> &radiuses)
{
    // Needs at least one point and a radius for each, which pairDiscs ensures for both callers.
    // Centres (10, 10) and (20, 10) with radii 2 and 3 give a box from (8, 7) to (23, 13).
    double minX = points[0].x() - radiuses[0];
    double minY = points[0].y() - radiuses[0];
    double maxX = points[0].x() + radiuses[0];
    double maxY = points[0].y() + radiuses[0];
    for (qsizetype i = 1; i < points.size(); ++i) {
        minX = std::min(minX, points[i].x() - radiuses[i]);
        minY = std::min(minY, points[i].y() - radiuses[i]);
        maxX = std::max(maxX, points[i].x() + radiuses[i]);
        maxY = std::max(maxY, points[i].y() + radiuses[i]);
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

void MvCalligraphyModel::fitToPoints(const QPolygonF &points, const QList<qreal> &radiuses)
{
    QPolygonF discs;
    QList<qreal> radii;
    if (!pairDiscs(points, radiuses, "calligraphy fit", &discs, &radii))
        return;
    const QRectF box = discBox(discs, radii);
    setPosition(box.topLeft());
    setSize(box.size(), false);
    // Moves the discs from page to item-local coordinates: with the box corner at (8, 7), a centre
    // at (10, 10) is stored as (2, 3).
    setPolygon(discs.translated(-box.x(), -box.y()));
    setRadiuses(radii);
}

void MvCalligraphyModel::refitToPoints(const QPolygonF &points, const QList<qreal> &radiuses)
{
    QPolygonF discs;
    QList<qreal> radii;
    if (!pairDiscs(points, radiuses, "calligraphy refit", &discs, &radii))
        return;
    const QRectF box = discBox(discs, radii);
    // The centre must be mapped before position and size change, because the discs are given in
    // the item's present local coordinates.
    const QPointF c = mapToPage(box.center());
    // Puts the new box's centre on that page point: centre (100, 50) and size 15 by 6 give the
    // position (92.5, 47).
    setPosition(QPointF(c.x() - box.width() / 2, c.y() - box.height() / 2));
    setSize(box.size(), false);
    setPolygon(discs.translated(-box.x(), -box.y()));
    setRadiuses(radii);
}

void MvCalligraphyModel::resizeContent(const QSizeF &oldSize, const QSizeF &newSize)
{
    // isEmpty rules out zero extents, but tiny and huge ones still overflow (checked below).
    if (!isContentStretchable() || oldSize.isEmpty() || newSize.isEmpty())
        return;
    // Both lists are copied before anything is written, as undo needs the state before the resize.
    const QPolygonF oldPoints = m_points.points();
    const QList<qreal> oldRadiuses = m_radiuses;
    const double sx = newSize.width() / oldSize.width();
    const double sy = newSize.height() / oldSize.height();
    // A disc has one radius and cannot stretch unevenly, so it takes the mean: doubling the width
    // alone gives (2 + 1) / 2 = 1.5, and a radius of 4 becomes 6.
    const double radiusFactor = (sx + sy) / 2;
    QList<qreal> newRadiuses(oldRadiuses.size());
    for (qsizetype i = 0; i < oldRadiuses.size(); ++i)
        newRadiuses[i] = oldRadiuses[i] * radiusFactor;
    const QPolygonF newPoints = MvPointList::mapped(oldPoints, {sx, 0, 0}, {sy, 0, 0});
    // A hostile size ratio overflows: neither points nor radii may become non-finite (the
    // polygon would drop such points and leave the stroke empty).
    if (!MvRealList::isFinite(newRadiuses) || !KelboPolygon::allFinite(newPoints)) {
        MvPointList::warnNonFinite("calligraphy");
        // Undoing the size change rescales the other way, maybe finitely: the content is
        // recorded as it is, so undo and redo come back to it exactly.
        recordResize(oldPoints, oldRadiuses, oldPoints, oldRadiuses);
        return;
    }

    // Setting the points under the guard emits pointsChanged.
    m_points.setQuietly(newPoints);
    // Written directly and not through setRadiuses, so that no separate "radiuses" step is
    // recorded beside the "resize" step.
    m_radiuses = newRadiuses;
    Q_EMIT radiusesChanged();
    bumpRevision();

    recordResize(oldPoints, oldRadiuses, newPoints, newRadiuses);
}

void MvCalligraphyModel::recordResize(const QPolygonF &oldPoints, const QList<qreal> &oldRadiuses,
                                      const QPolygonF &newPoints, const QList<qreal> &newRadiuses)
{
    XTransactionStub *stub = this;
    const QString key = QStringLiteral("resize");
    // The steps capture whole lists by value. Replaying them restores exact numbers, where scaling
    // back by the inverse ratio would gather rounding errors.
    stub->trackDone(key, [this, newPoints, newRadiuses] { replayResize(newPoints, newRadiuses); });
    stub->trackUndo(key, [this, oldPoints, oldRadiuses] { replayResize(oldPoints, oldRadiuses); });
}

void MvCalligraphyModel::replayResize(const QPolygonF &points, const QList<qreal> &radiuses)
{
    m_points.setQuietly(points);
    m_radiuses = radiuses;
    bumpRevision();
    Q_EMIT radiusesChanged();
}

bool MvCalligraphyModel::applyToModel(MvItemModel *model)
{
    auto *stroke = qobject_cast<MvCalligraphyModel *>(model);
    // The base copy runs even when the cast failed, so a target of another type still receives the
    // shared properties.
    if (!MvItemModel::applyToModel(model) || !stroke)
        return false;
    stroke->setLineColor(m_lineColor);
    stroke->setPolygon(m_points.points());
    stroke->setRadiuses(m_radiuses);
    return true;
}

namespace {

bool isUsableOutlineRadius(qreal radius)
{
    return std::isfinite(radius) && radius >= 0;
}

// The slope of a join, or none where it cannot match another (a vertical or empty join).
std::optional<qreal> joinSlopeOf(const QPointF &from, const QPointF &to)
{
    const qreal dx = to.x() - from.x();
    if (dx == 0)
        return std::nullopt;
    return (to.y() - from.y()) / dx;
}

} // namespace

QPainterPath MvCalligraphyModel::outline(const QPolygonF &points, const QList<qreal> &radiuses)
{
    QPainterPath path;
    // Discs and quadrilaterals overlap, and an odd-even fill would leave holes where they do.
    path.setFillRule(Qt::WindingFill);
    const qsizetype n = std::min(points.size(), radiuses.size());
    if (n == 0)
        return path;
    auto radiusAt = [&](qsizetype i) { return isUsableOutlineRadius(radiuses[i]) ? radiuses[i] : 0.0; };

    // c and a are the centre and radius of the last disc kept, from which the next join starts.
    QPointF c = points[0];
    qreal a = radiusAt(0);
    std::optional<qreal> slope = 0.0;  // 0 disables the collinearity test, as none does
    path.addEllipse(c, a, a);
    for (qsizetype i = 1; i < n; ++i) {
        QPointF p = points[i];
        const qreal r = radiusAt(i);
        const std::optional<qreal> joinSlope = joinSlopeOf(c, p);
        // Horizontal joins are exempt, as their slope is 0. For (0, 0), (10, 5), (20, 10.05) the
        // slopes are 0.5 and 0.505, so the third point is nudged. Only the local copy moves, and
        // the random amount means two calls can give slightly different paths.
        if (slope && *slope != 0 && joinSlope && std::abs(*slope - *joinSlope) <= CollinearSlope) {
            QRandomGenerator *random = QRandomGenerator::global();
            const qreal jx = 0.01 + 0.04 * random->generateDouble();
            const qreal jy = 0.01 + 0.04 * random->generateDouble();
            p += QPointF(jx, jy);
        }
        const QPointF previous = c;
        const qreal u = std::hypot(p.x() - c.x(), p.y() - c.y());
        // Otherwise the centres coincide or one disc lies within the other, so no join is needed.
        // The test also keeps u from being 0 and k strictly between -1 and 1, so the root below is
        // real.
        if (u > 0 && u > std::abs(r - a)) {
            const QPointF d = (p - c) / u;
            const QPointF e(-d.y(), d.x());
            const qreal k = (r - a) / u;
            // Makes n1 and n2 unit vectors, which puts the corners on the two circles: radii 3 and
            // 6 at distance 5 give k = 0.6 and s = 0.8.
            const qreal s = std::sqrt(1 - k * k);
            const QPointF n1 = k * d + s * e;
            const QPointF n2 = k * d - s * e;
            // The corners run in the same direction as addEllipse draws, so windings add up in the
            // overlaps and do not cancel out.
            path.addPolygon(QPolygonF{c + a * n1, c + a * n2, p + r * n2, p + r * n1});
            path.closeSubpath();
        }
        // A disc on the same centre that is no larger adds no area. It is skipped and the larger
        // one stays the start of the next join.
        if (!(u == 0 && r <= a)) {
            path.addEllipse(p, r, r);
            c = p;
            a = r;
        }
        // Uses the saved start because c may have moved on to p. A repeated point yields no slope,
        // which turns off the nudge for the next join.
        slope = joinSlopeOf(previous, p);
    }
    return path;
}
