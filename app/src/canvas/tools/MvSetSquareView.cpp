/*
 * While the drawing flag is set, begin() and move() both replace the touch by a point along one
 * edge of the drawing area, and end() clears the flag. Painting is independent of that: a
 * centimetre scale runs from the middle of the top edge outwards, and construction lines lie below
 * it. Tick spacing is fixed in item units, so widening the item adds ticks instead of stretching
 * them, while most of the construction lines follow the item's size. Setters ignore an equal
 * value, and those that affect the picture also request a repaint.
 */
#include "MvSetSquareView.h"

#include "MvToolPenWidth.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The set square's design size: its construction lines are placed in these proportions.
constexpr double DesignWidth = 890;
constexpr double DesignHeight = 445;

QPen tipPen(const QColor &color, double width)
{
    // Square caps lengthen a line by half its width at either end, so a tick of 6 units drawn 2
    // wide covers 8.
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Half the advance of `text`, in whole units as the numbers are centred under their ticks.
double halfAdvance(const QFontMetricsF &metrics, const QString &text)
{
    // The integer division drops fractions: an advance of 15.8 gives 7.
    return double(int(metrics.horizontalAdvance(text)) / 2);
}

} // namespace

MvSetSquareView::MvSetSquareView(QQuickItem *parent)
    : MvPaintedDrawingToolView(parent)
{
    setAntialiasing(true);
}

MvSetSquareView::~MvSetSquareView() = default;

bool MvSetSquareView::isActive() const
{
    // A hidden tool is not active even while its drawing flag is still set.
    return m_isDrawing && isVisible();
}

int MvSetSquareView::follow(QQuickItem *canvas, const QPointF &pos, QPolygonF &points) const
{
    if (!m_isDrawing)
        return ResultNotHandled;
    // Drawing without an area to follow, or with no page to measure the pen against, is left
    // to the pen.
    QQuickItem *area = m_drawItem;
    const std::optional<double> penWidth = toolPenWidth(canvas, this);
    if (!area || !penWidth)
        return ResultNotHandled;
    const QPointF local = area->mapFromItem(canvas, pos);
    // Only y is replaced; x stays under the touch. The top line follows the area's lower edge and
    // the other two its upper edge: with a height of 40 and a pen of 4, y is 38 or 2. Working in
    // the area's own coordinates makes this hold when the tool is rotated.
    const double y = m_lineType == TopLine ? area->height() - *penWidth / 2 : *penWidth / 2;
    points = QPolygonF{area->mapToItem(canvas, QPointF(local.x(), y))};
    return ResultConstrained;
}

int MvSetSquareView::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    return follow(canvas, pos, points);
}

int MvSetSquareView::move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    return follow(canvas, pos, points);
}

// The last position is not constrained. The flag is cleared through its setter so that listeners
// hear of the change.
int MvSetSquareView::end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    setIsDrawing(false);
    return ResultNotHandled;
}

void MvSetSquareView::setStretchable(bool stretchable)
{
    if (m_stretchable == stretchable)
        return;
    m_stretchable = stretchable;
    emit stretchableChanged();
    update();
}

void MvSetSquareView::setIsDrawing(bool drawing)
{
    if (m_isDrawing == drawing)
        return;
    m_isDrawing = drawing;
    emit isDrawingChanged();
}

void MvSetSquareView::setLineType(int type)
{
    if (m_lineType == type)
        return;
    m_lineType = type;
    emit lineTypeChanged();
}

void MvSetSquareView::setDrawItem(QQuickItem *item)
{
    // The pointer is a QPointer: if the area is deleted it becomes null without a signal, and
    // follow() then reports the touch as not handled.
    if (m_drawItem == item)
        return;
    m_drawItem = item;
    emit drawItemChanged();
}

void MvSetSquareView::setTipColor(const QColor &color)
{
    if (m_tipColor == color)
        return;
    m_tipColor = color;
    emit tipColorChanged();
    update();
}

void MvSetSquareView::setSubTipColor(const QColor &color)
{
    if (m_subTipColor == color)
        return;
    m_subTipColor = color;
    emit subTipColorChanged();
    update();
}

void MvSetSquareView::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    emit fontChanged();
    update();
}

void MvSetSquareView::paint(QPainter *painter)
{
    // A set square of fixed size shows a picture that carries its own scale.
    if (!m_stretchable || !std::isfinite(width()) || !std::isfinite(height()))
        return;
    painter->setFont(m_font);
    paintCentimetres(painter);
    paintConstruction(painter);
}

void MvSetSquareView::paintCentimetres(QPainter *painter) const
{
    const double u = Unit;
    const double cx = width() / 2;
    // Keeps the ticks short of the corners. At a width of 890 the middle is 445 and the limit
    // 867.75, so the last number is 7, at 865; the left side mirrors the right.
    const double limit = width() * 0.975;
    const QFontMetricsF metrics(m_font);
    const double baseline = metrics.height() * 0.65 + u;

    painter->setPen(tipPen(m_tipColor, 2));
    painter->drawLine(QPointF(cx, 0), QPointF(cx, u));
    painter->drawText(QPointF(cx - halfAdvance(metrics, QStringLiteral("0")), baseline),
                      QStringLiteral("0"));
    for (int n = 1; cx + 10 * u * n < limit; ++n) {
        const QString number = QString::number(n);
        for (const double x : {cx + 10 * u * n, cx - 10 * u * n}) {
            painter->drawLine(QPointF(x, 0), QPointF(x, u));
            painter->drawText(QPointF(x - halfAdvance(metrics, number), baseline), number);
        }
    }
    // Half-centimetre ticks. Even values of k fall on centimetre ticks, which are longer and wider
    // and so contain them.
    painter->setPen(tipPen(m_tipColor, 1.5));
    for (int k = 1; cx + 5 * u * k < limit; ++k) {
        for (const double x : {cx + 5 * u * k, cx - 5 * u * k})
            painter->drawLine(QPointF(x, 0), QPointF(x, 0.9 * u));
    }
    painter->setPen(tipPen(m_tipColor, 1));
    for (int j = 1; cx + u * j < limit; ++j) {
        // Centimetre positions already have their tick. Positions such as 5 and 15 are drawn
        // again, inside the longer half-centimetre ticks.
        if (j % 10 == 0)
            continue;
        for (const double x : {cx + u * j, cx - u * j})
            painter->drawLine(QPointF(x, 0), QPointF(x, 0.7 * u));
    }
}

void MvSetSquareView::paintConstruction(QPainter *painter) const
{
    const double u = Unit;
    const double w = width();
    const double h = height();
    const double cx = w / 2;
    // Heights scale from the design size: at a height of 445 the base line lies at 30, the radius
    // below is 185 and the bottom is 205.75.
    const double y0 = h * 30 / DesignHeight;
    const double textHeight = QFontMetricsF(m_font).height();

    painter->setPen(tipPen(m_subTipColor, 2));
    painter->drawLine(QPointF(w * 237 / DesignWidth, y0), QPointF(w * 653 / DesignWidth, y0));
    painter->drawLine(QPointF(cx, y0), QPointF(cx, h * 210 / DesignHeight));

    painter->setPen(tipPen(m_subTipColor, 1));
    const double radius = h * 185 / DesignHeight;
    const double bottom = y0 + radius * 0.95;
    // Text is placed by its baseline, so the label goes midway between two lines and is then
    // lowered by about a third of the text height.
    const double label = y0 + 2.5 * u + textHeight * 0.35;
    painter->drawText(QPointF(cx - 20, label), QStringLiteral("5"));
    for (int j = 1; y0 + 5 * u * j < bottom; ++j) {
        const double y = y0 + 5 * u * j;
        // Half the chord of a circle centred on the base line, by Pythagoras. With radius 185 and
        // j = 3 the line lies 90 below the centre and s is about 161.6. The 0.95 in the bottom
        // keeps the last chord from shrinking to a point.
        const double s = std::sqrt(std::max(0.0, radius * radius - 25 * u * u * j * j));
        painter->drawLine(QPointF(cx - s, y), QPointF(cx + s, y));
        if (label + 5 * u * j < bottom) {
            // Labels alternate about the middle line: 5 on the left, 10 on the right, 15 on the
            // left.
            const double x = j % 2 == 1 ? cx + 10 : cx - 25;
            painter->drawText(QPointF(x, label + 5 * u * j), QString::number(5 * (j + 1)));
        }
    }
    // Millimetre marks in two columns that mirror each other about the middle. Their length grows
    // with the width but their spacing does not, and each fifth is left out because a chord runs
    // there.
    for (int j = 1; y0 + u * j < bottom; ++j) {
        if (j % 5 == 0)
            continue;
        const double y = y0 + u * j;
        painter->drawLine(QPointF(w * 382 / DesignWidth, y), QPointF(w * 402 / DesignWidth, y));
        painter->drawLine(QPointF(w * 488 / DesignWidth, y), QPointF(w * 508 / DesignWidth, y));
    }
}
