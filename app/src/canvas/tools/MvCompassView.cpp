#include "MvCompassView.h"

#include "KelboPolygon.h"
#include "MvCanvasView.h"
#include "MvCompassTurn.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double CompassSegmentSlack = 1e-9;

// The ring that marks the needle's point: 4 units across, in 8 segments.
constexpr double NeedleRingSize = 4;
constexpr int NeedleRingSegments = 8;
// More arc points than a few whole turns' worth are never made for one step.
constexpr double MaxStepSegments = 4 * 160.0;

bool showsPage(const QQuickItem *canvas)
{
    const auto *view = qobject_cast<const MvCanvasView *>(canvas);
    return view && view->pageContentLayer();
}

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

MvCompassView::MvCompassView(QQuickItem *parent)
    : MvDrawingToolView(parent)
    , m_turn(new MvCompassTurn(this))
{
}

MvCompassView::~MvCompassView() = default;

bool MvCompassView::isActive() const
{
    return m_isDrawing && isVisible();
}

int MvCompassView::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    // The legs turn towards the pen first, drawing or not.
    followPen(canvas, pos);
    if (!m_isDrawing || !showsPage(canvas))
        return ResultNotHandled;
    const QPointF pencil = mapToItem(canvas, m_pencilPoint);
    const QPointF needle = mapToItem(canvas, m_needlePoint);
    m_lastAngle = std::atan2(pencil.y() - needle.y(), pencil.x() - needle.x());
    m_hasLastAngle = false;
    const QRectF ring(needle.x() - NeedleRingSize / 2, needle.y() - NeedleRingSize / 2,
                      NeedleRingSize, NeedleRingSize);
    points = KelboPolygon::makeClosed(KelboPolygon::polygonFromOval(ring, NeedleRingSegments));
    return ResultSeparate;
}

int MvCompassView::move(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    followPen(canvas, pos);
    if (!m_isDrawing || !showsPage(canvas))
        return ResultNotHandled;
    const QPointF pencil = mapToItem(canvas, m_pencilPoint);
    const QPointF needle = mapToItem(canvas, m_needlePoint);
    const double t = std::atan2(pencil.y() - needle.y(), pencil.x() - needle.x());
    double d = t - m_lastAngle;
    if (d > M_PI)
        d -= 2 * M_PI;
    else if (d < -M_PI)
        d += 2 * M_PI;
    const double r = std::hypot(pencil.x() - needle.x(), pencil.y() - needle.y());
    const double segments = std::max(std::min(r, 160.0), 16.0);
    // A whole number of segments in the turn counts whole, not one less through rounding.
    const double steps = std::floor(std::abs(d) / (2 * M_PI / segments) + CompassSegmentSlack);
    const int n = steps > 0 ? int(std::min(steps, MaxStepSegments)) : 0;

    points.clear();
    points.reserve(n + 1);
    for (int i = m_hasLastAngle ? 1 : 0; i < n; ++i) {
        const double angle = m_lastAngle + i * d / n;
        points.append(needle + r * QPointF(std::cos(angle), std::sin(angle)));
    }
    points.append(needle + r * QPointF(std::cos(t), std::sin(t)));
    m_lastAngle = std::fmod(d + m_lastAngle + 2 * M_PI, 2 * M_PI);
    m_hasLastAngle = true;
    return ResultConstrained;
}

int MvCompassView::end(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    Q_UNUSED(canvas)
    Q_UNUSED(pos)
    Q_UNUSED(points)
    setIsDrawing(false);
    return ResultNotHandled;
}

void MvCompassView::setIsDrawing(bool drawing)
{
    if (m_isDrawing == drawing)
        return;
    m_isDrawing = drawing;
    emit isDrawingChanged();
}

void MvCompassView::setNeedlePoint(const QPointF &point)
{
    if (m_needlePoint == point) // fuzzy for points
        return;
    m_needlePoint = point;
    placeTurnOrigin();
    emit needlePointChanged();
}

void MvCompassView::setPencilPoint(const QPointF &point)
{
    if (m_pencilPoint == point) // fuzzy for points
        return;
    m_pencilPoint = point;
    emit pencilPointChanged();
}

void MvCompassView::setRotationAngle(double radians)
{
    if (!std::isfinite(radians))
        return;
    constexpr double Full = 2 * M_PI;
    double angle = std::fmod(radians, Full);
    if (angle < 0)
        angle += Full;
    if (angle >= Full) // a tiny negative angle rounds up to a whole turn
        angle = 0;
    if (angle == m_rotationAngle)
        return;
    m_rotationAngle = angle;
    m_turn->setAngle(angle);
    emit rotationAngleChanged();
}

void MvCompassView::setLastPenPosition(const QPointF &pos)
{
    if (m_lastPenPosition == pos) // fuzzy for points
        return;
    m_lastPenPosition = pos;
    emit lastPenPositionChanged();
}

QQuickTransform *MvCompassView::needleTurn() const
{
    return m_turn;
}

void MvCompassView::rotate(QQuickItem *canvas, const QPointF &from, const QPointF &to)
{
    if (!isFinite(from) || !isFinite(to))
        return;
    // The needle is the turn's origin: it maps to the same canvas point before and after.
    const QPointF needle = mapToItem(canvas, m_needlePoint);
    const double turn = std::atan2(to.y() - needle.y(), to.x() - needle.x())
        - std::atan2(from.y() - needle.y(), from.x() - needle.x());
    setRotationAngle(m_rotationAngle + turn);
}

void MvCompassView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    MvDrawingToolView::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.topLeft() != oldGeometry.topLeft())
        placeTurnOrigin();
}

void MvCompassView::followPen(QQuickItem *canvas, const QPointF &pos)
{
    rotate(canvas, m_lastPenPosition, pos);
    if (isFinite(pos))
        setLastPenPosition(pos);
    emit touchMoved(pos);
}

void MvCompassView::placeTurnOrigin()
{
    // The turn applies to the parent, which this item fills from its own position.
    m_turn->setOrigin(position() + m_needlePoint);
}
