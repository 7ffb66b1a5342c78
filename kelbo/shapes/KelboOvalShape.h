#pragma once

#include "KelboSolidShape.h"

// An ellipse inscribed in the item's box.
class KelboOvalShape : public KelboSolidShape
{
    Q_OBJECT

public:
    explicit KelboOvalShape(QQuickItem *parent = nullptr);
    ~KelboOvalShape() override;

    QPolygonF outlinePolygon() const override;
    // Exact ellipse test, not the flattened outline.
    bool contains(const QPointF &point) const override;

protected:
    void addGeometry(NanoPainter *painter) override;
};
