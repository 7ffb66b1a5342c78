/*
 * Turns contact moves into new visible rectangles for the page. touchBegin records the start
 * points, translation, scale and distance, and touchUpdate works from these start values rather
 * than from the previous step, so errors do not add up. With several contacts groupCentres reduces
 * them to two points, which drive panTo at each move and zoom behind a time gate and two filters.
 * panTo and zoom use the page unchecked, so hasPage must have passed first.
 */
#include "MvNavigateHandler.h"

#include "MvCanvasView.h"
#include "MvPageModel.h"
#include "MvUndoable.h"

#include <QElapsedTimer>
#include <QLineF>

#include <algorithm>  // for minmax_element
#include <cmath>      // for atan2, sqrt, abs, isfinite
#include <numbers>    // for pi
#include <utility>    // for move

namespace {

qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

}  // namespace

MvNavigateHandler::MvNavigateHandler(MvCanvasView *canvas)
    : MvCanvasTouchHandler(canvas)
    , m_clock(monotonicMs)
{
}

MvNavigateHandler::~MvNavigateHandler() = default;

void MvNavigateHandler::setClock(Clock clock)
{
    // An empty function falls back to the default, since calling an empty std::function throws.
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}

bool MvNavigateHandler::hasPage() const
{
    return canvas() && canvas()->pageView() && canvas()->pageModel();
}

bool MvNavigateHandler::touchBegin(int id, const QPointF &pos, double width,
                                   const MvTouchContext &context)
{
    Q_UNUSED(width)
    if (!hasPage() || !MvUndoable::isFinite(pos))
        return false;
    MvPageModel *page = canvas()->pageModel();
    m_points.clear();
    m_isMulti = context.points.size() > 1;
    m_startTranslation = page->translation();
    if (!m_isMulti) {
        m_startA = pos;
        m_points.insert(id, Contact{pos, false});
        return true;
    }

    double minX = 0;
    double maxX = 0;
    bool first = true;
    for (auto it = context.points.cbegin(); it != context.points.cend(); ++it) {
        if (!MvUndoable::isFinite(it.value()))
            continue;
        minX = first ? it->x() : std::min(minX, it->x());
        maxX = first ? it->x() : std::max(maxX, it->x());
        first = false;
    }
    // With x values 100, 200 and 400 the middle is 250: the first two contacts go left, the third
    // right. With equal x the middle is that x, so all go right and the left group stays empty.
    const double mid = (minX + maxX) / 2;
    for (auto it = context.points.cbegin(); it != context.points.cend(); ++it) {
        if (MvUndoable::isFinite(it.value()))
            m_points.insert(it.key(), Contact{it.value(), it->x() >= mid});
    }
    QPointF a;
    QPointF b;
    if (groupCentres(&a, &b)) {
        m_startA = a;
        m_startB = b;
    } else {
        // One group is empty (equal x): nothing pans or zooms until the next press; the start
        // values stay finite.
        m_startA = m_startB = b.isNull() ? a : b;
    }
    m_startDistance = QLineF(m_startA, m_startB).length();
    m_startScale = page->scale();
    return true;
}

bool MvNavigateHandler::groupCentres(QPointF *a, QPointF *b) const
{
    QPointF left;
    QPointF right;
    int leftCount = 0;
    int rightCount = 0;
    for (const Contact &contact : m_points) {
        if (contact.right) {
            right += contact.pos;
            ++rightCount;
        } else {
            left += contact.pos;
            ++leftCount;
        }
    }
    *a = leftCount ? left / leftCount : QPointF();
    *b = rightCount ? right / rightCount : QPointF();
    return leftCount > 0 && rightCount > 0;
}

void MvNavigateHandler::panTo(const QPointF &translation)
{
    if (!MvUndoable::isFinite(translation))
        return;
    MvPageModel *page = canvas()->pageModel();
    page->setVisibleRect(page->bestVisibleRectForTranslation(canvas()->size(), translation));
}

bool MvNavigateHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    const auto found = m_points.find(id);
    if (found == m_points.end() || !hasPage())
        return false;
    if (!MvUndoable::isFinite(pos))
        return true;  // the step is dropped, the gesture goes on
    if (!m_isMulti) {
        found->pos = pos;
        panTo(m_startTranslation + mapToViewport(pos) - mapToViewport(m_startA));
        return true;
    }

    found->pos = pos;
    QPointF a;
    QPointF b;
    if (!groupCentres(&a, &b))
        return false;
    const double g = QLineF(a, b).length();
    const QPointF delta = ((a - m_startA) + (b - m_startB)) / 2;
    // delta is a distance, not a position, so the mapped origin is subtracted to take out the
    // offset of the mapping.
    panTo(m_startTranslation + mapToViewport(delta) - mapToViewport(QPointF(0, 0)));

    const qint64 now = m_clock();
    // Returning before the last values are stored lets the distance change and the centre moves
    // add up until the next evaluation.
    if (now - m_lastTime < ZoomInterval)
        return true;

    double d = std::abs(g - m_lastDistance);
    const QPointF moveA = a - m_lastA;
    const QPointF moveB = b - m_lastB;
    // The difference of two atan2 angles can reach a full turn, so it is wrapped: 170 and -170
    // degrees give 340, then -20, and count as 20 degrees apart.
    double e = std::atan2(moveA.y(), moveA.x()) - std::atan2(moveB.y(), moveB.x());
    if (e > std::numbers::pi)
        e -= 2 * std::numbers::pi;
    else if (e <= -std::numbers::pi)
        e += 2 * std::numbers::pi;
    e = std::abs(e * 180 / std::numbers::pi);

    d = filtered(m_distanceSamples, d, DistanceDeviations);
    e = filtered(m_angleSamples, e, AngleDeviations);
    if (d > ZoomDistance || e > ZoomAngle)
        zoom(g);

    m_lastDistance = g;
    m_lastA = a;
    m_lastB = b;
    m_lastTime = now;
    return true;
}

void MvNavigateHandler::zoom(double g)
{
    // Start scale 1.0, start distance 200 and g = 300 give 1.5. A zero start distance gives
    // infinity or NaN, which the next check stops.
    const double scale = m_startScale * g / m_startDistance;
    if (!std::isfinite(scale) || scale <= 0)
        return;
    const QPointF pivot = mapToPage((m_startA + m_startB) / 2);
    MvPageModel *page = canvas()->pageModel();
    page->setVisibleRect(page->bestVisibleRectForScale(canvas()->size(), scale, pivot));
}

// The window holds the raw values, and the new one counts in its own mean. Nine samples of 0 and a
// value of 100 give mean 10 and s = 30; with 0.5 deviations the upper limit is 25, so 10 is
// returned and a single jump in distance stays below ZoomDistance.
double MvNavigateHandler::filtered(QList<double> &samples, double value, double deviations)
{
    samples.append(value);
    if (samples.size() < FilterSamples)
        return value;
    double sum = 0;
    double squares = 0;
    for (double sample : std::as_const(samples)) {
        sum += sample;
        squares += sample * sample;
    }
    const double mean = sum / samples.size();
    // Rounding can make the variance slightly negative; the clamp keeps sqrt from returning NaN.
    const double s = std::sqrt(std::max(squares / samples.size() - mean * mean, 0.0));
    if (value > mean + deviations * s || value < mean - deviations * s)
        value = mean;
    samples.removeFirst();
    return value;
}

bool MvNavigateHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    Q_UNUSED(pos)
    Q_UNUSED(width)
    Q_UNUSED(modifiers)
    return m_points.remove(id) > 0;
}

bool MvNavigateHandler::finish(bool commit)
{
    Q_UNUSED(commit)
    m_points.clear();
    return true;
}
