#include "KelboPathShape.h"

#include "KelboPolygon.h"
#include "NanoPainter.h"

#include <algorithm>  // for min, max
#include <cmath>      // for abs, isfinite, hypot, sqrt
#include <utility>    // for pair
#include <vector>     // for the simplification's work list

namespace {

bool onBoundsEdge(const QPointF &p, const QRectF &bounds)
{
    return p.x() <= bounds.left() || p.x() >= bounds.right() || p.y() <= bounds.top()
        || p.y() >= bounds.bottom();
}

qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const qreal length2 = QPointF::dotProduct(d, d);
    if (length2 <= 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    const qreal t = std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The simplification (Ramer-Douglas-Peucker over index runs) keeps, in each run, the inner point
// farthest from the run's chord (the first of equals) when it lies beyond the tolerance, and
// splits the run there.
//
// Measuring every point with distanceToSegment is what costs (hypot and a division per point,
// n log n of them for a stroke whose points all stay). Each point first gets a cheap key instead:
// its squared distance from the chord times the chord's squared length, made of products only.
// Only the points whose key comes within a rounding margin of the largest are measured exactly,
// and the farthest of those is the farthest of all: the kept points are exactly those that
// measuring every point keeps.

// Distances closer than this to the largest may round either way, so those points are measured.
// Both measures err by a few units in the last place of the coordinates; the margin is far
// wider. 0 (measure every point) when the coordinates are not finite, or so large or small that
// the keys' products could over- or underflow.
qreal roundingMargin(const QPolygonF &points)
{
    qreal largest = 0;
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return 0;
        largest = std::max({largest, std::abs(p.x()), std::abs(p.y())});
    }
    return largest >= 1e-50 && largest <= 1e50 ? 1e-10 * largest : 0;
}

// Fills the keys of the inner points of (first, last) and answers the key below which a point
// cannot be the farthest; -1 when every point must be measured.
qreal fillChordKeys(const QPolygonF &points, qsizetype first, qsizetype last, qreal margin,
                    std::vector<qreal> &keys)
{
    const QPointF a = points[first];
    const QPointF b = points[last];
    const QPointF d = b - a;
    const qreal length2 = QPointF::dotProduct(d, d);
    // A chord this short would let the keys of near points underflow.
    if (margin <= 0 || (length2 > 0 && length2 < 1e-100))
        return -1;
    // A closed run (a == b) measures the distance from a.
    const qreal scale = length2 > 0 ? length2 : 1;
    qreal largest = 0;
    for (qsizetype i = first + 1; i < last; ++i) {
        const QPointF p = points[i] - a;
        const qreal along = QPointF::dotProduct(p, d);
        qreal key;
        if (length2 <= 0 || along <= 0) {
            key = QPointF::dotProduct(p, p) * scale;
        } else if (along >= length2) {
            const QPointF q = points[i] - b;
            key = QPointF::dotProduct(q, q) * length2;
        } else {
            const qreal cross = p.x() * d.y() - p.y() * d.x();
            key = cross * cross;
        }
        keys[size_t(i)] = key;
        largest = std::max(largest, key);
    }
    const qreal reach = std::sqrt(largest / scale) - margin;
    return reach > 0 ? reach * reach * scale : -1;
}

// The inner point of (first, last) farthest from the chord and its distance; index -1 when the
// run has no inner point. `keys` is scratch space of the polygon's size.
std::pair<qsizetype, qreal> farthestFromChord(const QPolygonF &points, qsizetype first,
                                              qsizetype last, qreal margin,
                                              std::vector<qreal> &keys)
{
    const qreal threshold = fillChordKeys(points, first, last, margin, keys);
    const QPointF a = points[first];
    const QPointF b = points[last];
    qsizetype index = -1;
    qreal farthest = -1;
    for (qsizetype i = first + 1; i < last; ++i) {
        if (threshold > 0 && keys[size_t(i)] < threshold)
            continue;
        const qreal d = distanceToSegment(points[i], a, b);
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    return {index, farthest};
}

}  // namespace

KelboPathShape::KelboPathShape(QQuickItem *parent)
    : KelboShape(parent)
    , m_polygon(new KelboPolygon(this))
{
    connect(m_polygon, &KelboPolygon::changed, this, &KelboPathShape::onPolygonChanged);
}

KelboPathShape::~KelboPathShape() = default;

void KelboPathShape::setPoints(KelboPolygon *points)
{
    if (points == m_polygon)
        return;
    if (!points)
        m_polygon->clear();
    else
        m_polygon->setPolygon(points->polygon());
}

void KelboPathShape::setStartTip(int tip)
{
    if (tip == m_startTip)
        return;
    m_startTip = tip;
    Q_EMIT startTipChanged();
}

void KelboPathShape::setEndTip(int tip)
{
    if (tip == m_endTip)
        return;
    m_endTip = tip;
    Q_EMIT endTipChanged();
}

void KelboPathShape::setEndItem(QQuickItem *item)
{
    if (item == m_endItem)
        return;
    if (m_endItem) {
        disconnect(m_endItem, nullptr, this, nullptr);
        if (m_endItem->parentItem() == this)
            m_endItem->setParentItem(nullptr);
    }
    m_endItem = item;
    if (item) {
        item->setParentItem(this);
        connect(item, &QQuickItem::widthChanged, this, &KelboPathShape::placeEndItem);
        connect(item, &QQuickItem::heightChanged, this, &KelboPathShape::placeEndItem);
    }
    placeEndItem();
    Q_EMIT endItemChanged();
}

void KelboPathShape::placeEndItem()
{
    if (!m_endItem)
        return;
    if (m_polygon->isEmpty()) {
        m_endItem->setVisible(false);
        return;
    }
    const QPointF last = m_polygon->polygon().last();
    m_endItem->setPosition(last - QPointF(m_endItem->width() / 2, m_endItem->height() / 2));
    m_endItem->setVisible(true);
}

void KelboPathShape::onPolygonChanged()
{
    if (!m_editing)
        m_boundsValid = false;
    markNodeDirty();
    placeEndItem();
    Q_EMIT pointsChanged();
}

bool KelboPathShape::isTranslationOnly() const
{
    return rotation() == 0 && scale() == 1;
}

void KelboPathShape::addPointFrom(QQuickItem *source, const QPointF &pos)
{
    replacePolygonFrom(source, -1, 0, QPolygonF{pos});
}

void KelboPathShape::addPolygonFrom(QQuickItem *source, const QPolygonF &points)
{
    replacePolygonFrom(source, -1, 0, points);
}

void KelboPathShape::setPolygonFrom(QQuickItem *source, const QPolygonF &points)
{
    if (points.isEmpty())
        clearPoints();
    else
        replacePolygonFrom(source, 0, m_polygon->count(), points);
}

void KelboPathShape::replacePolygonFrom(QQuickItem *source, int start, int count,
                                        const QPolygonF &points)
{
    const int size = m_polygon->count();
    if (start < 0)
        start = size;
    count = std::max(count, 0);
    if (qint64(start) + count > size || (points.isEmpty() && count == 0))
        return;
    if (!KelboPolygon::allFinite(points)) {
        qWarning("[FAIL] KelboPathShape::replacePolygonFrom: a point is not finite");
        return;
    }
    // A fresh shape starts upright, so the box can follow the points.
    if (size == 0 && rotation() != 0)
        setRotation(0);
    const QPolygonF local = source == this ? points : KelboPolygon::mapPolygon(source, this, points);
    if (!KelboPolygon::allFinite(local)) {
        qWarning("[FAIL] KelboPathShape::replacePolygonFrom: the points do not map into the shape");
        return;
    }

    // Removing an extreme point may shrink the bounds; only then are they measured again.
    bool measure = !m_boundsValid && count < size;
    for (int i = start; i < start + count && !measure && count < size; ++i)
        measure = onBoundsEdge(m_polygon->polygon().at(i), m_bounds);

    m_editing = true;
    m_polygon->beginChange();
    m_polygon->replace(start, count, local);
    if (m_polygon->isEmpty()) {
        m_boundsValid = false;
        setSize(QSizeF(0, 0));
    } else {
        QRectF bounds = local.boundingRect();
        if (measure)
            bounds = m_polygon->boundingRect();
        else if (count < size)
            bounds = local.isEmpty() ? m_bounds : KelboPolygon::unitedBounds(m_bounds, bounds);
        fitToPoints(bounds);
    }
    m_polygon->endChange();
    m_editing = false;
}

void KelboPathShape::fitToPoints(const QRectF &pointBounds)
{
    m_bounds = pointBounds;
    m_boundsValid = true;
    if (!isTranslationOnly())
        return;
    const qreal h = strokeWidth() / 2;
    const QRectF box = pointBounds.adjusted(-h, -h, h, h);
    const QPointF shift = box.topLeft();
    if (!shift.isNull()) {
        for (QPointF &p : m_polygon->editablePolygon())
            p -= shift;
        m_bounds.translate(-shift);
        setPosition(position() + shift);
    }
    setSize(box.size());
}

void KelboPathShape::clearPoints()
{
    if (m_polygon->isEmpty())
        return;
    m_editing = true;
    m_polygon->beginChange();
    m_polygon->clear();
    m_boundsValid = false;
    setSize(QSizeF(0, 0));
    m_polygon->endChange();
    m_editing = false;
}

QPolygonF KelboPathShape::simplified(const QPolygonF &points, qreal tolerance)
{
    const qsizetype n = points.size();
    if (n < 3)
        return points;
    std::vector<bool> keep(size_t(n), false);
    keep.front() = keep.back() = true;
    const qreal margin = roundingMargin(points);
    std::vector<qreal> keys(static_cast<size_t>(n));
    // Work list of runs (first, last) whose inner points are still undecided.
    std::vector<std::pair<qsizetype, qsizetype>> runs{{0, n - 1}};
    while (!runs.empty()) {
        const auto [first, last] = runs.back();
        runs.pop_back();
        const auto [index, farthest] = farthestFromChord(points, first, last, margin, keys);
        if (index < 0 || farthest <= tolerance)
            continue;
        keep[size_t(index)] = true;
        runs.emplace_back(first, index);
        runs.emplace_back(index, last);
    }
    QPolygonF result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (keep[size_t(i)])
            result.append(points[i]);
    }
    return result;
}

void KelboPathShape::simplifyPoints(qreal tolerance)
{
    if (!std::isfinite(tolerance) || tolerance < 0) {
        qWarning("[FAIL] KelboPathShape::simplifyPoints: tolerance %g refused", tolerance);
        return;
    }
    const QPolygonF result = simplified(m_polygon->polygon(), tolerance);
    if (result.size() != m_polygon->count())
        m_polygon->setPolygon(result);
}

bool KelboPathShape::intersectsPolygon(KelboPolygon *polygon) const
{
    return polygon && intersectsPolygon(polygon->polygon());
}

bool KelboPathShape::intersectsPolygon(const QPolygonF &polygon) const
{
    const QPolygonF &points = m_polygon->polygon();
    if (polygon.isEmpty() || points.isEmpty())
        return false;
    if (KelboPolygon::pathIntersects(points, strokeWidth(), polygon))
        return true;
    return isFillVisible() && KelboPolygon::intersects(points, polygon);
}

bool KelboPathShape::contains(const QPointF &point) const
{
    const QPolygonF &points = m_polygon->polygon();
    if (points.isEmpty())
        return false;
    if (KelboPolygon::pathContains(points, strokeWidth(), point))
        return true;
    return isFillVisible() && KelboPolygon::containsPoint(points, point);
}

bool KelboPathShape::canFill() const
{
    return m_polygon->count() >= 3 && KelboPolygon::isClosed(m_polygon->polygon());
}

bool KelboPathShape::hasGeometry() const
{
    return !m_polygon->isEmpty();
}

void KelboPathShape::addGeometry(NanoPainter *painter)
{
    painter->addPolygon(m_polygon->polygon());
}
