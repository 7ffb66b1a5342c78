/*
 * Keeps an editable list of finite points and supplies the geometry for outlines and hit tests.
 * Edits go through beginChange() and endChange(), which nest and signal once per outermost pair;
 * whole-list edits reach them through assign(), which skips equal lists. Incoming data is decoded
 * by readVariant() and stripped of non-finite points before it is stored. The static tests treat
 * polygons as closed regions whose boundary belongs to them, rejecting by bounding box before
 * measuring distances. Widened paths are tested segment by segment, and a non-finite path point
 * separates one run from the next.
 */
#include "KelboPolygon.h"

#include <QJSValue>   // for point lists coming from JavaScript
#include <QJsonArray> // for point lists coming from the room codec
#include <QJsonObject>
#include <QJsonValue>
#include <QQuickItem> // for mapPolygon between items
#include <QRegularExpression>
#include <QVarLengthArray> // for the candidate edges of pathIntersects, on the stack
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// tan(pi/8): the half side of the regular octagon circumscribing the unit circle.
constexpr qreal OctagonHalfSide = 0.41421356237309503;
// How far the octagon's corners reach beyond its incircle: sqrt(1 + tan(pi/8)^2).
constexpr qreal OctagonCornerReach = 1.0823922002923940;

// Rejects NaN as well as infinity. The box and distance code below relies on this, because
// comparisons with NaN are false and would quietly distort the result.
bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A width as the hit tests use it: never negative, never NaN or infinite.
qreal halfWidth(qreal width)
{
    return (std::isfinite(width) && width > 0) ? width / 2 : 0;
}

// The polygon without its non-finite points. Shares the data (no copy) when all are finite.
QPolygonF finiteOnly(const QPolygonF &polygon)
{
    // Used directly by the hit tests, which may run often and drop bad points without a warning;
    // the editing methods use withoutNonFinite() instead.
    if (KelboPolygon::allFinite(polygon))
        return polygon;
    QPolygonF kept;
    kept.reserve(polygon.size());
    std::copy_if(polygon.cbegin(), polygon.cend(), std::back_inserter(kept), isFinitePoint);
    return kept;
}

// The same, with a warning naming the caller when points were dropped.
QPolygonF withoutNonFinite(const QPolygonF &polygon, const char *where)
{
    QPolygonF kept = finiteOnly(polygon);
    if (kept.size() != polygon.size())
        qWarning("[FAIL] KelboPolygon::%s: dropped %lld non-finite point(s)", where,
                 qlonglong(polygon.size() - kept.size()));
    return kept;
}

// QPointF's own == is a fuzzy comparison, which could take a tiny move for no change and suppress
// the signals in assign().
bool sameExactly(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y())
            return false;
    }
    return true;
}

// An axis-aligned box with closed sides: boxes that touch meet.
struct Box
{
    qreal minX = 0, minY = 0, maxX = 0, maxY = 0;

    static Box of(const QPointF &a, const QPointF &b)
    {
        return {qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMax(a.x(), b.x()), qMax(a.y(), b.y())};
    }
    // Needs at least one point, because the first one seeds the box. Starting from zeros would
    // pull the origin into every box.
    static Box of(const QPointF *points, qsizetype n)
    {
        Box box{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
        for (qsizetype i = 1; i < n; ++i)
            box.include(points[i]);
        return box;
    }
    static Box of(const QRectF &rect)
    {
        // A rectangle of negative width or height is turned round first, since meets() and
        // contains() assume min <= max.
        const QRectF r = rect.normalized();
        return {r.left(), r.top(), r.right(), r.bottom()};
    }
    void include(const QPointF &p)
    {
        minX = qMin(minX, p.x());
        minY = qMin(minY, p.y());
        maxX = qMax(maxX, p.x());
        maxY = qMax(maxY, p.y());
    }
    Box grown(qreal d) const { return {minX - d, minY - d, maxX + d, maxY + d}; }
    bool meets(const Box &o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool contains(const QPointF &p) const
    {
        return minX <= p.x() && p.x() <= maxX && minY <= p.y() && p.y() <= maxY;
    }
};

// Positive when b lies on one side of a, negative on the other, zero when they are parallel;
// segmentsCross() uses only the sign.
qreal cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

qreal squaredLength(const QPointF &v)
{
    return QPointF::dotProduct(v, v);
}

// Projects p onto the line and clamps the foot to the segment. For p = (3, 4), a = (0, 0), b =
// (10, 0), t is 30 / 100 = 0.3, the foot is (3, 0) and the result 16. Squares are compared
// throughout, which saves the root.
qreal squaredDistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const qreal length2 = squaredLength(ab);
    // A segment without length would divide by zero below, so it is measured as the single point
    // a.
    if (!(length2 > 0))
        return squaredLength(p - a);
    const qreal t = qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0);
    return squaredLength(p - (a + t * ab));
}

// True when the segments cross at a point inside both (touching is left to the distance test).
bool segmentsCross(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    // Each pair of products tells whether the ends of one segment lie on opposite sides of the
    // other. For (0,0)-(4,4) and (0,4)-(4,0) they are 16, -16, -16 and 16, so the segments cross.
    // A product of zero means touching or collinear and gives false here.
    const qreal o1 = cross(b - a, c - a);
    const qreal o2 = cross(b - a, d - a);
    const qreal o3 = cross(d - c, a - c);
    const qreal o4 = cross(d - c, b - c);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

qreal squaredSegmentDistance(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    if (segmentsCross(a, b, c, d))
        return 0;
    // Segments that do not cross are closest at an end of one of them, so four point-to-segment
    // distances cover every case, touching and overlapping included.
    return qMin(qMin(squaredDistanceToSegment(a, c, d), squaredDistanceToSegment(b, c, d)),
                qMin(squaredDistanceToSegment(c, a, b), squaredDistanceToSegment(d, a, b)));
}

// The boundary of a polygon of n points: n edges with the closing one; one point is a single
// degenerate edge, two points one edge.
qsizetype edgeCount(qsizetype n)
{
    return n <= 2 ? qMin<qsizetype>(n, 1) : n;
}

// Odd-even interior test, without the boundary. Needs 3 or more points to find anything.
bool regionContains(const QPointF *poly, qsizetype n, const QPointF &p)
{
    bool inside = false;
    // Counts the edges crossed by a ray from p towards larger x. In the square (0,0), (4,0),
    // (4,4), (0,4), the point (1, 2) has only the edge at x = 4 to its right; one crossing is odd,
    // so it is inside. An area covered twice by a self-crossing outline counts as outside.
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &pi = poly[i];
        const QPointF &pj = poly[j];
        // One end must be strictly below p in y value and the other not, or the reverse, so a
        // vertex level with p is not counted twice. Horizontal edges fail the test, which also
        // keeps the division below from meeting zero.
        if ((pi.y() > p.y()) != (pj.y() > p.y())) {
            const qreal x = (pj.x() - pi.x()) * (p.y() - pi.y()) / (pj.y() - pi.y()) + pi.x();
            if (p.x() < x)
                inside = !inside;
        }
    }
    return n >= 3 && inside;
}

bool onBoundary(const QPointF *poly, qsizetype n, const QPointF &p)
{
    // Exact, without tolerance: only a computed distance of zero counts. The modulo supplies the
    // closing edge, and a single point is paired with itself.
    for (qsizetype i = 0; i < edgeCount(n); ++i) {
        if (squaredDistanceToSegment(p, poly[i], poly[(i + 1) % n]) == 0)
            return true;
    }
    return false;
}

// Closed-region intersection of two finite, non-empty point lists.
bool regionsMeet(const QPointF *a, qsizetype na, const QPointF *b, qsizetype nb)
{
    // Both lists need at least one point: Box::of reads the first and the modulo below divides by
    // the size.
    const Box boxA = Box::of(a, na);
    const Box boxB = Box::of(b, nb);
    if (!boxA.meets(boxB))
        return false;
    for (qsizetype i = 0; i < edgeCount(na); ++i) {
        const QPointF &a0 = a[i];
        const QPointF &a1 = a[(i + 1) % na];
        const Box edgeA = Box::of(a0, a1);
        // An edge outside the other polygon's box cannot touch it, which spares the whole inner
        // loop for distant edges.
        if (!edgeA.meets(boxB))
            continue;
        for (qsizetype j = 0; j < edgeCount(nb); ++j) {
            const QPointF &b0 = b[j];
            const QPointF &b1 = b[(j + 1) % nb];
            if (edgeA.meets(Box::of(b0, b1)) && squaredSegmentDistance(a0, a1, b0, b1) == 0)
                return true;
        }
    }
    // No boundaries touch: either one lies wholly inside the other or they are apart.
    return regionContains(b, nb, a[0]) || regionContains(a, na, b[0]);
}

// Writes the octagonal capsule of segment a-b with half width r into out[0..7].
// The unit direction from a to b, or (1, 0) when they coincide. Ends far apart near the range
// of a double overflow the difference or its square; their halves do not.
QPointF unitDirection(const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const qreal length = std::sqrt(squaredLength(ab));
    if (std::isfinite(length))
        return length > 0 ? ab / length : QPointF(1, 0);
    const QPointF half = b / 2 - a / 2;
    return half / std::hypot(half.x(), half.y());
}

// A coordinate pushed past the range of a double by the outline's reach, brought back to its
// largest finite value: the outline keeps its 8 points and never reads as infinite.
QPointF clampedToFinite(const QPointF &p)
{
    constexpr qreal Largest = std::numeric_limits<qreal>::max();
    return QPointF(std::clamp(p.x(), -Largest, Largest), std::clamp(p.y(), -Largest, Largest));
}

// Requires finite ends and 0 <= r <= DBL_MAX / 2 (what halfWidth gives): every sum below then
// has at most one infinite term and never turns into NaN before the clamp.
void fillLineOutline(QPointF *out, const QPointF &a, const QPointF &b, qreal r)
{
    // For a = (0, 0), b = (10, 0), r = 1 the corners run (-0.41, 1), (10.41, 1), (11, 0.41), (11,
    // -0.41), (10.41, -1), (-0.41, -1), (-1, -0.41), (-1, 0.41). Equal ends give a regular octagon
    // around the point, and r = 0 collapses the corners onto the ends.
    const QPointF d = unitDirection(a, b);
    const QPointF n(-d.y(), d.x());
    const QPointF along = d * r;
    const QPointF side = n * r;
    const qreal t = OctagonHalfSide;
    out[0] = clampedToFinite(a - t * along + side);
    out[1] = clampedToFinite(b + t * along + side);
    out[2] = clampedToFinite(b + along + t * side);
    out[3] = clampedToFinite(b + along - t * side);
    out[4] = clampedToFinite(b + t * along - side);
    out[5] = clampedToFinite(a - t * along - side);
    out[6] = clampedToFinite(a - along - t * side);
    out[7] = clampedToFinite(a - along + t * side);
}

// Booleans and strings are left out although QVariant could convert them, so a list such as ["1",
// "2"] is refused rather than read as coordinates.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Unwraps the containers JavaScript and JSON hand over into plain QVariants.
QVariant plainVariant(const QVariant &value)
{
    // Removes the outer layer only; readPoint() calls this again for each element, since a list
    // may hold wrapped values.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        return value.toJsonValue().toVariant();
    if (value.metaType() == QMetaType::fromType<QJsonArray>())
        return value.toJsonArray().toVariantList();
    if (value.metaType() == QMetaType::fromType<QJsonObject>())
        return value.toJsonObject().toVariantMap();
    return value;
}

// Accepts a point, a map with numeric x and y, or a list of exactly two numbers. On false the
// target is left as it was. Non-finite numbers pass here and are dropped later by
// polygonFromVariant().
bool readPoint(const QVariant &raw, QPointF *point)
{
    const QVariant value = plainVariant(raw);
    switch (value.typeId()) {
    case QMetaType::QPointF:
    case QMetaType::QPoint:
        *point = value.toPointF();
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        const QVariant x = map.value(QStringLiteral("x"));
        const QVariant y = map.value(QStringLiteral("y"));
        if (!isNumber(x) || !isNumber(y))
            return false;
        *point = QPointF(x.toDouble(), y.toDouble());
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList pair = value.toList();
        if (pair.size() != 2 || !isNumber(pair[0]) || !isNumber(pair[1]))
            return false;
        *point = QPointF(pair[0].toDouble(), pair[1].toDouble());
        return true;
    }
    default:
        return false;
    }
}

bool readNumberPairs(const QList<qreal> &numbers, QPolygonF *out)
{
    // An odd count leaves a coordinate without a partner and fails the whole list; 1, 2, 3, 4
    // gives (1, 2) and (3, 4). No numbers at all is valid and gives an empty polygon.
    if (numbers.size() % 2 != 0)
        return false;
    out->reserve(numbers.size() / 2);
    for (qsizetype i = 0; i < numbers.size(); i += 2)
        out->append(QPointF(numbers[i], numbers[i + 1]));
    return true;
}

bool readList(const QVariantList &list, QPolygonF *out)
{
    // Chooses between [1, 2, 3, 4] and [[1, 2], [3, 4]]. Mixing the two styles fails, because a
    // bare number is no point to readPoint(). An empty list goes through the loop below and
    // succeeds with no points.
    const bool flatNumbers = !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), isNumber);
    if (flatNumbers) {
        QList<qreal> numbers;
        numbers.reserve(list.size());
        for (const QVariant &v : list)
            numbers.append(v.toDouble());
        return readNumberPairs(numbers, out);
    }
    out->reserve(list.size());
    for (const QVariant &element : list) {
        QPointF point;
        if (!readPoint(element, &point))
            return false;
        out->append(point);
    }
    return true;
}

bool readText(const QString &text, QPolygonF *out)
{
    // Any mix of blanks and commas separates numbers, so "10,20 30,40" and "10 20 30 40" both give
    // (10, 20) and (30, 40). The pairing comes from position alone, not from the commas.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    QList<qreal> numbers;
    numbers.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        numbers.append(part.toDouble(&ok));
        if (!ok)
            return false;
    }
    return readNumberPairs(numbers, out);
}

bool readVariant(const QVariant &raw, QPolygonF *out)
{
    // Having no data is a valid empty polygon, not an error, so setData() with null clears the
    // list.
    if (!raw.isValid() || raw.isNull())
        return true;
    const QVariant value = plainVariant(raw);
    // Tested again after unwrapping, because a JavaScript or JSON null shows itself as null only
    // then.
    if (!value.isValid() || value.isNull())
        return true;
    if (value.metaType() == QMetaType::fromType<QPolygonF>()) {
        *out = value.value<QPolygonF>();
        return true;
    }
    if (value.metaType() == QMetaType::fromType<QList<QPointF>>()) {
        *out = QPolygonF(value.value<QList<QPointF>>());
        return true;
    }
    if (value.metaType() == QMetaType::fromType<QPolygon>()) {
        *out = QPolygonF(value.value<QPolygon>());
        return true;
    }
    // Takes the points another KelboPolygon holds at this moment; later edits of that object do
    // not follow. Any other QObject type is refused.
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const auto *polygon = qobject_cast<const KelboPolygon *>(value.value<QObject *>());
        if (polygon)
            *out = polygon->polygon();
        return polygon != nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        return readList(value.toList(), out);
    case QMetaType::QString:
        return readText(value.toString(), out);
    default:
        return false;
    }
}

bool isFiniteRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

// Whether the rectangle and its far edges are finite: x + width can overflow although both are
// finite, and then the corners (and normalized()) are not.
bool hasFiniteEdges(const QRectF &rect)
{
    // With x = 1e308 and width = 1e308 both numbers are finite, yet the right edge would be 2e308,
    // beyond a double.
    return isFiniteRect(rect) && std::isfinite(rect.x() + rect.width())
        && std::isfinite(rect.y() + rect.height());
}

// Shared check of the outlines built in a rectangle; false (with a warning) when the rectangle
// does not fit in the range of a double.
bool acceptRect(const char *where, const QRectF &rect)
{
    if (!isFiniteRect(rect)) {
        qWarning("[FAIL] KelboPolygon::%s: the rectangle is not finite", where);
        return false;
    }
    if (!hasFiniteEdges(rect)) {
        qWarning("[FAIL] KelboPolygon::%s: the rectangle reaches beyond the range of coordinates",
                 where);
        return false;
    }
    return true;
}

// Shared checks of the generated outlines; false (with a warning) when nothing can be made.
bool acceptGeneratedOutline(const char *where, const QRectF &rect, int count)
{
    // The bounds keep callers from dividing by zero or allocating without limit. Three points are
    // the least that enclose an area.
    if (count < 3 || count > KelboPolygon::MaxGeneratedPoints) {
        qWarning("[FAIL] KelboPolygon::%s: %d points asked, 3 to %d allowed", where, count,
                 KelboPolygon::MaxGeneratedPoints);
        return false;
    }
    return acceptRect(where, rect);
}

// The point kept within the (normalised) rectangle: rounding near the range of a double must
// not carry a generated vertex past an edge, let alone to infinity.
QPointF clampedTo(const QPointF &p, const QRectF &r)
{
    // std::clamp needs low <= high, hence the demand for a normalised rectangle.
    return QPointF(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

} // namespace

KelboPolygon::KelboPolygon(QObject *parent)
    : QObject(parent)
{
}

KelboPolygon::KelboPolygon(const QPolygonF &points, QObject *parent)
    : QObject(parent)
    , m_points(withoutNonFinite(points, "KelboPolygon"))
{
}

// ---- the point list ---------------------------------------------------------------------------

void KelboPolygon::setPolygon(const QPolygonF &points)
{
    assign(withoutNonFinite(points, "setPolygon"));
}

bool KelboPolygon::setData(const QVariant &data)
{
    bool ok = false;
    // Decoded into a local first, so unreadable data leaves the current points and sends no
    // signal.
    QPolygonF points = polygonFromVariant(data, &ok);
    if (!ok) {
        qWarning("[FAIL] KelboPolygon::setData: unreadable point data of type %s",
                 data.metaType().name() ? data.metaType().name() : "(none)");
        return false;
    }
    assign(std::move(points));
    return true;
}

QPointF KelboPolygon::at(int i) const
{
    // A bad index gives a warning and (0, 0), which a caller cannot tell from a real point at the
    // origin.
    if (i < 0 || i >= count()) {
        qWarning("[FAIL] KelboPolygon::at: index %d out of range (count %d)", i, count());
        return {};
    }
    return m_points[i];
}

void KelboPolygon::append(const QPointF &point)
{
    if (!isFinitePoint(point)) {
        qWarning("[FAIL] KelboPolygon::append: dropped a non-finite point");
        return;
    }
    beginChange();
    m_points.append(point);
    endChange();
}

void KelboPolygon::append(const QPolygonF &points)
{
    // Holds its own reference to the data, so appending a polygon's points to itself still reads
    // the old list while m_points grows.
    const QPolygonF kept = withoutNonFinite(points, "append");
    if (kept.isEmpty())
        return;
    beginChange();
    m_points.append(kept);
    endChange();
}

bool KelboPolygon::replace(int from, int n, const QPolygonF &points)
{
    // Written as a subtraction because from + n could overflow an int. With 5 points, from = 3 and
    // n = 2 is allowed and n = 3 is refused; from = 5 with n = 0 inserts at the end.
    if (from < 0 || n < 0 || from > count() - n) {
        qWarning("[FAIL] KelboPolygon::replace: run %d+%d outside 0..%d", from, n, count());
        return false;
    }
    const QPolygonF kept = withoutNonFinite(points, "replace");
    if (n == 0 && kept.isEmpty())
        return true;
    beginChange();
    // The shared part is overwritten, then the list grows or shrinks by the difference. Replacing
    // 2 points at index 1 with X, Y, Z writes X and Y to 1 and 2, opens a slot at 3 and fills it
    // with Z in the last copy. Replacing 3 points with X alone writes index 1 and removes 2 from
    // index 2.
    const qsizetype overlap = qMin<qsizetype>(n, kept.size());
    std::copy_n(kept.cbegin(), overlap, m_points.begin() + from);
    if (kept.size() > n)
        m_points.insert(from + n, kept.size() - n, QPointF());
    else if (kept.size() < n)
        m_points.remove(from + overlap, n - overlap);
    std::copy(kept.cbegin() + overlap, kept.cend(), m_points.begin() + from + overlap);
    endChange();
    return true;
}

void KelboPolygon::clear()
{
    if (m_points.isEmpty())
        return;
    beginChange();
    m_points.clear();
    endChange();
}

void KelboPolygon::translate(qreal dx, qreal dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        qWarning("[FAIL] KelboPolygon::translate: offset (%g, %g) is not finite", dx, dy);
        return;
    }
    if ((dx == 0 && dy == 0) || m_points.isEmpty())
        return;
    // Moved in a copy and checked before it is stored, so an overflow leaves every point where it
    // was.
    QPolygonF moved = m_points.translated(dx, dy);
    if (!allFinite(moved)) {
        qWarning("[FAIL] KelboPolygon::translate: the offset overflows the coordinates");
        return;
    }
    assign(std::move(moved));
}

void KelboPolygon::scale(qreal sx, qreal sy, qreal d0, qreal d1)
{
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(d0) || !std::isfinite(d1)) {
        qWarning("[FAIL] KelboPolygon::scale: factors (%g, %g) or offsets (%g, %g) not finite", sx,
                 sy, d0, d1);
        return;
    }
    QPolygonF scaled(m_points.size());
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        const QPointF &p = m_points[i];
        // d0 is subtracted before the factor and d1 added after it, on both axes: x = 10 with d0 =
        // 4, sx = 2 and d1 = 1 gives 13. Equal offsets scale about that coordinate; a negative
        // factor mirrors.
        scaled[i] = QPointF((p.x() - d0) * sx + d1, (p.y() - d0) * sy + d1);
    }
    if (!allFinite(scaled)) {
        qWarning("[FAIL] KelboPolygon::scale: the result overflows the coordinates");
        return;
    }
    assign(std::move(scaled));
}

void KelboPolygon::makeClosed()
{
    if (m_points.size() < 2 || isClosed(m_points))
        return;
    append(m_points.first());
}

bool KelboPolygon::containsPoint(const QPointF &point) const
{
    return containsPoint(m_points, point);
}

bool KelboPolygon::intersectsPolygon(const KelboPolygon *other) const
{
    return other && intersects(m_points, other->m_points);
}

void KelboPolygon::beginChange()
{
    // Only the outermost call records the size and announces the change, so several edits inside
    // one pair appear as one. The announcement comes before the edit, while listeners can still
    // read the old points.
    if (m_changeDepth++ == 0) {
        m_countBeforeChange = m_points.size();
        Q_EMIT aboutToChange();
    }
}

void KelboPolygon::endChange()
{
    // Without this check a surplus call would take the depth below zero, and the next
    // beginChange() would no longer see itself as the outermost.
    if (m_changeDepth == 0) {
        qWarning("[FAIL] KelboPolygon::endChange: no change was begun");
        return;
    }
    if (--m_changeDepth > 0)
        return;
    Q_EMIT changed();
    // Compared with the size at the outermost beginChange(), so an append and a removal that
    // cancel out within one pair send changed() only.
    if (m_points.size() != m_countBeforeChange)
        Q_EMIT countChanged();
}

void KelboPolygon::assign(QPolygonF points)
{
    // Setting the same points again sends no signal, which also stops two objects bound to each
    // other from notifying without end.
    if (sameExactly(points, m_points))
        return;
    beginChange();
    m_points = std::move(points);
    endChange();
}

// ---- geometry ---------------------------------------------------------------------------------

bool KelboPolygon::allFinite(const QPolygonF &polygon)
{
    return std::all_of(polygon.cbegin(), polygon.cend(), isFinitePoint);
}

bool KelboPolygon::isClosed(const QPolygonF &polygon)
{
    // Uses QPointF's fuzzy ==, so ends that differ only by rounding count as closed. A single
    // point does not.
    return polygon.size() >= 2 && polygon.first() == polygon.last();
}

QPolygonF KelboPolygon::makeClosed(const QPolygonF &polygon)
{
    if (polygon.size() < 2 || isClosed(polygon))
        return polygon;
    QPolygonF closed = polygon;
    closed.append(polygon.first());
    return closed;
}

QPolygonF KelboPolygon::polygonFromLine(const QPointF &a, const QPointF &b, qreal width)
{
    if (!isFinitePoint(a) || !isFinitePoint(b)) {
        qWarning("[FAIL] KelboPolygon::polygonFromLine: an end point is not finite");
        return {};
    }
    QPolygonF outline(8);
    // width is the full thickness. Zero, negative or non-finite widths become r = 0 and still give
    // 8 points, lying on the segment.
    fillLineOutline(outline.data(), a, b, halfWidth(width));
    return outline;
}

QPolygonF KelboPolygon::polygonFromRect(const QRectF &rect)
{
    if (!acceptRect("polygonFromRect", rect))
        return {};
    // Normalising first makes the corner order the same for rectangles dragged in any direction.
    const QRectF r = rect.normalized();
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

QPolygonF KelboPolygon::polygonFromOval(const QRectF &rect, int count)
{
    if (!acceptGeneratedOutline("polygonFromOval", rect, count))
        return {};
    const QRectF r = rect.normalized();
    const QPointF centre = r.center();
    const qreal rx = r.width() / 2;
    const qreal ry = r.height() / 2;
    QPolygonF outline(count);
    // Starts at the right end and goes on towards larger y. A rectangle (0, 0, 10, 6) with count 4
    // gives, up to rounding, (10, 3), (5, 6), (0, 3), (5, 0). The points lie on the oval, so the
    // edges between them run inside it.
    for (int k = 0; k < count; ++k) {
        const qreal angle = 2 * M_PI * k / count;
        outline[k] = clampedTo(centre + QPointF(rx * std::cos(angle), ry * std::sin(angle)), r);
    }
    return outline;
}

QPolygonF KelboPolygon::polygonFromRegular(const QRectF &rect, int sides)
{
    if (!acceptGeneratedOutline("polygonFromRegular", rect, sides))
        return {};
    // On the unit circle first: odd counts with a vertex straight up, even counts starting at
    // the left end of a horizontal top edge; then stretched so the bounding box is rect.
    const qreal step = 2 * M_PI / sides;
    // For 4 sides the start is -135 degrees, the upper left corner, and the result is the
    // rectangle's own corners. For 3 sides it is straight up.
    const qreal start = (sides % 2 == 1) ? -M_PI / 2 : -M_PI / 2 - step / 2;
    QPolygonF unit(sides);
    for (int k = 0; k < sides; ++k)
        unit[k] = QPointF(std::cos(start + k * step), std::sin(start + k * step));
    const QRectF unitBox = unit.boundingRect();
    const QRectF r = rect.normalized();
    QPolygonF outline(sides);
    for (int k = 0; k < sides; ++k) {
        // Rescales the unit shape's box to 0..1 on each axis. A triangle in (0, 0, 10, 6) becomes
        // (5, 0), (10, 6), (0, 6). With at least 3 sides the unit box has width and height, so
        // neither division meets zero.
        const qreal u = (unit[k].x() - unitBox.left()) / unitBox.width();
        const qreal v = (unit[k].y() - unitBox.top()) / unitBox.height();
        outline[k] = clampedTo(QPointF(r.left() + u * r.width(), r.top() + v * r.height()), r);
    }
    return outline;
}

QPolygonF KelboPolygon::polygonFromVariant(const QVariant &data, bool *ok)
{
    QPolygonF points;
    const bool read = readVariant(data, &points);
    if (ok)
        *ok = read;
    // A failed read may have filled part of the list, so the partial result is thrown away.
    if (!read)
        return {};
    return withoutNonFinite(points, "polygonFromVariant");
}

QPolygonF KelboPolygon::mapPolygon(const QPolygonF &polygon, const QTransform &transform)
{
    return transform.map(polygon);
}

QPolygonF KelboPolygon::mapPolygon(QQuickItem *from, QQuickItem *to, const QPolygonF &polygon)
{
    // Covers two null items as well, so below at least one item is set and a null one stands for
    // scene coordinates.
    if (from == to || polygon.isEmpty())
        return polygon;
    if (from && to)
        return from->itemTransform(to, nullptr).map(polygon);
    if (from)
        return from->itemTransform(nullptr, nullptr).map(polygon); // into the scene
    // Only to is set here. Inverting its scene transform once serves all points; a transform that
    // has no inverse, as with a scale of 0, falls back to mapping point by point.
    bool invertible = false;
    const QTransform fromScene = to->itemTransform(nullptr, nullptr).inverted(&invertible);
    if (invertible)
        return fromScene.map(polygon);
    QPolygonF mapped(polygon.size());
    for (qsizetype i = 0; i < polygon.size(); ++i)
        mapped[i] = to->mapFromScene(polygon[i]);
    return mapped;
}

bool KelboPolygon::containsPoint(const QPolygonF &polygon, const QPointF &point)
{
    if (!isFinitePoint(point))
        return false;
    const QPolygonF poly = finiteOnly(polygon);
    if (poly.isEmpty())
        return false;
    // The odd-even test is undecided on edges, so the boundary is asked separately. It also lets
    // lists of one or two points, which have no interior, be hit.
    return regionContains(poly.constData(), poly.size(), point)
        || onBoundary(poly.constData(), poly.size(), point);
}

bool KelboPolygon::intersectsRect(const QPolygonF &polygon, const QRectF &rect)
{
    if (!isFiniteRect(rect))
        return false;
    const QPolygonF poly = finiteOnly(polygon);
    if (poly.isEmpty())
        return false;
    const QRectF r = rect.normalized();
    // Corners in outline order, so a rectangle of zero width or height still works as a segment or
    // a point.
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    return regionsMeet(poly.constData(), poly.size(), corners, 4);
}

bool KelboPolygon::intersects(const QPolygonF &a, const QPolygonF &b)
{
    const QPolygonF pa = finiteOnly(a);
    const QPolygonF pb = finiteOnly(b);
    if (pa.isEmpty() || pb.isEmpty())
        return false;
    return regionsMeet(pa.constData(), pa.size(), pb.constData(), pb.size());
}

// ---- widened polyline hit tests -------------------------------------------------------------

bool KelboPolygon::pathIntersects(const QPolygonF &path, qreal width, PieceTest test,
                                  const std::optional<QRectF> &targetBounds)
{
    const qreal r = halfWidth(width);
    // The octagon's corners stick out beyond r, so the box is grown by that longer reach; growing
    // by r alone could reject a piece whose corner touches the target.
    const qreal reach = r * OctagonCornerReach;
    const bool bounded = targetBounds.has_value() && isFiniteRect(*targetBounds);
    const Box target = bounded ? Box::of(*targetBounds) : Box();
    QPolygonF piece(8);
    // Skips pieces away from the target when usable bounds were given; otherwise each piece goes
    // to the test. The one 8-point buffer is refilled for each piece.
    auto tryPiece = [&](const QPointF &a, const QPointF &b) {
        if (bounded && !Box::of(a, b).grown(reach).meets(target))
            return false;
        fillLineOutline(piece.data(), a, b, r);
        return test(piece);
    };
    const qsizetype n = path.size();
    bool prevFinite = false;
    bool thisFinite = n > 0 && isFinitePoint(path[0]);
    // For the points A, B, NaN, C the pieces are A-B and the dot C-C. B gets no dot of its own
    // because the piece before already covers it.
    for (qsizetype i = 0; i < n; ++i) {
        const bool nextFinite = i + 1 < n && isFinitePoint(path[i + 1]);
        if (thisFinite) {
            if (nextFinite) {
                if (tryPiece(path[i], path[i + 1]))
                    return true;
            } else if (!prevFinite && tryPiece(path[i], path[i])) { // a lone point is a dot
                return true;
            }
        }
        prevFinite = thisFinite;
        thisFinite = nextFinite;
    }
    return false;
}

bool KelboPolygon::pathIntersects(const QPolygonF &path, qreal width, const QPolygonF &polygon)
{
    const QPolygonF poly = finiteOnly(polygon);
    const qsizetype m = poly.size();
    if (m == 0 || path.isEmpty())
        return false;
    const qreal r = halfWidth(width);
    // This overload measures true distances, so joints and ends are round, unlike the octagonal
    // pieces of the overload above.
    const qreal r2 = r * r;

    // Whole-path rejection against the polygon's box.
    qsizetype first = 0;
    // The first finite point seeds the box and marks the first run; a path without one has nothing
    // to hit.
    while (first < path.size() && !isFinitePoint(path[first]))
        ++first;
    if (first == path.size())
        return false;
    Box pathBox = Box::of(path[first], path[first]);
    bool pathFinite = first == 0;
    for (qsizetype i = first + 1; i < path.size(); ++i) {
        if (isFinitePoint(path[i]))
            pathBox.include(path[i]);
        else
            pathFinite = false;
    }
    pathBox = pathBox.grown(r);
    const Box polyBox = Box::of(poly.constData(), m);
    if (!pathBox.meets(polyBox))
        return false;

    // Only the polygon edges near the path can come within r of it.
    struct Edge
    {
        QPointF a, b;
        Box box;
    };
    QVarLengthArray<Edge, 256> edges;
    for (qsizetype j = 0; j < edgeCount(m); ++j) {
        const QPointF &a = poly[j];
        const QPointF &b = poly[(j + 1) % m];
        const Box box = Box::of(a, b);
        // Thins the edges once for the whole path. The interior tests below still need the full
        // polygon, since an area around the path may have no edge nearby.
        if (box.meets(pathBox))
            edges.append({a, b, box});
    }

    // With width 0 the limit is 0 and only actual contact counts. Each box test spares the
    // distance computation it precedes.
    auto nearBoundary = [&](const QPointF &a, const QPointF &b) {
        const Box segment = Box::of(a, b).grown(r);
        if (!segment.meets(polyBox))
            return false;
        for (const Edge &edge : edges) {
            if (edge.box.meets(segment) && squaredSegmentDistance(a, b, edge.a, edge.b) <= r2)
                return true;
        }
        return false;
    };

    // A connected run of the path that never comes within r of the boundary lies wholly inside
    // or wholly outside the region, so one point per run decides the rest.
    const qsizetype n = path.size();
    if (pathFinite) { // the usual case, without the run bookkeeping
        if (polyBox.contains(path[0]) && regionContains(poly.constData(), m, path[0]))
            return true;
        // One point has no segment, so it is tested as a dot of radius r.
        if (n == 1)
            return nearBoundary(path[0], path[0]);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (nearBoundary(path[i], path[i + 1]))
                return true;
        }
        return false;
    }
    for (qsizetype i = first; i < n; ++i) {
        const QPointF &p = path[i];
        if (!isFinitePoint(p))
            continue;
        const bool startsRun = i == first || !isFinitePoint(path[i - 1]);
        if (startsRun && polyBox.contains(p) && regionContains(poly.constData(), m, p))
            return true;
        const bool nextFinite = i + 1 < n && isFinitePoint(path[i + 1]);
        // A run of a single point is tested as a dot. The last point of a longer run needs
        // nothing, because the segment before it ends there.
        if (nextFinite ? nearBoundary(p, path[i + 1]) : (startsRun && nearBoundary(p, p)))
            return true;
    }
    return false;
}

bool KelboPolygon::pathContains(const QPolygonF &path, qreal width, const QPointF &point)
{
    if (!isFinitePoint(point))
        return false;
    const qreal r = halfWidth(width);
    const qreal r2 = r * r;
    // Growing the probe once gives the same rejection as growing the box of every segment.
    const Box probe = Box::of(point, point).grown(r);
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &p = path[i];
        if (!isFinitePoint(p))
            continue;
        const bool nextFinite = i + 1 < n && isFinitePoint(path[i + 1]);
        // Without a finite successor the point is measured as a dot, which covers lone points; at
        // the end of a run it merely repeats the end already tested.
        const QPointF &q = nextFinite ? path[i + 1] : p;
        // For the path (0,0)-(10,0) of width 4, r2 is 4: (5, 2) has squared distance 4 and hits,
        // while (5, 2.1) fails at the box test. (12, 0) hits as well, through the round end.
        if (Box::of(p, q).meets(probe) && squaredDistanceToSegment(point, p, q) <= r2)
            return true;
    }
    return false;
}
