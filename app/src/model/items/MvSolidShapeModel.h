#pragma once

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include "MvShapeModel.h"

// A closed shape with a fill (rectangles, ovals, revealers, tables, polygons).
class MvSolidShapeModel : public MvShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MvSolidShapeModel)
    QML_UNCREATABLE("abstract class")

    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)

public:
    explicit MvSolidShapeModel(QObject *parent = nullptr);

    bool canFill() const override { return true; }

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);

    // Copies the fill after the shape style; false unless `model` is a solid shape.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void fillColorChanged();

private:
    QColor m_fillColor = Qt::black;
};
