#include "MvCompassView.h"

#include "KelboPolygon.h"
#include "MvCanvasView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SegmentSlack = 1e-9;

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

} // namespace

MvCompassView::MvCompassView(QQuickItem *parent)
    : MvDrawingToolView(parent)
{
}

MvCompassView::~MvCompassView() = default;

bool MvCompassView::isActive() const
{
    return m_isDrawing && isVisible();
}

int MvCompassView::begin(QQuickItem *canvas, const QPointF &pos, QPolygonF &points)
{
    // The QML turns the legs towards the pen first, drawing or not.
    emit touchMoved(pos);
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
    emit touchMoved(pos);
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
    const double steps = std::floor(std::abs(d) / (2 * M_PI / segments) + SegmentSlack);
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
    emit needlePointChanged();
}

void MvCompassView::setPencilPoint(const QPointF &point)
{
    if (m_pencilPoint == point) // fuzzy for points
        return;
    m_pencilPoint = point;
    emit pencilPointChanged();
}
