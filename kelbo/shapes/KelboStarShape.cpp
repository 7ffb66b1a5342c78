/*
 * Computes a star's vertices from the stroke-inset box, a checked spike count and a checked inner
 * ratio; the closed result serves both painting and hit tests.
 */
#include "KelboStarShape.h"

#include "KelboPolygon.h"
#include "NanoPainter.h"

#include <cmath>  // for cos, sin, isfinite

KelboStarShape::KelboStarShape(QQuickItem *parent)
    : KelboSolidShape(parent)
{
}

KelboStarShape::~KelboStarShape() = default;

void KelboStarShape::setSpikes(int spikes)
{
    // Two spikes give four points, the fewest that can enclose an area here; one spike would give
    // only two points.
    if (spikes < 2 || spikes > MaxSpikes) {
        qWarning("[FAIL] KelboStarShape: %d spikes refused", spikes);
        return;
    }
    if (spikes == m_spikes)
        return;
    m_spikes = spikes;
    markNodeDirty();
    Q_EMIT spikesChanged();
}

void KelboStarShape::setInnerRatio(qreal ratio)
{
    if (!std::isfinite(ratio) || ratio < 0 || ratio > 1) {
        qWarning("[FAIL] KelboStarShape: inner ratio %g refused", ratio);
        return;
    }
    if (ratio == m_innerRatio)
        return;
    m_innerRatio = ratio;
    markNodeDirty();
    Q_EMIT innerRatioChanged();
}

QPolygonF KelboStarShape::starPolygon(const QRectF &rect, int spikes, qreal innerRatio)
{
    const QPointF centre = rect.center();
    const qreal rx = rect.width() / 2;
    const qreal ry = rect.height() / 2;
    const int count = 2 * spikes;
    QPolygonF points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Item y grows downwards, so -90 degrees is the top. Five spikes give ten points 36
        // degrees apart: i = 0 at -90 is an outer vertex, i = 1 at -54 an inner one. Ratio 0 puts
        // the inner vertices on the centre.
        const qreal angle = -M_PI / 2 + M_PI * i / spikes;
        const qreal f = i % 2 == 0 ? 1.0 : innerRatio;
        points.append(centre + QPointF(rx * f * std::cos(angle), ry * f * std::sin(angle)));
    }
    return points;
}

QPolygonF KelboStarShape::outlinePolygon() const
{
    return KelboPolygon::makeClosed(starPolygon(outlineRect(), m_spikes, m_innerRatio));
}

void KelboStarShape::addGeometry(NanoPainter *painter)
{
    painter->addPolygon(outlinePolygon());
}
