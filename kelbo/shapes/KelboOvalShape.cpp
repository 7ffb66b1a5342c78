#include "KelboOvalShape.h"

#include "KelboPolygon.h"
#include "NanoPainter.h"

KelboOvalShape::KelboOvalShape(QQuickItem *parent)
    : KelboSolidShape(parent)
{
}

KelboOvalShape::~KelboOvalShape() = default;

QPolygonF KelboOvalShape::outlinePolygon() const
{
    return KelboPolygon::makeClosed(KelboPolygon::polygonFromOval(outlineRect(), 64));
}

bool KelboOvalShape::contains(const QPointF &point) const
{
    // The border lies inside the box, so the shape with its border is (up to the small gap
    // between an offset ellipse and an ellipse) the ellipse of the box.
    const qreal rx = width() / 2;
    const qreal ry = height() / 2;
    if (rx <= 0 || ry <= 0)
        return false;
    const qreal dx = (point.x() - rx) / rx;
    const qreal dy = (point.y() - ry) / ry;
    return dx * dx + dy * dy <= 1;
}

void KelboOvalShape::addGeometry(NanoPainter *painter)
{
    const QRectF outline = outlineRect();
    painter->addEllipse(outline.center(), outline.width() / 2, outline.height() / 2);
}
