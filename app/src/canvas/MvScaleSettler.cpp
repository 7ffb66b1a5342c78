#include "MvScaleSettler.h"

#include <QQuickWindow>

#include <algorithm>  // for clamp, max

MvScaleSettler::MvScaleSettler(QQuickItem *view, QQuickItem *layer)
    : QObject(view)
    , m_view(view)
    , m_layer(layer)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(SettleDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &MvScaleSettler::startPass);
}

MvScaleSettler::~MvScaleSettler()
{
    watchWindow(nullptr);
}

void MvScaleSettler::scaleChanged()
{
    m_queue.clear();
    m_visibleLeft = 0;
    m_delay.start();
}

void MvScaleSettler::cancel()
{
    m_delay.stop();
    m_queue.clear();
    m_visibleLeft = 0;
    watchWindow(nullptr);
}

void MvScaleSettler::settleNow()
{
    m_delay.stop();
    startPass();
}

QList<QQuickItem *> MvScaleSettler::pendingItems() const
{
    QList<QQuickItem *> items;
    for (const QPointer<QQuickItem> &item : m_queue) {
        if (item)
            items << item;
    }
    return items;
}

void MvScaleSettler::startPass()
{
    // Visible items first, each group in stacking order.
    const QRectF area(QPointF(0, 0), m_view->size());
    QList<QQuickItem *> visible;
    QList<QQuickItem *> hidden;
    const QList<QQuickItem *> children = m_layer->childItems();
    for (QQuickItem *child : children)
        collect(child, area, visible, hidden);
    m_queue.clear();
    m_queue.reserve(visible.size() + hidden.size());
    for (QQuickItem *item : std::as_const(visible))
        m_queue << item;
    for (QQuickItem *item : std::as_const(hidden))
        m_queue << item;
    m_visibleLeft = int(visible.size());
    m_batchSize = FirstBatchSize;
    m_batchInFrame = false;
    ++m_passes;
    if (m_queue.isEmpty()) {
        finishPass();
        return;
    }
    // The batches are asked just before frames synchronise. Without a window on screen no
    // frame comes to spread them over, and asking costs nothing until one does: all at once.
    QQuickWindow *window = m_view->window();
    if (window && window->isExposed()) {
        watchWindow(window);
        window->update();
    } else {
        while (repaintNextBatch()) {}
    }
}

void MvScaleSettler::collect(QQuickItem *item, const QRectF &area, QList<QQuickItem *> &visible,
                             QList<QQuickItem *> &hidden) const
{
    if (item->flags() & QQuickItem::ItemHasContents) {
        // An item without a size of its own may paint anywhere: count it as visible.
        const QRectF shown = item->mapRectToItem(m_view, item->boundingRect());
        (shown.isEmpty() || shown.intersects(area) ? visible : hidden) << item;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, area, visible, hidden);
}

bool MvScaleSettler::repaintNextBatch()
{
    if (m_queue.isEmpty())
        return false;
    int asked = 0;
    while (!m_queue.isEmpty() && asked < m_batchSize) {
        const QPointer<QQuickItem> item = m_queue.takeFirst();
        if (m_visibleLeft > 0)
            --m_visibleLeft;
        if (!item)
            continue;
        item->update();
        ++asked;
    }
    m_batchInFrame = asked > 0;
    if (m_queue.isEmpty()) {
        finishPass();
        return false;
    }
    if (m_window)
        m_window->update();
    return true;
}

void MvScaleSettler::watchWindow(QQuickWindow *window)
{
    if (window == m_window && (window || m_windowConnections.isEmpty()))
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    m_window = window;
    if (!window)
        return;
    m_windowConnections << connect(window, &QQuickWindow::afterAnimating, this,
                                   &MvScaleSettler::onAfterAnimating);
    // Synchronisation runs on the render thread while the main thread waits, so this object
    // cannot go away meanwhile; only the atomic is shared.
    m_windowConnections << connect(
        window, &QQuickWindow::beforeSynchronizing, this, [this] { m_syncClock.start(); },
        Qt::DirectConnection);
    m_windowConnections << connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] {
            m_lastSyncUs.store(m_syncClock.isValid() ? m_syncClock.nsecsElapsed() / 1000 : -1);
        },
        Qt::DirectConnection);
}

void MvScaleSettler::onAfterAnimating()
{
    if (m_queue.isEmpty())
        return;
    adaptBatchSize();
    repaintNextBatch();
}

void MvScaleSettler::adaptBatchSize()
{
    const qint64 syncUs = m_lastSyncUs.exchange(-1);
    if (!m_batchInFrame || syncUs < 0)
        return;
    // Aim the next batch at the budget from what the last one cost, growing at most fourfold
    // a frame; never below one item, so the pass always ends.
    const qint64 budgetUs = FrameBudgetMs * 1000;
    const qint64 spentUs = std::max(syncUs, budgetUs / 4);
    m_batchSize = int(std::clamp<qint64>(m_batchSize * budgetUs / spentUs, 1, MaxBatchSize));
}

void MvScaleSettler::finishPass()
{
    m_visibleLeft = 0;
    m_batchInFrame = false;
    watchWindow(nullptr);
    Q_EMIT settled();
}
