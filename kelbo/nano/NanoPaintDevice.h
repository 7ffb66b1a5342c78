#pragma once

#include "NanoPaintEngine.h"

#include <QPaintDevice>

class QQuickItem;
class QSGNode;

// A paint device of the size of a Qt Quick item whose engine turns painting into NanoPainter
// paths (NanoPaintEngine). Made inside the item's updatePaintNode, painted, then asked for the
// node; it lives for that one call.
//
// Metrics: the item's size (truncated), the millimetres and dots per inch of the item's
// screen, depth 32, a device pixel ratio of 1 (the painter's tessellation follows the item's
// own device scale instead). Any other metric is 0, with a "[SKIP]" warning.
class NanoPaintDevice : public QPaintDevice
{
public:
    // `item` is not owned; `root` is the item's old node, whose children are reused.
    NanoPaintDevice(QQuickItem *item, QSGNode *root);
    ~NanoPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    NanoPaintEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QQuickItem *m_item;
    // paintEngine() is const in QPaintDevice, yet hands out the engine for painting.
    mutable NanoPaintEngine m_engine;
};
