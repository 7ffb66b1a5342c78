#include "NanoShape.h"

#include <QQuickWindow>

NanoShape::NanoShape(QQuickItem *parent)
    : QQuickItem(parent)
    , m_painter(this, this)
{
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
}

void NanoShape::markDirty()
{
    m_dirty = true;
    update();
}

void NanoShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    switch (change) {
    case ItemSceneChange:
        // window() already answers the new window here: the old connection is kept by handle.
        QObject::disconnect(m_afterAnimating);
        m_afterAnimating = {};
        if (value.window) {
            m_afterAnimating = connect(value.window, &QQuickWindow::afterAnimating, this,
                                       &NanoShape::repaint);
        }
        markDirty();
        break;
    case ItemAntialiasingHasChanged:
    case ItemDevicePixelRatioHasChanged:
        markDirty();
        break;
    default:
        break;
    }
    QQuickItem::itemChange(change, value);
}

void NanoShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        markDirty();
}

void NanoShape::repaint()
{
    if (!m_dirty)
        return;
    m_painter.reset(nullptr, true);
    Q_EMIT paint(&m_painter);
    m_recorded = true;
    // This frame's synchronisation must take the recording: a frame that only records would
    // leave the shape dirty, and the next one would record again.
    update();
}

QSGNode *NanoShape::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // The recording was tessellated at the painter's scale; after a zoom the handler must
    // record again at the item's present one.
    const bool rescaled = !NanoPainter::isSameScale(m_painter.scaleFactor(),
                                                    NanoPainter::itemDeviceScale(this));
    if (rescaled)
        m_dirty = true;
    if (oldNode && !m_dirty)
        return oldNode;
    if (!m_recorded || (rescaled && oldNode)) {
        // No recording for this scale yet (a window grab that no afterAnimating preceded, or a
        // zoom): turning an old one into nodes would blank the shape or paint it at the old
        // size. Keep what is shown and ask for a frame in which the handler paints.
        QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
        return oldNode;
    }
    // A first paint shows even a recording of another scale, then records again.
    m_dirty = rescaled;
    if (rescaled)
        QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
    m_recorded = false;
    return m_painter.paintNode(oldNode);
}
