#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <atomic>

class QQuickWindow;

// Repaints the items of a layer for a new scale once the scale has been still for a moment.
//
// While a pinch or a run of wheel steps goes on, the layer's old nodes are only scaled: every
// step restarts the wait and drops a repaint pass already under way. When the wait ends, every
// item with contents below the layer is asked to update(), which makes the shapes tessellate
// again for their on-screen size. Items that show inside the view's area go first. The pass is
// spread over frames: each frame the next batch is asked, just before the scene graph
// synchronises, and the batch grows or shrinks so that a frame's synchronisation stays near
// FrameBudgetMs, however many or heavy the items are.
//
// Items deleted during a pass are skipped. Main thread; the synchronisation time is measured on
// the render thread while the main thread is blocked.
class MvScaleSettler : public QObject
{
    Q_OBJECT

public:
    // How long the scale must be still before the items repaint.
    static constexpr int SettleDelayMs = 150;
    // The synchronisation time a batch aims at; a 60 Hz frame has 16 ms.
    static constexpr qint64 FrameBudgetMs = 6;
    static constexpr int FirstBatchSize = 16;
    // A cap on what one frame asks, whatever the measured time promises: a batch whose
    // items are far heavier than the last one's must not stall a frame.
    static constexpr int MaxBatchSize = 256;

    // `view` decides what is visible (its own area) and gives the window; `layer` holds the
    // items. Both must outlive the settler (the page view owns it and them).
    MvScaleSettler(QQuickItem *view, QQuickItem *layer);
    ~MvScaleSettler() override;

    // The scale of the layer changed: (re)start the wait, dropping a pass under way.
    void scaleChanged();
    // Drops the wait and any pass (the layer shows other items now).
    void cancel();
    // Ends the wait at once and asks the first batch.
    void settleNow();
    // Asks the next batch to repaint; false when the pass has nothing left (or none runs).
    bool repaintNextBatch();

    // Waiting for the scale to be still, or repainting.
    bool isSettling() const { return m_delay.isActive() || !m_queue.isEmpty(); }
    // The items still to repaint, in the order they will be asked.
    QList<QQuickItem *> pendingItems() const;
    // How many of the pending items showed in the view when the pass began.
    int pendingVisibleCount() const { return m_visibleLeft; }
    int batchSize() const { return m_batchSize; }
    // Passes started since construction (a run of steps that coalesced counts once).
    int passCount() const { return m_passes; }

Q_SIGNALS:
    // The last item of a pass was asked to repaint.
    void settled();

private:
    void startPass();
    void collect(QQuickItem *item, const QRectF &area, QList<QQuickItem *> &visible,
                 QList<QQuickItem *> &hidden) const;
    void watchWindow(QQuickWindow *window);
    void onAfterAnimating();
    void adaptBatchSize();
    void finishPass();

    QQuickItem *m_view;
    QQuickItem *m_layer;
    QTimer m_delay;
    QList<QPointer<QQuickItem>> m_queue;
    int m_visibleLeft = 0;
    int m_batchSize = FirstBatchSize;
    int m_passes = 0;
    bool m_batchInFrame = false;  // the last frame synchronised a batch of ours

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    // Written on the render thread during synchronisation (main thread blocked).
    QElapsedTimer m_syncClock;
    std::atomic<qint64> m_lastSyncUs{-1};
};
