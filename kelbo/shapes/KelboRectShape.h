#pragma once

#include "KelboSolidShape.h"

// A rectangle filling the item's box, with rounded corners when `cornerRadius` is above 0 (the
// radius is limited to half the shorter side of the outline).
class KelboRectShape : public KelboSolidShape
{
    Q_OBJECT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit KelboRectShape(QQuickItem *parent = nullptr);
    ~KelboRectShape() override;

    qreal cornerRadius() const { return m_cornerRadius; }
    // A negative or non-finite radius is refused with "[FAIL]".
    void setCornerRadius(qreal radius);

    QPolygonF outlinePolygon() const override;

Q_SIGNALS:
    void cornerRadiusChanged();

protected:
    void addGeometry(NanoPainter *painter) override;

private:
    qreal effectiveRadius(const QRectF &outline) const;

    qreal m_cornerRadius = 0;
};
