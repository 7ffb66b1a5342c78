#pragma once

#include "KelboSolidShape.h"

// A regular polygon stretched to the item's box (KelboPolygon::polygonFromRegular: odd counts
// stand on a base with a vertex at the top, even counts have flat top and bottom edges).
class KelboRegularShape : public KelboSolidShape
{
    Q_OBJECT
    Q_PROPERTY(int sides READ sides WRITE setSides NOTIFY sidesChanged)

public:
    explicit KelboRegularShape(QQuickItem *parent = nullptr);
    ~KelboRegularShape() override;

    int sides() const { return m_sides; }
    // Fewer than 3 or more than KelboPolygon::MaxGeneratedPoints sides are refused with "[FAIL]".
    void setSides(int sides);

    QPolygonF outlinePolygon() const override;

Q_SIGNALS:
    void sidesChanged();

protected:
    void addGeometry(NanoPainter *painter) override;

private:
    int m_sides = 6;
};
