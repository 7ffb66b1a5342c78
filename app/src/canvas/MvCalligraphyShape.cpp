/*
 * Turns a stroke's points and radiuses into a filled outline, and paints, hit-tests and wipes that
 * outline. An edit runs between beginChange and endChange of the point polygon, fits the item's
 * box to the discs, and leaves dirty flags behind; the next hit test or paint that needs the
 * outline rebuilds it through ensureOutline, which may also hand a copy to a background task for
 * merging. A wipe works on copies held in m_erasePieces: painting switches to them while points,
 * radiuses and hit tests keep the whole stroke, until clearErasePieces drops them. Code that moves
 * or sizes the item itself must hold an UpdateGuard, or geometryChange may scale the points.
 */
#include "MvCalligraphyShape.h"

#include "MvCalligraphyModel.h"

#include "KelboPolygon.h"
#include "NanoBrush.h"
#include "NanoPainter.h"
#include "XDispatch.h"

#include <QMutex>
#include <QSGNode>

#include <algorithm>  // for min, max, all_of
#include <atomic>     // for the generation counter
#include <cmath>      // for isfinite, hypot, sqrt, abs
#include <utility>    // for pair

namespace {

// Names the path both when updatePaintNode fills it and when it later recolours the existing node,
// so the two uses must agree.
const QString kCalligraphyPath = QStringLiteral("shape");

bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Point (10, 20) with radius 3 gives the box (7, 17, 6, 6). Radius 0 gives a null rectangle, which
// QRectF::united would ignore; such boxes are joined through KelboPolygon::unitedBounds instead.
QRectF discBox(const QPointF &p, qreal r)
{
    return QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r);
}

// A copy that shares no data with the original, for another thread: QPainterPath caches its
// bounds inside the shared data, so even const use of a shared copy would race.
QPainterPath detachedCopy(const QPainterPath &path)
{
    QPainterPath copy;
    // addPath copies elements but not the fill rule. Without this line the copy would be odd-even,
    // and simplified() would cut holes where the stroke's sub-paths overlap.
    copy.setFillRule(path.fillRule());
    copy.addPath(path);
    return copy;
}

}  // namespace

// What the background simplification shares with the shape. The generation voids the result of
// every older rebuild; `alive` is cleared by the shape's destructor under the mutex, and a task
// posts its result only under the mutex while `alive` holds, so it never posts to a shape that
// is being destroyed (a result already posted is discarded with the shape's pending events).
struct MvCalligraphyShape::SimplifyState
{
    // Atomic because a task reads it before taking the mutex, while a rebuild may be raising it.
    std::atomic<int> generation{0};
    QMutex mutex;
    bool alive = true;
};

// Raises the update depth while the shape moves or resizes itself, so geometryChange does not
// take it for a resize from outside.
class MvCalligraphyShape::UpdateGuard
{
public:
    explicit UpdateGuard(MvCalligraphyShape *shape)
        : m_shape(shape)
    {
        // A count rather than a flag, so guards may nest, also inside the span from classBegin to
        // componentComplete.
        ++m_shape->m_updateDepth;
    }
    ~UpdateGuard() { --m_shape->m_updateDepth; }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    MvCalligraphyShape *m_shape;
};

MvCalligraphyShape::MvCalligraphyShape(QQuickItem *parent)
    : QQuickItem(parent)
    , m_points(new KelboPolygon(this))
    , m_simplify(std::make_shared<SimplifyState>())
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
    m_outline.setFillRule(Qt::WindingFill);
    // The setters for the points emit nothing themselves; they rely on this connection, which also
    // catches edits made directly on the polygon that points() hands out.
    connect(m_points, &KelboPolygon::changed, this, &MvCalligraphyShape::onPointsChanged);
}

MvCalligraphyShape::~MvCalligraphyShape()
{
    // Waits for a task that is just posting its result. The lock is released at the end of this
    // body, before m_simplify is destroyed, and a task still running keeps the mutex alive through
    // its own shared pointer.
    QMutexLocker lock(&m_simplify->mutex);
    m_simplify->alive = false;
}

// ---- properties --------------------------------------------------------------------------------

QVariant MvCalligraphyShape::pointsData() const
{
    return m_points->data();
}

void MvCalligraphyShape::setPointsData(const QVariant &data)
{
    m_points->setData(data);
}

// The given polygon is not adopted: m_points stays the same object, so its connection and pointers
// to it remain valid. Radiuses are left alone, so their count may differ from the points until
// matchRadiusesToPoints runs.
void MvCalligraphyShape::setPoints(KelboPolygon *points)
{
    if (points == m_points)
        return;
    if (!points)
        m_points->clear();
    else
        m_points->setPolygon(points->polygon());
}

bool MvCalligraphyShape::isUsableRadius(qreal radius)
{
    // Zero is allowed, since matchRadiusesToPoints pads with it; NaN and infinity fail the first
    // test.
    return std::isfinite(radius) && radius >= 0;
}

void MvCalligraphyShape::setRadiuses(const QList<qreal> &radiuses)
{
    // All or nothing: one bad entry refuses the whole list and keeps the old radiuses. The count
    // is not compared with the points here.
    if (!std::all_of(radiuses.cbegin(), radiuses.cend(), isUsableRadius)) {
        qWarning("[FAIL] MvCalligraphyShape: radiuses refused: an entry is negative or not finite");
        return;
    }
    if (radiuses == m_radiuses)
        return;
    m_radiuses = radiuses;
    markOutlineDirty();
    markNodeDirty();
    Q_EMIT radiusesChanged();
}

void MvCalligraphyShape::setStrokeColor(const QColor &color)
{
    if (color == m_strokeColor)
        return;
    // Leaves m_nodeDirty alone, so updatePaintNode can try to recolour the existing node without
    // tessellating again.
    m_colorDirty = true;
    m_strokeColor = color;
    Q_EMIT strokeColorChanged();
    update();
}

void MvCalligraphyShape::setAutoUpdatePoints(bool on)
{
    if (on == m_autoUpdatePoints)
        return;
    m_autoUpdatePoints = on;
    Q_EMIT autoUpdatePointsChanged();
}

void MvCalligraphyShape::setAutoSimplifyPath(bool on)
{
    if (on == m_autoSimplifyPath)
        return;
    m_autoSimplifyPath = on;
    Q_EMIT autoSimplifyPathChanged();
    // The current outline may have been built unmerged, and a simplification starts only from a
    // rebuild, so one is forced. Switching off keeps the outline as it is.
    if (on) {
        markOutlineDirty();
        ensureOutline();
    }
}

void MvCalligraphyShape::onPointsChanged()
{
    Q_EMIT pointsChanged();
    markOutlineDirty();
    markNodeDirty();
}

void MvCalligraphyShape::markNodeDirty()
{
    m_nodeDirty = true;
    update();
}

// ---- point operations --------------------------------------------------------------------------

QPointF MvCalligraphyShape::mapToBox(QQuickItem *item, const QPointF &pos) const
{
    QQuickItem *box = parentItem();
    // Also covers a null item with a null parent, where both sides are the scene.
    if (item == box)
        return pos;
    if (item)
        return item->mapToItem(box, pos);  // a null box is the scene
    return box ? box->mapFromScene(pos) : pos;
}

// Edits that add or remove by index call this first. With 5 points and 3 radiuses, an appended
// radius would otherwise land at index 3 and belong to the wrong point.
void MvCalligraphyShape::matchRadiusesToPoints()
{
    if (m_radiuses.size() != m_points->count())
        m_radiuses.resize(m_points->count());  // pads with radius 0
}

// Call between beginChange and endChange, as stored points may be written. With the reserve on, a
// box at x 100 that must reach left to 90 with width 60 gets max(60, 64) = 64 more: left 26, width
// 124. The shift is 100 - 26 = 74, so a point stored at x 5 becomes 79 and stays at 105 in the
// parent.
void MvCalligraphyShape::moveBoxTo(const QRectF &fitted)
{
    QRectF box = fitted;
    if (m_growthReserve && !m_points->isEmpty()) {
        // Growing left or up shifts every stored point: reserve room, so it happens rarely.
        if (box.left() < x())
            box.setLeft(box.left() - std::max(box.width(), MinGrowthReserve));
        if (box.top() < y())
            box.setTop(box.top() - std::max(box.height(), MinGrowthReserve));
    }
    // Must be taken before setPosition changes position(). Growth to the right or down gives a
    // zero shift and skips the pass over the points.
    const QPointF shift = position() - box.topLeft();
    if (!shift.isNull()) {
        for (QPointF &p : m_points->editablePolygon())
            p += shift;
    }
    // Without the guard, geometryChange could scale the points that were just placed.
    UpdateGuard guard(this);
    setPosition(box.topLeft());
    setSize(box.size());
}

void MvCalligraphyShape::addPointFrom(QQuickItem *item, const QPointF &pos, double radius)
{
    if (!isFinitePoint(pos) || !isUsableRadius(radius)) {
        qWarning("[FAIL] MvCalligraphyShape::addPointFrom: point or radius refused");
        return;
    }
    const QPointF p = mapToBox(item, pos);
    // Checked again because a finite point can become non-finite through the item's transform.
    if (!isFinitePoint(p)) {
        qWarning("[FAIL] MvCalligraphyShape::addPointFrom: the point does not map into the shape");
        return;
    }
    matchRadiusesToPoints();
    m_points->beginChange();
    if (m_points->isEmpty()) {
        UpdateGuard guard(this);
        // Edits convert between stored and parent coordinates by adding or subtracting position()
        // alone, which holds only for an upright item.
        setRotation(0);
        setPosition(p - QPointF(radius, radius));
        // At least 1 x 1 even for radius 0: contains() rejects everything in an empty box, and
        // geometryChange ignores resizes that start from one.
        const qreal side = std::max(2 * radius, 1.0);
        setSize(QSizeF(side, side));
        m_radiuses.append(radius);
        // For p (50, 40) and radius 3 the item sits at (47, 37) with size 6 x 6, and the stored
        // point (3, 3) maps back to p.
        m_points->editablePolygon().append(QPointF(radius, radius));
    } else {
        const QRectF old(position(), size());
        // Uniting with the current box avoids measuring all the discs again, so the cost of
        // finding the box does not grow with the stroke.
        const QRectF box = KelboPolygon::unitedBounds(old, discBox(p, radius));
        moveBoxTo(box);
        m_radiuses.append(radius);
        // position() is read after moveBoxTo, which may have moved the item, reserve included.
        m_points->editablePolygon().append(p - position());
    }
    // Set before endChange because onPointsChanged emits pointsChanged before it marks the
    // outline; a handler that does a hit test then still gets a rebuild.
    markOutlineDirty();
    m_points->endChange();
    Q_EMIT radiusesChanged();
}

void MvCalligraphyShape::addPolygonFrom(QQuickItem *item, const QPolygonF &points,
                                        const QList<qreal> &radiuses)
{
    replacePolygonFrom(item, m_points->count(), 0, points, radiuses);
}

void MvCalligraphyShape::replacePolygonFrom(QQuickItem *item, int from, int n,
                                            const QPolygonF &points, const QList<qreal> &radiuses)
{
    const int count = m_points->count();
    if (from < 0)
        from = count;
    n = std::max(n, 0);
    // The sum is taken in 64 bits: from 1 with n at the largest int would overflow an int and slip
    // past the check.
    if (qint64(from) + n > count || (points.isEmpty() && n == 0))
        return;
    // With 4 points and 3 radiuses, 3 pairs are used and the last point is ignored.
    const qsizetype added = std::min(points.size(), radiuses.size());
    QPolygonF mapped(added);
    // The whole input is checked and mapped before anything is changed, so a refusal leaves the
    // shape as it was.
    for (qsizetype i = 0; i < added; ++i) {
        if (!isFinitePoint(points[i]) || !isUsableRadius(radiuses[i])) {
            qWarning("[FAIL] MvCalligraphyShape::replacePolygonFrom: point or radius refused");
            return;
        }
        mapped[i] = mapToBox(item, points[i]);
        if (!isFinitePoint(mapped[i])) {
            qWarning("[FAIL] MvCalligraphyShape::replacePolygonFrom: a point does not map into "
                     "the shape");
            return;
        }
    }

    matchRadiusesToPoints();
    m_points->beginChange();
    if (n > 0) {
        // Removal comes first and insertion last, so that in between both lists hold exactly the
        // remaining discs to be measured.
        m_points->replace(from, n, QPolygonF());
        m_radiuses.remove(from, n);
    }
    if (m_points->isEmpty() && added == 0) {
        // Everything removed, nothing given: an empty shape, as clearPoints leaves it.
        m_radiuses.clear();
        {
            UpdateGuard guard(this);
            setSize(QSizeF(0, 0));
        }
        m_points->endChange();
        Q_EMIT radiusesChanged();
        return;
    }

    // The box of the remaining discs, in the parent's coordinates.
    QRectF box;
    // Something is left to add here, as the empty case has returned, so mapped[0] exists. It lies
    // inside its own disc and does not widen the box.
    if (m_points->isEmpty()) {
        setRotation(0);
        box = QRectF(mapped[0], QSizeF(0, 0));
    } else if (n == 0) {
        // Nothing was removed, so the current box still covers the old discs; after a removal it
        // might be too large and is measured afresh below.
        box = QRectF(position(), size());
    } else {
        const QPolygonF &remaining = m_points->polygon();
        box = discBox(remaining[0], m_radiuses[0]);
        for (int i = 1; i < remaining.size(); ++i)
            box = KelboPolygon::unitedBounds(box, discBox(remaining[i], m_radiuses[i]));
        box.translate(position());
    }
    for (qsizetype i = 0; i < added; ++i)
        box = KelboPolygon::unitedBounds(box, discBox(mapped[i], radiuses[i]));

    moveBoxTo(box);
    for (QPointF &p : mapped)
        p -= position();  // the box as placed, with any growth reserve
    m_points->replace(from, 0, mapped);
    // Opens a gap of zeros at `from`, then fills it. Copying stops at `added` because the given
    // list may be longer.
    m_radiuses.insert(from, added, 0.0);
    std::copy(radiuses.cbegin(), radiuses.cbegin() + added, m_radiuses.begin() + from);
    markOutlineDirty();
    m_points->endChange();
    Q_EMIT radiusesChanged();
}

void MvCalligraphyShape::clearPoints()
{
    if (m_points->isEmpty())
        return;
    m_points->beginChange();
    m_radiuses.clear();
    m_points->editablePolygon().clear();
    {
        // The guard ends with this block, before endChange, so a resize made by a handler of the
        // change counts as one from outside.
        UpdateGuard guard(this);
        setSize(QSizeF(0, 0));
    }
    m_points->endChange();
    Q_EMIT radiusesChanged();
}

void MvCalligraphyShape::setGrowthReserve(bool on)
{
    if (on == m_growthReserve)
        return;
    // moveBoxTo reads this flag, so it is cleared before the refit, which then takes the measured
    // box without a new reserve.
    m_growthReserve = on;
    if (on || m_points->isEmpty())
        return;
    const QPolygonF &points = m_points->polygon();
    matchRadiusesToPoints();
    QRectF box = discBox(points[0], m_radiuses[0]);
    for (int i = 1; i < points.size(); ++i)
        box = KelboPolygon::unitedBounds(box, discBox(points[i], m_radiuses[i]));
    box.translate(position());
    if (box == QRectF(position(), size()))
        return;
    m_points->beginChange();
    moveBoxTo(box);
    m_points->endChange();
}

// ---- outline -----------------------------------------------------------------------------------

QPainterPath MvCalligraphyShape::buildOutline(const QPolygonF &points, const QList<qreal> &radiuses)
{
    return MvCalligraphyModel::outline(points, radiuses);
}

QPainterPath MvCalligraphyShape::outline() const
{
    ensureOutline();
    return m_outline;
}

// Reached from hit tests and, through addGeometry, from updatePaintNode. The mutable members need
// no lock, as Qt blocks the GUI thread while updatePaintNode runs.
void MvCalligraphyShape::ensureOutline() const
{
    if (!m_outlineDirty)
        return;
    m_outlineDirty = false;
    m_outline = buildOutline(m_points->polygon(), m_radiuses);
    startSimplification();
}

void MvCalligraphyShape::startSimplification() const
{
    // Every rebuild voids older results, whether or not it is simplified itself.
    const int generation = ++m_simplify->generation;
    if (!m_autoSimplifyPath || m_outline.isEmpty())
        return;
    auto *self = const_cast<MvCalligraphyShape *>(this);
    // The task owns its path copy and a share of the state, so both outlive the shape if needed.
    // `self` is dereferenced only in the functor posted to the shape's own context.
    XDispatch::runInBackground(self, [state = m_simplify, generation, self,
                                      path = detachedCopy(m_outline)] {
        // Saves the costly merge when a newer rebuild has already voided this one.
        if (state->generation.load() != generation)
            return;
        // Done before locking, so the destructor does not have to wait for a merge.
        QPainterPath simplified = path.simplified();
        // The mutex is held through both the check and the post, so the destructor cannot clear
        // `alive` between them.
        QMutexLocker lock(&state->mutex);
        if (!state->alive || state->generation.load() != generation)
            return;
        XDispatch::runInContext(self, [self, generation, simplified = std::move(simplified)] {
            self->applySimplified(generation, simplified);
        });
    });
}

void MvCalligraphyShape::applySimplified(int generation, const QPainterPath &path)
{
    // Both tests are needed. A rebuild after posting raises the generation, but an edit only sets
    // the dirty flag: if task 4 reports after an edit and before the next rebuild, the generation
    // is still 4 while its path is out of date.
    if (generation != m_simplify->generation.load() || m_outlineDirty)
        return;
    // The dirty flag stays false, so later calls return the merged path without starting another
    // simplification.
    m_outline = path;
    markNodeDirty();
    Q_EMIT outlineSimplified();
}

// ---- hit tests ---------------------------------------------------------------------------------

bool MvCalligraphyShape::contains(const QPointF &point) const
{
    // The right and bottom edges are outside: at width 10, x 0 can hit and x 10 cannot. A point
    // rejected here also spares a pending rebuild.
    if (point.x() < 0 || point.y() < 0 || point.x() >= width() || point.y() >= height())
        return false;
    return outline().contains(point);
}

bool MvCalligraphyShape::intersectsLocalPolygon(const QPolygonF &polygon) const
{
    // The box test comes before outline(), so a distant polygon does not trigger a rebuild.
    if (polygon.isEmpty()
        || !KelboPolygon::boxesTouch(QRectF(0, 0, width(), height()), polygon.boundingRect()))
        return false;
    const QPainterPath shape = outline();
    if (shape.isEmpty())
        return false;
    if (polygon.size() == 1)  // a path of one point has no extent to intersect
        return shape.contains(polygon[0]);
    QPainterPath probe;
    probe.addPolygon(polygon);
    return shape.intersects(probe);
}

bool MvCalligraphyShape::intersectsRect(const QRectF &box) const
{
    return intersectsLocalPolygon(KelboPolygon::polygonFromRect(box));
}

bool MvCalligraphyShape::intersectsRectFrom(QQuickItem *item, const QRectF &box) const
{
    const QPolygonF polygon = KelboPolygon::polygonFromRect(box);
    if (item == this)
        return intersectsLocalPolygon(polygon);
    return intersectsLocalPolygon(
        KelboPolygon::mapPolygon(item, const_cast<MvCalligraphyShape *>(this), polygon));
}

bool MvCalligraphyShape::intersectsPolygon(KelboPolygon *polygon) const
{
    return polygon && intersectsLocalPolygon(polygon->polygon());
}

bool MvCalligraphyShape::intersectsPolygonFrom(QQuickItem *item, KelboPolygon *polygon) const
{
    if (!polygon)
        return false;
    if (item == this)
        return intersectsLocalPolygon(polygon->polygon());
    return intersectsLocalPolygon(KelboPolygon::mapPolygon(
        item, const_cast<MvCalligraphyShape *>(this), polygon->polygon()));
}

// ---- wiping ------------------------------------------------------------------------------------

namespace {

// Built once per wiping step and tested against many pieces and pairs; `box` must enclose
// `circle`, as it is used to reject before the exact test.
struct Eraser
{
    QPainterPath circle;
    QRectF box;
};

bool outlineMeets(const QPainterPath &outline, const Eraser &eraser)
{
    return !outline.isEmpty() && KelboPolygon::boxesTouch(outline.boundingRect(), eraser.box)
        && outline.intersects(eraser.circle);
}

// Needs i + 1 to be a valid index in both lists. The pair's outline is built only if the box of
// its two discs touches the eraser.
bool pairMeets(const MvCalligraphyShape::ErasePiece &piece, qsizetype i, const Eraser &eraser)
{
    const QRectF pairBox =
        KelboPolygon::unitedBounds(discBox(piece.points[i], piece.radiuses[i]),
                                   discBox(piece.points[i + 1], piece.radiuses[i + 1]));
    if (!KelboPolygon::boxesTouch(pairBox, eraser.box))
        return false;
    return outlineMeets(MvCalligraphyShape::buildOutline(piece.points.mid(i, 2),
                                                         piece.radiuses.mid(i, 2)),
                        eraser);
}

// The run of points [s, e] the eraser removes from the piece, or none when it misses. A piece
// whose outline meets the eraser while no neighbour pair does (the outline's nudged points
// reach a little further) is a miss. The pairs are looked at first: most are rejected by their
// box, while the whole outline's intersection test is costly.
std::optional<std::pair<qsizetype, qsizetype>> erasedRun(
    const MvCalligraphyShape::ErasePiece &piece, const Eraser &eraser)
{
    const qsizetype n = piece.points.size();
    // The first step on an empty shape makes a piece without points, which ends here.
    if (n == 0)
        return std::nullopt;
    if (n == 1) {
        if (!outlineMeets(piece.outline, eraser))
            return std::nullopt;
        return std::pair<qsizetype, qsizetype>(0, 0);
    }
    // With 5 points, if only pairs 1-2 and 2-3 meet the circle, s stops at 1 and e ends at 3:
    // points 1 to 3 go, 0 and 4 survive.
    qsizetype s = 0;
    while (s + 1 < n && !pairMeets(piece, s, eraser))
        ++s;
    if (s + 1 >= n || !outlineMeets(piece.outline, eraser))
        return std::nullopt;
    qsizetype e = s + 1;
    while (e + 1 < n && pairMeets(piece, e, eraser))
        ++e;
    // A run that reaches the last pair is reported as ending at n, one past the last index. The
    // caller may compare e with the size but must not index with it.
    if (e + 1 >= n)
        e = n;
    return std::pair<qsizetype, qsizetype>(s, e);
}

MvCalligraphyShape::ErasePiece makePiece(const QPolygonF &points, const QList<qreal> &radiuses)
{
    return {points, radiuses, MvCalligraphyShape::buildOutline(points, radiuses)};
}

}  // namespace

bool MvCalligraphyShape::eraseAt(const QPointF &centre, qreal radius)
{
    if (!m_erasePieces) {
        // Only points that have a radius are drawn, so only they make the piece.
        const qsizetype n = std::min(qsizetype(m_points->count()), m_radiuses.size());
        // Starts from the shape's own outline, merged or not, so the picture does not change until
        // something is wiped.
        m_erasePieces = QList<ErasePiece>{
            {m_points->polygon().first(n), m_radiuses.first(n), outline()}};
    } else if (m_erasePieces->isEmpty()) {
        return false;
    }
    if (!isFinitePoint(centre) || !std::isfinite(radius) || radius < 0)
        return false;

    Eraser eraser;
    eraser.circle.addEllipse(centre, radius, radius);
    eraser.box = discBox(centre, radius);
    QList<ErasePiece> &pieces = *m_erasePieces;
    bool changed = false;
    for (qsizetype i = 0; i < pieces.size();) {
        const auto run = erasedRun(pieces[i], eraser);
        if (!run) {
            ++i;
            continue;
        }
        changed = true;
        // Taken out as a copy, since the inserts below change the list that held it.
        const ErasePiece piece = pieces.takeAt(i);
        const auto [s, e] = *run;
        const bool hasFirst = s > 0;
        // For 10 points and the run [3, 5], the first part keeps points 0 to 2 and the second 6 to
        // 9. They go back at the same place, so pieces stay in stroke order.
        const bool hasSecond = e + 1 < piece.points.size();
        qsizetype at = i;
        if (hasFirst)
            pieces.insert(at++, makePiece(piece.points.first(s), piece.radiuses.first(s)));
        if (hasSecond)
            pieces.insert(at, makePiece(piece.points.sliced(e + 1), piece.radiuses.sliced(e + 1)));
        // After a first part the second part is tested again (a stroke that meets the circle
        // twice loses both runs); a second part alone is left for the next step. A piece wiped
        // whole leaves the next piece in its place, which is visited.
        if (hasFirst || hasSecond)
            ++i;
    }
    // Only the node is marked: m_outline still describes the unwiped stroke and is painted again
    // after clearErasePieces.
    if (changed)
        markNodeDirty();
    return changed;
}

void MvCalligraphyShape::clearErasePieces()
{
    if (!m_erasePieces)
        return;
    m_erasePieces.reset();
    markNodeDirty();
}

// ---- painting ----------------------------------------------------------------------------------

void MvCalligraphyShape::classBegin()
{
    QQuickItem::classBegin();
    ++m_updateDepth;
}

void MvCalligraphyShape::componentComplete()
{
    // The depth is lowered after the base class has finished, so geometry it settles here is not
    // taken for a resize.
    QQuickItem::componentComplete();
    --m_updateDepth;
}

void MvCalligraphyShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    // None of these changes the outline in item coordinates, so only the node is rebuilt.
    if (change == ItemSceneChange || change == ItemAntialiasingHasChanged
        || change == ItemDevicePixelRatioHasChanged)
        markNodeDirty();
    QQuickItem::itemChange(change, value);
}

void MvCalligraphyShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // An empty old box would mean dividing by zero, and an empty new one would collapse the points
    // beyond recovery by a later resize. Pure moves stop here too.
    if (oldGeometry.isEmpty() || newGeometry.isEmpty() || m_updateDepth > 0
        || newGeometry.size() == oldGeometry.size())
        return;
    markNodeDirty();
    if (!m_autoUpdatePoints)
        return;
    markOutlineDirty();
    const qreal sx = newGeometry.width() / oldGeometry.width();
    const qreal sy = newGeometry.height() / oldGeometry.height();
    m_points->scale(sx, sy);
    // Discs stay round, so both axes share one factor. From 100 x 50 to 200 x 75, sx is 2 and sy
    // 1.5, and a radius of 4 becomes 4 * 1.75 = 7.
    const qreal factor = (sx + sy) / 2;
    for (qreal &radius : m_radiuses)
        radius *= factor;
    Q_EMIT radiusesChanged();
}

void MvCalligraphyShape::addGeometry(NanoPainter *painter)
{
    if (m_points->isEmpty())
        return;
    // Tests whether a wipe is on, not whether pieces are left: a stroke wiped whole has an empty
    // list and must paint nothing instead of its full outline.
    if (!m_erasePieces) {
        painter->addPath(outline());
        return;
    }
    // The const view keeps the loop from detaching the list if its data is shared.
    for (const ErasePiece &piece : std::as_const(*m_erasePieces))
        painter->addPath(piece.outline);
}

QSGNode *MvCalligraphyShape::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // The outline is tessellated for the on-screen size: after a zoom it is done again.
    const float scale = NanoPainter::itemDeviceScale(this);
    // Counts as a geometry change, so it also rules out the colour-only path below.
    if (!NanoPainter::isSameScale(m_paintedScale, scale))
        m_nodeDirty = true;
    if (oldNode && !m_nodeDirty && !m_colorDirty)
        return oldNode;
    if (m_points->isEmpty()) {
        // Once this function returns null, the old node is no longer the scene graph's to delete,
        // so it is freed here.
        delete oldNode;
        m_nodeDirty = m_colorDirty = false;
        m_paintedScale = 0.0f;
        return nullptr;
    }
    if (oldNode && !m_nodeDirty) {
        m_colorDirty = false;
        // If the node cannot be recoloured in place, control falls through to a full repaint,
        // which sets the new colour as well.
        if (NanoPainter::updateFillStyle(this, oldNode, kCalligraphyPath, NanoBrush(m_strokeColor)))
            return oldNode;
    }
    m_nodeDirty = m_colorDirty = false;
    // Recorded on a full paint only; a recoloured node keeps the tessellation, and so the scale,
    // it already had.
    m_paintedScale = scale;

    NanoPainter painter(this, oldNode, scale);
    painter.beginPath(kCalligraphyPath);
    painter.setStrokeWidth(0);
    painter.setFillStyle(NanoBrush(m_strokeColor));
    addGeometry(&painter);
    painter.fill();
    return painter.paintNode();
}
