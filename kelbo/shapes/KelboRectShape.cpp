/*
 * Paints and hit-tests a rectangle from the same two values, the stroke-inset box of outlineRect()
 * and the limited radius of effectiveRadius(), so a click and the drawn corner start from the same
 * geometry.
 */
#include "KelboRectShape.h"

#include "KelboPolygon.h"
#include "NanoPainter.h"

#include <QPainterPath>  // for flattening rounded corners

#include <algorithm>  // for min
#include <cmath>      // for isfinite

KelboRectShape::KelboRectShape(QQuickItem *parent)
    : KelboSolidShape(parent)
{
}

KelboRectShape::~KelboRectShape() = default;

void KelboRectShape::setCornerRadius(qreal radius)
{
    if (!std::isfinite(radius) || radius < 0) {
        qWarning("[FAIL] KelboRectShape: corner radius %g refused", radius);
        return;
    }
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    markNodeDirty();
    Q_EMIT cornerRadiusChanged();
}

qreal KelboRectShape::effectiveRadius(const QRectF &outline) const
{
    // The stored radius stays as set and is limited only here, so a large one takes effect again
    // when the box grows. Radius 30 on a 100 x 40 outline gives min(30, 20) = 20; an outline with
    // a zero side gives 0 and the plain rectangle.
    return std::min(m_cornerRadius, std::min(outline.width(), outline.height()) / 2);
}

QPolygonF KelboRectShape::outlinePolygon() const
{
    const QRectF outline = outlineRect();
    const qreal radius = effectiveRadius(outline);
    if (radius <= 0)
        return KelboPolygon::makeClosed(KelboPolygon::polygonFromRect(outline));
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    return path.toFillPolygon();
}

void KelboRectShape::addGeometry(NanoPainter *painter)
{
    const QRectF outline = outlineRect();
    const qreal radius = effectiveRadius(outline);
    if (radius > 0)
        painter->addRoundedRect(outline.x(), outline.y(), outline.width(), outline.height(), radius);
    else
        painter->addRect(outline);
}
