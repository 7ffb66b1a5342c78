/*
 * Makes the pen follow the protractor's rim: positions are reduced to their angle about the centre
 * and come back as arc points. begin and move both go through track, which either remembers the
 * press angle and extends the arc from it at each move, or handles a whole figure at the press
 * when a drawing type is set. end switches both modes off. Drawing must have been switched on
 * before the press, or track leaves the contact alone.
 */
#include "MvProtractorView.h"

#include "KelboPolygon.h"
#include "MvCanvasView.h"
#include "MvToolPenWidth.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double SegmentSlack = 1e-9;

QPointF onCircle(const QPointF &center, double r, double angle)
{
    return center + r * QPointF(std::cos(angle), std::sin(angle));
}

} // namespace

MvProtractorView::MvProtractorView(QQuickItem *parent)
    : MvDrawingToolView(parent)
{
}

MvProtractorView::~MvProtractorView() = default;

bool MvProtractorView::isActive() const
{
    return m_isDrawing && isVisible();
}

int MvProtractorView::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    return track(canvas, pos, points, false);
}

int MvProtractorView::move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    return track(canvas, pos, points, true);
}

int MvProtractorView::end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    setIsDrawing(false);
    // With both values reset, track answers the next contact with ResultNotHandled until drawing
    // is switched on again.
    setAutoDrawingType(None);
    return ResultNotHandled;
}

QPolygonF MvProtractorView::arcPoints(const QPointF &center, double r, double a, double b,
                                      bool shortWay, bool withFirst)
{
    // In track a lies between -pi and 2 pi and b is an atan2 result, so one correction by a full
    // turn is enough: from 350 to 10 degrees d is -340 and becomes 20.
    double d = b - a;
    if (shortWay) {
        if (d > M_PI)
            d -= 2 * M_PI;
        else if (d < -M_PI)
            d += 2 * M_PI;
    }
    // Segments for a full turn, one per unit of radius within 16 to 160: a radius of 100 splits a
    // quarter turn into 25.
    const double segments = std::max(std::min(r, 160.0), 16.0);
    // A whole number of segments in the turn counts whole, not one less through rounding.
    double n = std::floor(std::abs(d) / (2 * M_PI / segments) + SegmentSlack);
    // A NaN angle would give a NaN count; a huge turn is cut to a few turns' worth of points.
    if (!(n >= 2))
        n = 1;
    const int count = int(std::min(n, 4 * 160.0));
    QPolygonF points;
    points.reserve(count + 1);
    for (int i = withFirst ? 0 : 1; i < count; ++i)
        points.append(onCircle(center, r, a + i * d / count));
    // The last point takes b itself, so the arc ends on the requested angle without the rounding
    // of the steps.
    points.append(onCircle(center, r, b));
    return points;
}

std::optional<double> MvProtractorView::drawingRadius(const QQuickItem *canvas) const
{
    const std::optional<double> penWidth = toolPenWidth(canvas, canvas);
    if (!penWidth)
        return std::nullopt;
    // Half the pen width puts the stroke's inner edge on the rim: radius 200 and pen width 6 give
    // 203.
    return m_radius + *penWidth / 2;
}

double MvProtractorView::lowAngle() const
{
    return qDegreesToRadians(std::min(m_hDegree, m_vDegree));
}

double MvProtractorView::highAngle() const
{
    return qDegreesToRadians(std::max(m_hDegree, m_vDegree));
}

int MvProtractorView::track(QQuickItem *canvas, const QPointF &pos, QPolygonF &points,
                            bool continuing)
{
    // A ready-made figure was drawn whole at the press.
    if (m_autoDrawingType != None && continuing)
        return ResultRefused;
    if (!m_isDrawing)
        return ResultNotHandled;
    const std::optional<double> r = drawingRadius(canvas);
    if (!r)
        return ResultNotHandled;
    const double lo = lowAngle();
    const double hi = highAngle();
    switch (m_autoDrawingType) {
    case Angle:
        points = {onCircle(m_center, *r, lo), m_center, onCircle(m_center, *r, hi)};
        return ResultConstrained;
    case Arc:
        points = arcPoints(m_center, *r, lo, hi, false, true);
        return ResultConstrained;
    case Sector:
        // The filled sector is inserted by the QML from getSectorPoints.
        return ResultConstrained;
    case None:
        break;
    }
    const double t = std::atan2(pos.y() - m_center.y(), pos.x() - m_center.x());
    if (!continuing) {
        // The handler's move at the same point draws the stroke's first rim point.
        m_lastAngle = t;
        return ResultSeparate;
    }
    // The start angle is left out because the previous move ended there. A first move at the press
    // point has d = 0 and gives just one rim point.
    points = arcPoints(m_center, *r, m_lastAngle, t, true, false);
    // Brought into the range from 0 to 2 pi, so -90 degrees is stored as 270.
    m_lastAngle = std::fmod(t + 2 * M_PI, 2 * M_PI);
    return ResultConstrained;
}

QPolygonF MvProtractorView::getSectorPoints(MvCanvasView *canvas) const
{
    QQuickItem *layer = canvas ? canvas->pageContentLayer() : nullptr;
    const std::optional<double> r = drawingRadius(canvas);
    if (!layer || !r) {
        qWarning("[FAIL] protractor: no page to put the sector on");
        return {};
    }
    // The arc runs from the low to the high angle even when that is more than half a turn; the
    // centre then completes the wedge before the points are mapped from the canvas to the page
    // layer.
    QPolygonF points = arcPoints(m_center, *r, lowAngle(), highAngle(), false, true);
    points.append(m_center);
    for (QPointF &point : points)
        point = canvas->mapToItem(layer, point);
    return KelboPolygon::makeClosed(points);
}

void MvProtractorView::setIsDrawing(bool drawing)
{
    if (m_isDrawing == drawing)
        return;
    m_isDrawing = drawing;
    emit isDrawingChanged();
}

void MvProtractorView::setCenter(const QPointF &center)
{
    if (m_center == center) // fuzzy for points
        return;
    m_center = center;
    emit centerChanged();
}

void MvProtractorView::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
}

void MvProtractorView::setHDegree(double degree)
{
    // qFuzzyCompare is relative, so from 0 any other value counts as a change, however small.
    if (qFuzzyCompare(m_hDegree, degree))
        return;
    m_hDegree = degree;
    emit hDegreeChanged();
}

void MvProtractorView::setVDegree(double degree)
{
    if (qFuzzyCompare(m_vDegree, degree))
        return;
    m_vDegree = degree;
    emit vDegreeChanged();
}

void MvProtractorView::setAutoDrawingType(DrawingType type)
{
    if (m_autoDrawingType == type)
        return;
    m_autoDrawingType = type;
    emit autoDrawingTypeChanged();
}
