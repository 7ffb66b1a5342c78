#include "NanoShape.h"

#include <QQuickWindow>

#include <cmath>  // for fabs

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
}

QSGNode *NanoShape::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const float s = m_painter.scaleFactor();
    if (std::min(std::fabs(m_lastScale), std::fabs(s)) < std::fabs(m_lastScale - s) * 100000.0f) {
        m_lastScale = s;
        m_dirty = true;
    }
    if (oldNode && !m_dirty)
        return oldNode;
    if (!m_recorded) {
        // A synchronisation that no afterAnimating preceded (a window grab) finds no recording:
        // turning it into nodes would blank the shape. Keep what is shown and ask for a frame
        // in which the handler paints.
        QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
        return oldNode;
    }
    m_dirty = false;
    m_recorded = false;
    return m_painter.paintNode(oldNode);
}
