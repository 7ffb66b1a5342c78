#pragma once

#include <QtQml/qqmlregistration.h>

#include "MvSolidShapeModel.h"

// An ellipse inscribed in the item's box.
class MvOvalModel : public MvSolidShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLOvalModel)

public:
    // Corners of the polygon that stands for the ellipse in polygon tests.
    static constexpr int OutlinePoints = 24;

    explicit MvOvalModel(QObject *parent = nullptr);

    // The box test, then the ellipse equation (the box corners are outside).
    bool intersectsPoint(const QPointF &local) const override;
    // The rectangle as a polygon.
    bool intersectsRect(const QRectF &local) const override;
    // The box test, then the ellipse's 24-point polygon.
    bool intersectsPolygon(const QPolygonF &local) const override;

    Q_INVOKABLE bool isCircle() const;
    Q_INVOKABLE double radiusX() const { return width() / 2; }
    Q_INVOKABLE double radiusY() const { return height() / 2; }

    // Adds nothing to the fill; false unless `model` is an ellipse.
    bool applyToModel(MvItemModel *model) override;
};
