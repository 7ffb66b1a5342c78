/*
 * Paints point lists as paths and cuts them with an eraser circle. eraseAt() seeds the erase
 * pieces from the shape's polygon and passes them to cutRun(), which tests segments with
 * hitSegment(); a change marks the node dirty. paintedLists() and hasGeometry() read the pieces
 * instead of the polygon until clearErasePieces() drops them. addGeometry() sends the lists
 * through addPointList(), after a shadow path when highlighted.
 */
#include "MvPathShape.h"

#include "KelboPolygon.h"
#include "NanoBrush.h"
#include "NanoPainter.h"

#include <algorithm>  // for min, max
#include <cmath>      // for sqrt, hypot

namespace {

const QString kShadowPath = QStringLiteral("shadow");
const QString kShapePath = QStringLiteral("shape");

qreal distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

}  // namespace

MvPathShape::MvPathShape(QQuickItem *parent)
    : KelboPathShape(parent)
{
    connect(this, &KelboShape::strokeColorChanged, this, &MvPathShape::onStrokeColorChanged);
}

MvPathShape::~MvPathShape() = default;

void MvPathShape::setAutoSmoothDrawing(bool smooth)
{
    if (smooth == m_autoSmoothDrawing)
        return;
    m_autoSmoothDrawing = smooth;
    Q_EMIT autoSmoothDrawingChanged();
}

void MvPathShape::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    markNodeDirty();
    Q_EMIT highlightedChanged();
}

void MvPathShape::setHighlightedColor(const QColor &color)
{
    if (color == m_highlightedColor)
        return;
    markNodeDirty();
    m_highlightedColor = color;
    Q_EMIT highlightedColorChanged();
}

void MvPathShape::setOpaqueStroke(bool opaque)
{
    if (opaque == m_opaqueStroke)
        return;
    m_opaqueStroke = opaque;
    markNodeDirty();
    Q_EMIT opaqueStrokeChanged();
}

NanoBrush MvPathShape::strokeBrush() const
{
    if (!m_opaqueStroke)
        return KelboPathShape::strokeBrush();
    QColor colour = strokeColor();
    colour.setAlphaF(1);
    return NanoBrush(colour);
}

void MvPathShape::onStrokeColorChanged()
{
    // The base restyles only the "shape" node; the shadow takes the stroke's alpha.
    if (m_highlighted)
        markNodeDirty();
}

// ---- wiping ------------------------------------------------------------------------------------

MvPathShape::SegmentHit MvPathShape::hitSegment(const QPointF &a, const QPointF &b,
                                                const QPointF &c, qreal r)
{
    SegmentHit hit;
    // Most segments of a stroke lie far from the eraser: reject them by their box first.
    if (c.x() + r < std::min(a.x(), b.x()) || c.x() - r > std::max(a.x(), b.x())
        || c.y() + r < std::min(a.y(), b.y()) || c.y() - r > std::max(a.y(), b.y()))
        return hit;
    const qreal h = distance(a, b);
    if (h < ZeroLength) {
        // No direction to project on: the segment is its point.
        if (distance(a, c) < r) {
            hit.touched = hit.inside = true;
            hit.entry = hit.exit = a;
        }
        return hit;
    }
    // l is how far along a -> b the centre projects, m its distance from the line, o half the
    // chord. With a = (0, 0), b = (10, 0), c = (4, 3) and r = 5: l = 4, m = 3, o = 4, so the
    // circle covers 0 to 8.
    const QPointF u = (b - a) / h;
    const qreal l = QPointF::dotProduct(c - a, u);
    const qreal m = distance(a + l * u, c);
    // Negated so that a NaN distance counts as a miss; past this line the root's argument is
    // positive.
    if (!(m < r))
        return hit;
    const qreal o = std::sqrt(r * r - m * m);
    const qreal t1 = l - o;
    const qreal t2 = l + o;
    if (t1 >= h || t2 <= 0)
        return hit;
    hit.touched = true;
    if (t1 < 0 && t2 > h) {
        hit.inside = true;
        hit.entry = a;
        hit.exit = b;
        return hit;
    }
    // Clamped to the segment: where the circle covers an end, the entry or exit is that end
    // itself, and cutRun() adds no extra point for it.
    hit.entry = a + std::max(t1, 0.0) * u;
    hit.exit = a + std::min(t2, h) * u;
    return hit;
}

// For the run (0, 0), (10, 0), (20, 0) and a circle at (10, 0) with r = 2, the first segment is
// entered at (8, 0) and closes the piece (0, 0), (8, 0). The second is left at (12, 0), which
// opens the piece (12, 0), (20, 0). The point (10, 0) is gone.
std::optional<QList<QPolygonF>> MvPathShape::cutRun(const QPolygonF &run, const QPointF &c, qreal r)
{
    const qsizetype n = run.size();
    if (n == 0)
        return std::nullopt;
    if (n == 1) {
        // A lone point is a zero-length segment: it goes when the circle covers it.
        if (hitSegment(run[0], run[0], c, r).touched)
            return QList<QPolygonF>();
        return std::nullopt;
    }

    // Nothing is allocated for a miss, the common case along an eraser's path.
    qsizetype first = 0;
    while (first + 1 < n && !hitSegment(run[first], run[first + 1], c, r).touched)
        ++first;
    if (first + 1 >= n)
        return std::nullopt;

    QList<QPolygonF> pieces;
    // The segments before the first touched one are known untouched.
    QPolygonF current = run.first(first);
    // The loop appends the start point of a segment, so current holds the points before index
    // first; with first = 2 these are points 0 and 1.
    bool open = first > 0;
    for (qsizetype i = first; i + 1 < n; ++i) {
        const SegmentHit hit = hitSegment(run[i], run[i + 1], c, r);
        const QPointF &p = run[i];
        if (!hit.touched) {
            current.append(p);
            open = true;
            continue;
        }
        const bool entryApart = !hit.inside && distance(hit.entry, p) > CutMergeDistance;
        if (open) {
            open = false;
            current.append(p);
            if (entryApart)
                current.append(hit.entry);
        } else if (entryApart) {
            current.append(p);
            current.append(hit.entry);
        }
        // Here current is empty or has at least two points, so a cut leaves no lone point behind.
        if (current.size() > 1)
            pieces.append(current);
        current.clear();
        if (!hit.inside && distance(hit.exit, run[i + 1]) > CutMergeDistance) {
            open = true;
            current.append(hit.exit);
        }
    }
    if (open && !current.isEmpty()) {
        // The loop appends only start points, so the run's last point is still missing.
        current.append(run[n - 1]);
        pieces.append(current);
    }
    return pieces;
}

bool MvPathShape::eraseAt(const QPointF &centre, qreal radius)
{
    // An absent value means no wipe has begun, an empty list that nothing is left. A first step
    // that misses still leaves the pieces set, holding the whole polygon.
    if (!m_erasePieces)
        m_erasePieces = QList<QPolygonF>{polygon()->polygon()};
    else if (m_erasePieces->isEmpty())
        return false;

    const qreal r = radius + strokeWidth() / 2;
    QList<QPolygonF> &pieces = *m_erasePieces;
    bool changed = false;
    for (qsizetype i = 0; i < pieces.size();) {
        const std::optional<QList<QPolygonF>> runs = cutRun(pieces[i], centre, r);
        if (!runs) {
            ++i;
            continue;
        }
        changed = true;
        pieces.removeAt(i);
        // Leaves i on the next old piece: if piece 0 of two becomes two runs, i ends at 2, the old
        // piece 1. With no runs i stays, as the removal has moved the next piece there.
        for (const QPolygonF &run : *runs)
            pieces.insert(i++, run);  // not visited again in this step
    }
    if (changed)
        markNodeDirty();
    return changed;
}

void MvPathShape::clearErasePieces()
{
    if (!m_erasePieces)
        return;
    m_erasePieces.reset();
    markNodeDirty();
}

// ---- painting ----------------------------------------------------------------------------------

void MvPathShape::addPointList(NanoPainter *painter, const QPolygonF &points, bool smooth)
{
    const qsizetype n = points.size();
    if (!smooth || n < SmoothMinPoints) {
        painter->addPolygon(points);
        return;
    }
    painter->moveTo(points[0]);
    // Each point is the control point of a curve ending at the next midpoint, so neighbouring
    // curves join without a corner. For i = 1 the control point is the start itself, which gives a
    // straight line to the first midpoint.
    for (qsizetype i = 1; i < n; ++i)
        painter->quadTo(points[i - 1], midpoint(points[i - 1], points[i]));
    if (points[0] == points[n - 1])  // fuzzy, as QPointF compares
        painter->closeSubpath();
    else
        painter->lineTo(points[n - 1]);
}

QList<QPolygonF> MvPathShape::paintedLists() const
{
    if (m_erasePieces)
        return *m_erasePieces;
    return {polygon()->polygon()};
}

bool MvPathShape::hasGeometry() const
{
    if (!m_erasePieces)
        return KelboPathShape::hasGeometry();
    for (const QPolygonF &piece : *m_erasePieces) {
        if (!piece.isEmpty())
            return true;
    }
    return false;
}

void MvPathShape::addShadow(NanoPainter *painter, const QList<QPolygonF> &lists)
{
    QColor colour = m_highlightedColor;
    // A highlight alpha of 0.5 over a stroke alpha of 0.4 gives a shadow alpha of 0.2.
    if (!m_opaqueStroke)
        colour.setAlphaF(colour.alphaF() * strokeColor().alphaF());
    if (colour.alpha() == 0)
        return;
    // Dashes are measured in stroke widths: scale them so the shadow's dashes lie under the
    // stroke's.
    QList<qreal> dashes = dashPattern();
    // A dash of 4 at stroke width 10 is 40 long; 4 / 1.15 at the shadow's width of 11.5 is 40
    // again.
    for (qreal &entry : dashes)
        entry /= ShadowWidthFactor;
    painter->beginPath(kShadowPath);
    painter->setStrokeWidth(strokeWidth() * ShadowWidthFactor);
    painter->setStrokeStyle(NanoBrush(colour));
    painter->setDashOffset(dashOffset() / ShadowWidthFactor);
    painter->setDashPattern(dashes);
    for (const QPolygonF &list : lists)
        addPointList(painter, list, m_autoSmoothDrawing);
    painter->stroke();
}

void MvPathShape::addGeometry(NanoPainter *painter)
{
    const QList<QPolygonF> lists = paintedLists();
    if (m_highlighted) {
        // All shadows first, in one path: beginning a path drops the one before, so the
        // shadow of a later piece must not come between the pieces of "shape".
        addShadow(painter, lists);
        // The shadow left its own width and dashes on the painter, so the stroke's values are set
        // again for this path.
        painter->beginPath(kShapePath);
        painter->setStrokeWidth(strokeWidth());
        painter->setDashOffset(dashOffset());
        painter->setDashPattern(dashPattern());
    }
    for (const QPolygonF &list : lists)
        addPointList(painter, list, m_autoSmoothDrawing);
}
