/*
 * Paints the ruler's scale and holds a stroke to one of its two long edges. A press is projected
 * onto an edge by begin, which stores the chosen side; move projects later contacts onto that same
 * side, and end clears it. Painting takes its geometry from MvRulerLayout and keeps the first
 * usable tick step until visibility changes, so resizing alone does not respace the ticks.
 */
#include "MvRulerView.h"

#include "MvGeometry.h"
#include "MvToolPenWidth.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double LongTickPercent = 16.149;
constexpr double ShortTickPercent = 9.937;

// The square cap extends a line by half the pen width at each end, which paintTenth allows for.
QPen scalePen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

template<typename T, typename Signal>
void assignIfChanged(MvRulerView *view, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    // The field is set before the signal, so a handler that reads the property back gets the new
    // value.
    field = value;
    emit(view->*signal)();
}

} // namespace

MvRulerView::MvRulerView(QQuickItem *parent)
    : MvPaintedDrawingToolView(parent)
{
    setAntialiasing(true);
}

MvRulerView::~MvRulerView() = default;

bool MvRulerView::isActive() const
{
    return isVisible();
}

bool MvRulerView::isDrawing() const
{
    return m_side != SideNone;
}

MvRulerView::Projection MvRulerView::project(QQuickItem *canvas, const QPointF &pos, Side side,
                                             double penWidth) const
{
    // Works in ruler coordinates, where the edges are horizontal at any rotation of the item, and
    // maps the result back to the canvas. Given a side, it does not limit x, so a stroke under way
    // can run past the ruler's ends.
    Projection result;
    result.local = mapFromItem(canvas, pos);
    result.point = pos;
    if (side == SideNone) {
        // Only a touch over the ruler's length picks an edge; the middle line goes to the
        // bottom edge.
        if (result.local.x() < 0 || result.local.x() > width())
            return result;
        side = result.local.y() < height() / 2 ? SideTop : SideBottom;
    }
    result.side = side;
    // At height 100 with a pen width of 6 the pen's centre runs at y -3 or 103, so the inked line
    // touches the edge without covering the ruler.
    const double y = side == SideTop ? -penWidth / 2 : height() + penWidth / 2;
    result.point = mapToItem(canvas, QPointF(result.local.x(), y));
    return result;
}

int MvRulerView::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    const std::optional<double> penWidth = toolPenWidth(canvas, this);
    if (!penWidth)
        return ResultNotHandled;
    const Projection projection = project(canvas, pos, SideNone, *penWidth);
    if (projection.side == SideNone)
        return ResultNotHandled;
    // A press on the ruler is taken at any distance from the edge; outside it, the distance to the
    // pen's line decides. With height 100, pen width 6, no canvas scaling and the default
    // tolerance of 25, a press 20 above the top is 17 from that line and is taken, one 30 above is
    // 27 away and is not.
    const bool offBand = projection.local.y() < 0 || projection.local.y() > height();
    if (offBand && pointDistance(pos, projection.point) > snapTolerance())
        return ResultNotHandled;
    setSide(projection.side);
    points = QPolygonF{projection.point};
    return ResultConstrained;
}

int MvRulerView::move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    if (m_side == SideNone)
        return ResultNotHandled;
    const std::optional<double> penWidth = toolPenWidth(canvas, this);
    if (!penWidth)
        return ResultNotHandled;
    // Passing the stored side keeps the stroke on its edge even when the contact crosses the
    // ruler's middle.
    points = QPolygonF{project(canvas, pos, m_side, *penWidth).point};
    return ResultConstrained;
}

int MvRulerView::end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    setSide(SideNone);
    // Only the side is released; no final point is supplied, and points is left as it came.
    return ResultNotHandled;
}

void MvRulerView::setSide(Side side)
{
    if (m_side == side)
        return;
    // isDrawing() is derived from m_side, so it has to be read before the assignment. A change
    // between the two edges would not emit.
    const bool wasDrawing = isDrawing();
    m_side = side;
    if (wasDrawing != isDrawing())
        emit isDrawingChanged();
}

double MvRulerView::snapTolerance() const
{
    return m_snapTolerance > 0 ? m_snapTolerance : height() / 4;
}

void MvRulerView::setSnapTolerance(double tolerance)
{
    if (qFuzzyCompare(m_snapTolerance, tolerance))
        return;
    m_snapTolerance = tolerance;
    emit snapToleranceChanged();
}

void MvRulerView::setFont(const QFont &font)
{
    assignIfChanged(this, m_font, font, &MvRulerView::fontChanged);
}

void MvRulerView::setBackgroundColor(const QColor &color)
{
    assignIfChanged(this, m_backgroundColor, color, &MvRulerView::backgroundColorChanged);
}

void MvRulerView::setRulerColor(const QColor &color)
{
    assignIfChanged(this, m_rulerColor, color, &MvRulerView::rulerColorChanged);
}

void MvRulerView::setTickColor(const QColor &color)
{
    assignIfChanged(this, m_tickColor, color, &MvRulerView::tickColorChanged);
}

MvRulerLayout MvRulerView::layout() const
{
    return MvRulerLayout::compute(size(), m_tickStep);
}

void MvRulerView::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Shown again, the ruler spaces its ticks anew for the size it then has.
    if (change == ItemVisibleHasChanged)
        m_tickStep = 0;
    // The visibility change arrives on hiding too. The step then stays 0 until the next visible
    // paint, because paint returns early while the ruler is hidden.
    MvPaintedDrawingToolView::itemChange(change, value);
}

void MvRulerView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    MvPaintedDrawingToolView::geometryChange(newGeometry, oldGeometry);
    // A plain move leaves the painted content valid, so only a new size asks for a repaint.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void MvRulerView::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    painter->setBrush(m_backgroundColor);
    painter->drawRect(QRectF(0, 0, std::trunc(w), std::trunc(h)));
    painter->setBrush(Qt::NoBrush);

    if (!isVisible())
        return;
    // This layout is taken before the step is stored. Without a scale its step is 0, so nothing is
    // kept and a later paint tries again.
    const MvRulerLayout scale = layout();
    if (m_tickStep <= 0)
        m_tickStep = scale.tickStep;

    painter->setPen(scalePen(m_rulerColor, 1));
    const double right = w - scale.rightMargin;
    for (int k = 1; k <= 3; ++k)
        painter->drawLine(QPointF(scale.leftMargin, h * 0.25 * k), QPointF(right, h * 0.25 * k));
    painter->drawLine(QPointF(scale.leftMargin, 0), QPointF(right, 0));
    painter->drawLine(QPointF(scale.leftMargin, h), QPointF(right, h));
    paintScale(painter, scale);
}

void MvRulerView::paintScale(QPainter *painter, const MvRulerLayout &layout) const
{
    const double h = height();
    const double shortTick = h * ShortTickPercent / 100;
    const QList<double> positions = layout.tickPositions();
    for (int i = 0; i < positions.size(); ++i) {
        const double x = positions.at(i);
        // Ticks that are not tenths get a short mark at both edges, and the fifths among them a
        // line joining the two marks. With tickCount 100 the numbered tenths run from 10 to 90;
        // ticks 0 and 100 stay blank.
        if (i % 10 != 0) {
            painter->setPen(scalePen(m_tickColor, h / 100));
            painter->drawLine(QPointF(x, 0), QPointF(x, shortTick));
            painter->drawLine(QPointF(x, h), QPointF(x, h - shortTick));
            if (i % 5 == 0) {
                painter->setPen(scalePen(m_rulerColor, h * 0.5 / 100));
                painter->drawLine(QPointF(x, shortTick), QPointF(x, h - shortTick));
            }
        } else if (i != 0 && i != layout.tickCount) {
            paintTenth(painter, layout, i, x);
        }
    }
}

void MvRulerView::paintTenth(QPainter *painter, const MvRulerLayout &layout, int i, double x) const
{
    const double h = height();
    const double longTick = h * LongTickPercent / 100;
    const double thin = h * 0.6211 / 100;
    const QPen tickPen = scalePen(m_tickColor, h * 1.2422 / 100);
    painter->setPen(tickPen);
    painter->drawLine(QPointF(x, 0), QPointF(x, longTick));
    painter->drawLine(QPointF(x, h), QPointF(x, h - longTick));
    painter->setPen(scalePen(m_rulerColor, thin));
    // The offset equals half the tick pen's width, the reach of its square cap. At height 161 the
    // long tick is about 26, the cap ends near 27, and the middle line starts there.
    painter->drawLine(QPointF(x, longTick + thin), QPointF(x, h - longTick - thin));

    // Text takes the pen's colour, so the tick pen replaces the thinner one used for the middle
    // line.
    painter->setPen(tickPen);
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const double textHeight = metrics.height();
    const QString near = QString::number(i / 10);
    painter->drawText(QPointF(x - metrics.horizontalAdvance(near) / 2,
                              textHeight * 0.65 + longTick + layout.textMargin),
                      near);
    // The other side's numbers count from the right end and read upside down.
    const QString far = QString::number((layout.tickCount - i) / 10.0, 'f', 0);
    painter->save();
    // After the half turn text runs leftwards from the origin, so the origin lies half the text's
    // width to the right of the tick to centre it. With tickCount 100, tick 30 reads 3 on the near
    // side and 7 here.
    painter->translate(x + metrics.horizontalAdvance(far) / 2,
                       h - textHeight * 0.65 - longTick - layout.textMargin);
    painter->rotate(180);
    painter->drawText(QPointF(0, 0), far);
    painter->restore();
}
