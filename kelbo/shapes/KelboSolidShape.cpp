/*
 * Insets the item's box for the stroke and tests points against the outline that a subclass
 * supplies.
 */
#include "KelboSolidShape.h"

#include "KelboPolygon.h"
#include "KelboSolidShapeBorder.h"

#include <algorithm>  // for max

KelboSolidShape::KelboSolidShape(QQuickItem *parent)
    : KelboShape(parent)
    , m_border(new KelboSolidShapeBorder(this))
{
}

KelboSolidShape::~KelboSolidShape() = default;

QRectF KelboSolidShape::outlineRect() const
{
    const qreal h = isStrokeVisible() ? strokeWidth() / 2 : 0;
    // A 100 x 60 item with stroke width 10 gives h = 5 and a 90 x 50 outline at (5, 5). A stroke
    // wider than the box clamps that side to 0 and puts it on the centre line.
    const qreal w = std::max(width() - 2 * h, 0.0);
    const qreal ht = std::max(height() - 2 * h, 0.0);
    return QRectF((width() - w) / 2, (height() - ht) / 2, w, ht);
}

bool KelboSolidShape::hasGeometry() const
{
    return width() > 0 && height() > 0;
}

bool KelboSolidShape::contains(const QPointF &point) const
{
    // The box test comes first, so no polygon is built for points outside the item.
    if (!hasGeometry() || !QRectF(0, 0, width(), height()).contains(point))
        return false;
    const QPolygonF outline = outlinePolygon();
    if (KelboPolygon::containsPoint(outline, point))
        return true;
    return isStrokeVisible()
        && KelboPolygon::pathContains(KelboPolygon::makeClosed(outline), strokeWidth(), point);
}
