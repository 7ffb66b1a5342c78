#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "MvSwatchBorder.h"

// A flat coloured rectangle with rounded corners and an optional rim, that takes a new colour
// cheaply. Its antialiased shape is worked out once per size; a new colour only refills its
// picture from it, where a rectangle item on the software renderer paints its rounded corners
// afresh for every colour. Other renderers draw it as a rectangle item's own node.
class MvSwatchItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(MvSwatchBorder *border READ border CONSTANT)

public:
    explicit MvSwatchItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    MvSwatchBorder *border() const { return m_border; }

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changeShape();
    QSGNode *updateRectangleNode(QSGNode *oldNode);

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    MvSwatchBorder *m_border;
    bool m_shapeChanged = true;
    bool m_colorChanged = true;
};
