/*
 * Translates QPainter state and drawing calls into NanoPainter paths. updateState() caches
 * transform, opacity, fill and stroke and passes styles on to the painter. The draw methods that
 * produce geometry then begin a path, add points already mapped by m_transform, and end in
 * finish(), which decides whether to fill, stroke or do both. That makes the cached state a
 * precondition of drawing: a draw call uses whatever the last updateState() left behind.
 */
#include "NanoPaintEngine.h"

#include <QBrush>
#include <QGradient>
#include <QLineF>
#include <QPainterPath>
#include <QPen>

#include <algorithm>  // for clamp, min

namespace {

// Because transform support is claimed, QPainter delivers untransformed coordinates along with the
// transform as state, and the draw methods have to map the points themselves.
const QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::PaintEngineFeatures(QPaintEngine::AllFeatures)
    & ~QPaintEngine::PaintEngineFeatures(QPaintEngine::PorterDuff | QPaintEngine::PerspectiveTransform);

// The colour a brush fills with here: a gradient's first stop (its own colour is not set), a
// solid or pattern brush's colour.
QColor brushColor(const QBrush &brush)
{
    // The stops are checked for emptiness because constFirst() needs at least one element.
    const QGradient *gradient = brush.gradient();
    if (gradient && !gradient->stops().isEmpty())
        return gradient->stops().constFirst().second;
    return brush.color();
}

QColor withOpacity(QColor color, double opacity)
{
    // An invalid colour becomes transparent, so callers can test alpha() without checking validity
    // first. Otherwise opacity multiplies the alpha: 0.5 at opacity 0.5 gives 0.25.
    if (!color.isValid())
        return QColor(Qt::transparent);
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

// The scale of 0 makes the painter take the item's device scale.
NanoPaintEngine::NanoPaintEngine(QQuickItem *item, QSGNode *root)
    : QPaintEngine(kFeatures), m_painter(item, root, 0.0f)
{
    // NanoPainter itself starts with a white fill and a black stroke. Both are replaced by this
    // engine's transparent colours, which hold until updateState() brings a brush and a pen.
    m_painter.setFillStyle(NanoBrush(m_fillColor));
    m_painter.setStrokeStyle(NanoBrush(m_strokeColor));
}

NanoPaintEngine::~NanoPaintEngine() = default;

// Nothing to set up per session: the constructor has already prepared the painter, and the state
// arrives through updateState().
bool NanoPaintEngine::begin(QPaintDevice *)
{
    return true;
}

// Ending the QPainter session does not produce the node tree; that is done by paintNode() on
// painter().
bool NanoPaintEngine::end()
{
    return true;
}

QPaintEngine::Type NanoPaintEngine::type() const
{
    return QPaintEngine::User;
}

// Measures how long a horizontal and a vertical segment of this width become, relative to the
// mapped origin so that translation cancels out. Under scale(2, 3) a width of 4 maps to 8 across
// and 12 down, and the result is 8.
double NanoPaintEngine::scaledWidth(double width) const
{
    const QPointF origin = m_transform.map(QPointF(0, 0));
    const double across = QLineF(origin, m_transform.map(QPointF(width, 0))).length();
    const double down = QLineF(origin, m_transform.map(QPointF(0, width))).length();
    return std::min(across, down);
}

// Only the parts flagged dirty are read. The transform comes before the pen, since the pen branch
// computes its stroke width from m_transform and needs the new one when both change together.
void NanoPaintEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags flags = state.state();
    bool fillDirty = false;
    bool strokeDirty = false;
    if (flags & DirtyTransform) {
        m_transform = state.transform();
        // The painter works under the identity, so the width has to be rescaled here whenever the
        // transform changes, even if the pen does not.
        m_painter.setStrokeWidth(scaledWidth(m_penWidth));
    }
    if (flags & DirtyOpacity) {
        // Opacity is kept apart from the colours and multiplied in by applyFill() and
        // applyStroke(). Going from 0.5 back to 1 therefore restores the full colour instead of
        // compounding.
        m_opacity = std::clamp(state.opacity(), 0.0, 1.0);
        fillDirty = true;
        strokeDirty = true;
    }
    if (flags & DirtyBrush) {
        const QBrush brush = state.brush();
        m_fillEnabled = brush.style() != Qt::NoBrush;
        m_fillColor = m_fillEnabled ? brushColor(brush) : QColor(Qt::transparent);
        fillDirty = true;
    }
    if (flags & DirtyPen) {
        const QPen pen = state.pen();
        // A pen whose brush is NoBrush strokes nothing, whatever its line style: QtSvg's
        // default pen is such a pen (stroke="none"), and text reaches us with it.
        m_strokeEnabled = pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush;
        if (m_strokeEnabled) {
            m_penWidth = pen.widthF();
            m_painter.setMiterLimit(pen.miterLimit());
            m_painter.setJoinStyle(pen.joinStyle());
            m_painter.setCapStyle(pen.capStyle());
            m_painter.setStrokeWidth(scaledWidth(m_penWidth));
            m_strokeColor = brushColor(pen.brush());
            // Both in pen widths, as the painter takes them.
            m_painter.setDashOffset(pen.dashOffset());
            // Passed unscaled: NanoPainter::stroke() multiplies the entries by the stroke width,
            // so dashes follow later changes of the transform as well.
            m_painter.setDashPattern(pen.style() == Qt::SolidLine ? QList<qreal>()
                                                                  : pen.dashPattern());
        } else {
            // With the pen width at 0, a later transform change computes a stroke width of 0 too
            // and cannot bring the old pen back.
            m_penWidth = 0;
            m_painter.setStrokeWidth(0);
            m_strokeColor = Qt::transparent;
        }
        strokeDirty = true;
    }
    if (fillDirty)
        applyFill();
    if (strokeDirty)
        applyStroke();
}

void NanoPaintEngine::applyFill()
{
    m_painter.setFillStyle(NanoBrush(withOpacity(m_fillColor, m_opacity)));
}

void NanoPaintEngine::applyStroke()
{
    m_painter.setStrokeStyle(NanoBrush(withOpacity(m_strokeColor, m_opacity)));
}

void NanoPaintEngine::finish(Qt::FillRule rule, bool fillable)
{
    // Invisible fills and strokes are not tessellated at all; a stroke of width 0 draws
    // nothing (SVG), unlike QPainter's cosmetic pen.
    if (fillable && m_fillEnabled && withOpacity(m_fillColor, m_opacity).alpha() > 0)
        m_painter.fill(rule);
    // The stroke comes after the fill so that it lies on top of it. Both use the same path, which
    // NanoPainter::fill() leaves in place.
    if (m_strokeEnabled && scaledWidth(m_penWidth) > 0
        && withOpacity(m_strokeColor, m_opacity).alpha() > 0) {
        m_painter.stroke();
    }
}

// Appends to the path in progress without starting or drawing one; callers run beginPath() before
// and finish() after.
void NanoPaintEngine::addMappedPath(const QPainterPath &path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            m_painter.moveTo(m_transform.map(QPointF(e)));
            break;
        case QPainterPath::LineToElement:
            m_painter.lineTo(m_transform.map(QPointF(e)));
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                m_painter.bezierTo(m_transform.map(QPointF(e)),
                                   m_transform.map(QPointF(path.elementAt(i + 1))),
                                   m_transform.map(QPointF(path.elementAt(i + 2))));
                // A curve occupies three elements: with the curve at index 1, its other points are
                // 2 and 3. Skipping two here plus the loop's own step continues at 4.
                i += 2;
            }
            break;
        default:
            break;  // a stray data element
        }
    }
}

// Each line becomes a sub-path of its own, so separate lines are not joined to each other.
void NanoPaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    if (drawsNothing())
        return;
    m_painter.beginPath();
    for (int i = 0; i < lineCount; ++i) {
        m_painter.moveTo(m_transform.map(lines[i].p1()));
        m_painter.lineTo(m_transform.map(lines[i].p2()));
    }
    finish(Qt::WindingFill, false);  // lines enclose no area
}

void NanoPaintEngine::drawEllipse(const QRectF &rect)
{
    if (drawsNothing())
        return;
    m_painter.beginPath();
    // The transform types are ordered by complexity, so this admits identity, translation and
    // scaling. A rotation, even by 90 degrees, takes the other branch.
    if (m_transform.type() <= QTransform::TxScale) {
        // Axis-parallel after the transform: the painter's own ellipse.
        const QPointF centre = m_transform.map(rect.center());
        // Radii are measured as distances after mapping, so they stay positive under mirroring. A
        // 10 by 4 rectangle under scale(2, 3) gives rx 10 and ry 6.
        const double rx =
            QLineF(centre, m_transform.map(QPointF(rect.left(), rect.center().y()))).length();
        const double ry =
            QLineF(centre, m_transform.map(QPointF(rect.center().x(), rect.top()))).length();
        m_painter.addEllipse(centre, float(rx), float(ry));
    } else {
        // Rotated or sheared: the outline itself, mapped point by point.
        QPainterPath outline;
        outline.addEllipse(rect);
        addMappedPath(outline);
    }
    finish(Qt::WindingFill);
}

void NanoPaintEngine::drawPath(const QPainterPath &path)
{
    if (drawsNothing())
        return;
    m_painter.beginPath();
    addMappedPath(path);
    finish(path.fillRule());
}

void NanoPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    // At least one point is required, because points[0] is read before the loop.
    if (drawsNothing() || pointCount < 1)
        return;
    m_painter.beginPath();
    m_painter.moveTo(m_transform.map(points[0]));
    for (int i = 1; i < pointCount; ++i)
        m_painter.lineTo(m_transform.map(points[i]));
    if (mode == PolylineMode) {
        // A polyline is only stroked, as QPainter::drawPolyline does; whoever wants it filled
        // fills it in a call of its own.
        finish(Qt::WindingFill, false);
        return;
    }
    m_painter.closeSubpath();
    // Every mode left here except odd-even, convex included, fills by winding.
    finish(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
}

void NanoPaintEngine::drawPixmap(const QRectF &, const QPixmap &, const QRectF &)
{
    // Raster content is not drawn.
}

void NanoPaintEngine::drawImage(const QRectF &, const QImage &, const QRectF &,
                                Qt::ImageConversionFlags)
{
}

// Left empty so that the base class does not break the tiling up into separate pixmap draws.
void NanoPaintEngine::drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &)
{
}
