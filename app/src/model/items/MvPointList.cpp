/*
 * Turns polygon edits into undo steps and keeps points in place when their box is resized. An
 * ordinary edit passes through onAboutToChange, which saves the old points, and onChanged, which
 * notifies, bumps and records. Changes made under m_guard stop after the notification, so
 * setRecorded, rescale and replay decide for themselves what to record or bump.
 */
#include "MvPointList.h"

#include <QtDebug>

#include <cmath>   // for isfinite
#include <utility> // for move

#include "KelboPolygon.h"
#include "MvItemModel.h"

namespace {

const QString PointsKey = QStringLiteral("points");

bool isFiniteMap(const MvPointList::AxisMap &m)
{
    return std::isfinite(m.factor) && std::isfinite(m.from) && std::isfinite(m.to);
}

} // namespace

MvPointList::MvPointList(MvItemModel *owner, std::function<void()> notify)
    : m_owner(owner), m_notify(std::move(notify)), m_polygon(new KelboPolygon(owner))
{
    QObject::connect(m_polygon, &KelboPolygon::aboutToChange, owner, [this] { onAboutToChange(); });
    QObject::connect(m_polygon, &KelboPolygon::changed, owner, [this] { onChanged(); });
}

MvPointList::~MvPointList()
{
    // The polygon is a child of the owner and outlives this member by a moment: its signals
    // must not reach a destroyed list.
    QObject::disconnect(m_polygon, nullptr, m_owner, nullptr);
}

const QPolygonF &MvPointList::points() const
{
    return m_polygon->polygon();
}

void MvPointList::set(const QPolygonF &points)
{
    m_polygon->setPolygon(points);
}

void MvPointList::setQuietly(const QPolygonF &points)
{
    // A counter instead of a flag, so a nested quiet change does not lower the guard of the outer
    // one.
    ++m_guard;
    m_polygon->setPolygon(points);
    --m_guard;
}

void MvPointList::setRecorded(const QPolygonF &points)
{
    // Must be a copy: points() returns a reference to the live polygon, which the next line
    // changes.
    const QPolygonF before = this->points();
    setQuietly(points);
    if (before != this->points())
        record(before);
}

void MvPointList::rescale(const AxisMap &x, const AxisMap &y)
{
    const QPolygonF result = mapped(points(), x, y);
    // The maps are tested too, because an empty point list would not reveal a bad factor.
    if (!isFiniteMap(x) || !isFiniteMap(y) || !KelboPolygon::allFinite(result)) {
        warnNonFinite("points");
        pin();
        return;
    }
    setRecorded(result);
}

void MvPointList::pin()
{
    record(points());
}

void MvPointList::warnNonFinite(const char *what)
{
    qWarning().noquote() << "[FAIL] non-finite rescale of" << what << "ignored";
}

MvPointList::AxisMap MvPointList::bandMap(double oldExtent, double newExtent, double oldWidth,
                                          double newWidth)
{
    const double oldBand = oldExtent - oldWidth;
    const double newBand = newExtent - newWidth;
    // Extent 110 to 210 with width 10 gives bands 100 and 200, hence {2, 5, 5}: 5 stays 5 and 105
    // becomes 205. The fuzzy test keeps a band that is only rounding noise from producing a huge
    // factor.
    if (oldBand > 0 && !qFuzzyCompare(oldExtent, oldWidth) && newBand >= 0)
        return {newBand / oldBand, oldWidth / 2, newWidth / 2};
    if (oldExtent > 0)
        return {newExtent / oldExtent, 0, 0};
    return {};
}

QPolygonF MvPointList::mapped(const QPolygonF &points, const AxisMap &x, const AxisMap &y)
{
    QPolygonF result(points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        result[i] = QPointF(x.map(points[i].x()), y.map(points[i].y()));
    return result;
}

QPolygonF MvPointList::finitePoints(QPolygonF points, const char *what)
{
    // The usual case keeps the given points, so that a caller who hands them over pays no copy.
    if (KelboPolygon::allFinite(points))
        return points;
    QPolygonF result;
    result.reserve(points.size());
    for (const QPointF &p : std::as_const(points)) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            result.append(p);
        else
            qWarning().noquote() << "[FAIL] non-finite point dropped from" << what;
    }
    return result;
}

MvPointList::Fit MvPointList::fitAround(QPolygonF points, const QPointF &origin, double lineWidth)
{
    // Points (0, 0) and (10, 0) with origin (100, 50) and width 4 give the box (98, 48, 14, 4) and
    // local points (2, 2) and (12, 2). The bounds are taken before the points move, as the box
    // needs the old ones.
    const QRectF r = points.boundingRect();
    const double w = lineWidth;
    const double h = w / 2;
    // Moved in place: a reader that hands over the points it parsed allocates nothing here.
    points.translate(h - r.x(), h - r.y());
    return {QRectF(r.x() + origin.x() - h, r.y() + origin.y() - h, r.width() + w, r.height() + w),
            std::move(points)};
}

void MvPointList::onAboutToChange()
{
    m_old = points();
}

void MvPointList::onChanged()
{
    if (m_guard > 0) {
        m_notify();
        return;
    }
    m_notify();
    m_owner->bumpRevision();
    record(m_old);
}

void MvPointList::record(const QPolygonF &before)
{
    // Each step holds its own copy of the points, so later edits cannot alter what undo or redo
    // brings back.
    const QPolygonF after = points();
    XTransactionStub *stub = m_owner;
    stub->trackDone(PointsKey, [this, after] { replay(after); });
    stub->trackUndo(PointsKey, [this, before] { replay(before); });
}

void MvPointList::replay(const QPolygonF &points)
{
    // The guard keeps an undo or redo from being recorded as a new edit; it also skips the bump in
    // onChanged, hence the one here.
    setQuietly(points);
    m_owner->bumpRevision();
}
