#pragma once

#include "NanoShapePainter.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A QML item whose `paint` handler draws with a NanoShapePainter. The handler runs on the GUI
// thread at the window's afterAnimating when the shape is dirty; its draws are recorded and
// become scene-graph nodes at the next synchronisation. A move does not repaint; a resize,
// a window, antialiasing or device-pixel-ratio change, or markDirty() does, and so does an
// update() after a zoom changed the shape's on-screen scale.
class NanoShape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum CompositeStyle {
        CompositeSourceOver = 0,
        CompositeSourceIn = 1,
        CompositeSourceOut = 2,
        CompositeAtop = 3,
        CompositeDestinationOver = 4,
        CompositeDestinationIn = 5,
        CompositeDestinationOut = 6,
        CompositeDestinationAtop = 7,
        CompositeLighter = 8,
        CompositeCopy = 9,
        CompositeXor = 10,
    };
    Q_ENUM(CompositeStyle)

    explicit NanoShape(QQuickItem *parent = nullptr);

    Q_INVOKABLE void markDirty();

Q_SIGNALS:
    void paint(NanoShapePainter *painter);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void repaint();

    NanoShapePainter m_painter;
    bool m_dirty = true;
    bool m_recorded = false;  // the paint handler ran since the last node update
    QMetaObject::Connection m_afterAnimating;
};
