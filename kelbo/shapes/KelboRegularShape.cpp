/*
 * Builds one closed polygon from the stroke-inset box and a checked side count, and uses it for
 * both painting and hit tests.
 */
#include "KelboRegularShape.h"

#include "KelboPolygon.h"
#include "NanoPainter.h"

KelboRegularShape::KelboRegularShape(QQuickItem *parent)
    : KelboSolidShape(parent)
{
}

KelboRegularShape::~KelboRegularShape() = default;

void KelboRegularShape::setSides(int sides)
{
    // The polygon is rebuilt for each paint rather than cached, so the upper bound also caps that
    // work.
    if (sides < 3 || sides > KelboPolygon::MaxGeneratedPoints) {
        qWarning("[FAIL] KelboRegularShape: %d sides refused", sides);
        return;
    }
    if (sides == m_sides)
        return;
    m_sides = sides;
    markNodeDirty();
    Q_EMIT sidesChanged();
}

QPolygonF KelboRegularShape::outlinePolygon() const
{
    return KelboPolygon::makeClosed(KelboPolygon::polygonFromRegular(outlineRect(), m_sides));
}

void KelboRegularShape::addGeometry(NanoPainter *painter)
{
    painter->addPolygon(outlinePolygon());
}
