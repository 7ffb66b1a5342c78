#pragma once

#include <QList>      // for the QML point list
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform> // for mapPolygon
#include <QVariant>   // for data()/setData()

#include <algorithm>   // for the box helpers' min and max
#include <optional>    // for the piece test's target box
#include <type_traits> // for the piece test's callable adapter

class QQuickItem;

// A point list with change notification, plus the polygon geometry that shapes, item models,
// erasers and the lasso share.
//
// The object: an editable QPolygonF. Every edit that changes the list is framed by
// aboutToChange() (the old points are still readable) and changed() (the new points are in
// place); countChanged() follows changed() when the number of points differs. Setting an equal
// list, clearing an empty one or an edit with nothing to do emits nothing. Points that are not finite never enter the list: they are dropped with a
// "[FAIL]" warning, so no caller ever reads NaN or infinity back.
//
// The geometry (static functions): outline builders that return OPEN outlines (the first vertex
// is not repeated; makeClosed() appends it), exact intersection tests without QPainterPath, and
// the hit test of a widened polyline. Degenerate input (empty lists, single points, empty
// rectangles, zero, negative or non-finite widths, non-finite coordinates) never crashes and never
// yields NaN: widths are clamped to [0, inf) with non-finite read as 0, non-finite points are
// skipped, and a request that cannot be honoured gives an empty polygon with a "[FAIL]" warning.
//
// Intersection tests treat polygons as closed regions with the odd-even fill rule, bounded by
// the implicit closing edge; touching boundaries count as intersecting. A polygon of one point is
// that point, of two points that segment.
class KelboPolygon : public QObject
{
    Q_OBJECT
    // The points as a QML list of points; writing replaces the whole list.
    Q_PROPERTY(QList<QPointF> points READ points WRITE setPoints NOTIFY changed)
    // The points as a QVariant holding a QPolygonF; writing parses any form setData() accepts.
    Q_PROPERTY(QVariant data READ data WRITE setData NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(QRectF boundingRect READ boundingRect NOTIFY changed)

public:
    // Most points a generated outline (oval, regular polygon) may have: a bound on the memory a
    // count from a document or from QML can claim.
    static constexpr int MaxGeneratedPoints = 65536;

    explicit KelboPolygon(QObject *parent = nullptr);
    explicit KelboPolygon(const QPolygonF &points, QObject *parent = nullptr);

    // ---- the point list -------------------------------------------------------------------

    const QPolygonF &polygon() const { return m_points; }
    // Replaces the list (non-finite points dropped). No signals when the new list equals the
    // old one exactly (no fuzzy comparison: tiny edits are kept).
    void setPolygon(const QPolygonF &points);

    QList<QPointF> points() const { return m_points; }
    void setPoints(const QList<QPointF> &points) { setPolygon(QPolygonF(points)); }

    // A QVariant holding a QPolygonF.
    QVariant data() const { return QVariant::fromValue(m_points); }
    // Parses data with polygonFromVariant() and sets the result. Unreadable data logs "[FAIL]",
    // leaves the list unchanged and returns false; an invalid or null QVariant empties the list.
    bool setData(const QVariant &data);

    int count() const { return int(m_points.size()); }
    bool isEmpty() const { return m_points.isEmpty(); }
    // Precondition: 0 <= i < count().
    const QPointF &operator[](int i) const { return m_points[i]; }
    // Out of range gives (0, 0) and a warning.
    Q_INVOKABLE QPointF at(int i) const;
    QRectF boundingRect() const { return m_points.boundingRect(); }

    Q_INVOKABLE void append(const QPointF &point);
    void append(const QPolygonF &points);
    // Replaces n points from index `from` by `points`: from == count() and n == 0 appends,
    // empty `points` removes. Costs O(points given + points after the run), so editing the tail
    // of a long stroke stays cheap. Out-of-range arguments log "[FAIL]" and change nothing.
    bool replace(int from, int n, const QPolygonF &points);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void translate(qreal dx, qreal dy);
    // Maps every point (x, y) to ((x - d0) * sx + d1, (y - d0) * sy + d1). Non-finite factors or
    // results log "[FAIL]" and change nothing.
    Q_INVOKABLE void scale(qreal sx, qreal sy, qreal d0 = 0, qreal d1 = 0);
    // Appends the first point unless the list is already closed (see the static form).
    Q_INVOKABLE void makeClosed();

    Q_INVOKABLE bool containsPoint(const QPointF &point) const;
    Q_INVOKABLE bool intersectsRect(const QRectF &rect) const { return intersectsRect(m_points, rect); }
    Q_INVOKABLE bool intersectsPolygon(const KelboPolygon *other) const;

    // Direct edits for callers that change many points at once (a shape appending a point and
    // shifting the others). beginChange() emits aboutToChange(), endChange() emits changed() and,
    // when the number differs, countChanged(). Pairs nest: only the outermost pair signals.
    // Between them editablePolygon() may be changed freely; the caller keeps points finite.
    void beginChange();
    void endChange();
    QPolygonF &editablePolygon() { return m_points; }

    // ---- geometry -------------------------------------------------------------------------

    // The polygon with its first point appended at the end, unless it has fewer than 2 points
    // or its last point already equals the first (fuzzy comparison): closing twice changes
    // nothing.
    static QPolygonF makeClosed(const QPolygonF &polygon);
    static bool isClosed(const QPolygonF &polygon);

    // The outline of the segment a-b widened to `width`: an octagonal capsule circumscribing the
    // round-capped stroke, so every point within width/2 of the segment is inside and no point
    // is farther than 1.083 * width/2 from it. 8 points; a == b gives the octagon around the point,
    // width 0 the segment itself (degenerate, finite). Near the range of a double (ends close to
    // its limits, huge widths) a vertex that would overflow is clamped to the largest finite
    // coordinate, so the outline keeps its 8 points and stays finite.
    static QPolygonF polygonFromLine(const QPointF &a, const QPointF &b, qreal width);
    // The rectangle's corners (normalised): top-left, top-right, bottom-right, bottom-left. A
    // rectangle that is not finite, or whose far edge (x + width, y + height) overflows, gives an
    // empty polygon and "[FAIL]".
    static QPolygonF polygonFromRect(const QRectF &rect);
    // `count` points on the ellipse inscribed in rect, starting at the right end of the
    // horizontal axis and running clockwise on screen (y down). count < 3 or above
    // MaxGeneratedPoints, or a rect that polygonFromRect refuses, gives an empty polygon and
    // "[FAIL]". Every point lies within the rect.
    static QPolygonF polygonFromOval(const QRectF &rect, int count = 24);
    // A regular n-gon stretched so that its bounding box is rect. Odd n stand on a base with a
    // vertex at the top centre (triangle, pentagon); even n have a flat top and bottom edge
    // (square = the rect, hexagon with vertices at the left and right ends, octagon with flat
    // sides). Clockwise on screen from the top. Limits as polygonFromOval.
    static QPolygonF polygonFromRegular(const QRectF &rect, int sides);
    // Reads a point list from the forms documents, the room codec and QML pass:
    //  - a QPolygonF, a QList<QPointF>, a KelboPolygon*;
    //  - a list (QVariantList, QJsonArray, JavaScript array) of points, where a point is a
    //    QPointF/QPoint, an object with numeric "x" and "y", or a list of two numbers;
    //  - a flat list of an even number of numbers (x0, y0, x1, y1, ...);
    //  - a text of numbers separated by blanks and/or commas, taken in pairs ("0,0 10,0").
    // An invalid or null QVariant is the empty list. Anything else, a point that is not a point
    // or an odd number count, gives an empty polygon with *ok false; setData() logs that
    // failure, this function does not. Non-finite points are dropped with a "[FAIL]" warning.
    static QPolygonF polygonFromVariant(const QVariant &data, bool *ok = nullptr);

    static QPolygonF mapPolygon(const QPolygonF &polygon, const QTransform &transform);
    // Maps the polygon from `from`'s coordinates into `to`'s (a null item stands for the scene),
    // computing the item transform once rather than per point.
    static QPolygonF mapPolygon(QQuickItem *from, QQuickItem *to, const QPolygonF &polygon);

    // Box helpers for closed rectangles, where a box of zero width or height (that of a single
    // point, a straight stroke) still counts. Inline: the eraser and the stroke edits call them
    // once per point or segment.
    //
    // The smallest box holding both (QRectF::united drops a box of size 0).
    static QRectF unitedBounds(const QRectF &a, const QRectF &b)
    {
        const qreal left = std::min(a.left(), b.left());
        const qreal top = std::min(a.top(), b.top());
        const qreal right = std::max(a.right(), b.right());
        const qreal bottom = std::max(a.bottom(), b.bottom());
        return QRectF(left, top, right - left, bottom - top);
    }
    // Whether the boxes share a point (QRectF::intersects refuses a box without area): a cheap
    // rejection before the exact tests.
    static bool boxesTouch(const QRectF &a, const QRectF &b)
    {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom()
            && b.top() <= a.bottom();
    }
    // Whether every point has finite coordinates.
    static bool allFinite(const QPolygonF &polygon);

    // Exact region tests (see the class comment for the rules).
    static bool containsPoint(const QPolygonF &polygon, const QPointF &point);
    static bool intersectsRect(const QPolygonF &polygon, const QRectF &rect);
    static bool intersects(const QPolygonF &a, const QPolygonF &b);

    // ---- widened polyline hit tests (hot path of erasers and hit tests) -------------------

    // A non-owning reference to a callable bool(const QPolygonF &piece): no allocation, unlike
    // std::function. Only valid while the callable lives (pass a lambda at the call site).
    class PieceTest
    {
    public:
        template <typename F,
                  typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PieceTest>>>
        PieceTest(F &&f) // NOLINT: implicit on purpose, so lambdas convert at the call site
            : m_callable(const_cast<void *>(static_cast<const void *>(&f)))
            , m_invoke([](void *c, const QPolygonF &piece) -> bool {
                return (*static_cast<std::remove_reference_t<F> *>(c))(piece);
            })
        {
        }
        bool operator()(const QPolygonF &piece) const { return m_invoke(m_callable, piece); }

    private:
        void *m_callable;
        bool (*m_invoke)(void *, const QPolygonF &);
    };

    // Splits the polyline `path` widened to `width` into outline pieces, one polygonFromLine()
    // capsule per segment (a single point gives its octagon), and returns true at the first
    // piece for which `test` holds. With `targetBounds` given, pieces whose bounding box misses
    // it are skipped without calling `test`: pass the bounding box of what `test` looks for (a
    // zero-size box for a point).
    // Segments with a non-finite end are skipped. One piece buffer per call, reused.
    static bool pathIntersects(const QPolygonF &path, qreal width, PieceTest test,
                               const std::optional<QRectF> &targetBounds = std::nullopt);
    // Exact form for a polygon: true when some point within width/2 of the polyline lies in the
    // polygon's region or on its boundary. Box rejection first, then only the polygon edges
    // near the path are visited; no allocation for polygons of up to 256 points.
    static bool pathIntersects(const QPolygonF &path, qreal width, const QPolygonF &polygon);
    // Exact form for a point: true when the point is within width/2 of the polyline.
    static bool pathContains(const QPolygonF &path, qreal width, const QPointF &point);

Q_SIGNALS:
    void aboutToChange();
    void changed();
    void countChanged();

private:
    // Replaces the list inside one signal frame when it differs.
    void assign(QPolygonF points);

    QPolygonF m_points;
    int m_changeDepth = 0;
    qsizetype m_countBeforeChange = 0;
};
