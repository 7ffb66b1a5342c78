#pragma once

#include "KelboShape.h"
#include "KelboSolidShapeBorder.h"

#include <QPolygonF>
#include <QRectF>

// A filled shape whose outline is derived from the item's box: rectangle, oval, regular
// polygon, star. The border is the shape's stroke; it is drawn inside the box (the outline is
// inset by half the stroke width), so the item's box is the shape's full extent.
class KelboSolidShape : public KelboShape
{
    Q_OBJECT
    // The stroke as a grouped property (`border.color`, `border.width`).
    Q_PROPERTY(KelboSolidShapeBorder *border READ border CONSTANT)

public:
    explicit KelboSolidShape(QQuickItem *parent = nullptr);
    ~KelboSolidShape() override;

    KelboSolidShapeBorder *border() const { return m_border; }

    // The box the outline is drawn on: the item's box inset by half the stroke width when a
    // stroke is drawn (never below size 0).
    QRectF outlineRect() const;
    // The outline as a closed polygon in item coordinates (curves flattened), for hit tests.
    virtual QPolygonF outlinePolygon() const = 0;

    // Whether the point lies in the shape or on its border.
    bool contains(const QPointF &point) const override;

protected:
    bool canFill() const override { return true; }
    bool hasGeometry() const override;

private:
    KelboSolidShapeBorder *m_border;
};
