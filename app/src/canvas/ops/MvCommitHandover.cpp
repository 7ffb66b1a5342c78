#include "MvCommitHandover.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "MvFrameExclusion.h"
#include "MvItemModel.h"
#include "MvModule.h"

MvCommitHandover::MvCommitHandover(QObject *parent)
    : QObject(parent)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(FallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, &MvCommitHandover::finishAll);
}

MvCommitHandover::~MvCommitHandover()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_windowWatches))
        disconnect(watch);
    finishAll();
}

void MvCommitHandover::handOver(QQuickItem *view, MvItemModel *item, MvModule *module,
                                QQuickItem *standInLayer)
{
    if (!view || !item || !module || !standInLayer || !view->parentItem() || !view->isVisible())
        return;
    // Without frames to come there is nothing to keep the view out of.
    QQuickWindow *window = view->window();
    if (!window || !window->isExposed() || MvFrameExclusion::isOutOfFrame(view))
        return;
    QQuickItem *standIn = module->createItemView(item->type(), standInLayer);
    if (!standIn)
        return;
    item->applyToView(standIn);
    watchWindow(window);
    MvFrameExclusion::keepOutOfFrame(view);

    Pending pending;
    pending.view = view;
    pending.standIn = standIn;
    pending.serial = ++m_serial;
    // A view taken off the page (an undo, a refresh) or deleted must not leave its stand-in.
    pending.watches << connect(view, &QQuickItem::parentChanged, this, [this, view] { finishView(view); });
    pending.watches << connect(view, &QObject::destroyed, this, [this, view] { finishView(view); });
    m_pending << pending;
    m_fallback.start();
}

void MvCommitHandover::finishAll()
{
    finishUpTo(m_serial);
}

void MvCommitHandover::watchWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    for (const QMetaObject::Connection &watch : std::as_const(m_windowWatches))
        disconnect(watch);
    m_windowWatches.clear();
    m_window = window;
    // Both come on the thread that renders; the main thread is blocked during the first.
    m_windowWatches << connect(window, &QQuickWindow::afterSynchronizing, this,
                               [this] { frameSynchronized(); }, Qt::DirectConnection);
    m_windowWatches << connect(window, &QQuickWindow::frameSwapped, this, [this] { frameDrawn(); },
                               Qt::DirectConnection);
}

void MvCommitHandover::frameSynchronized()
{
    m_synced.store(m_serial);
}

void MvCommitHandover::frameDrawn()
{
    const quint64 synced = m_synced.load();
    if (synced <= m_finishQueued.load())
        return;
    m_finishQueued.store(synced);
    // The finish makes the next frame: it must not join the one just drawn.
    QMetaObject::invokeMethod(this, [this, synced] { finishUpTo(synced); }, Qt::QueuedConnection);
}

void MvCommitHandover::finishUpTo(quint64 serial)
{
    // Finishing may delete views, whose signals come back here: the list is taken first.
    QList<Pending> due;
    for (qsizetype i = 0; i < m_pending.size();) {
        if (m_pending.at(i).serial <= serial)
            due << m_pending.takeAt(i);
        else
            ++i;
    }
    for (Pending &pending : due)
        finish(pending);
    if (m_pending.isEmpty())
        m_fallback.stop();
}

void MvCommitHandover::finishView(QQuickItem *view)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).view && m_pending.at(i).view != view)
            continue;
        Pending pending = m_pending.takeAt(i);
        if (pending.view && !pending.view->parentItem()) {
            // Off every layer, and maybe dying: only the flag goes back, for wherever the view
            // goes next (a new parent works out its visibility from it).
            MvFrameExclusion::forget(pending.view);
            pending.view = nullptr;
        }
        finish(pending);
        break;
    }
    if (m_pending.isEmpty())
        m_fallback.stop();
}

void MvCommitHandover::finish(Pending &pending)
{
    for (const QMetaObject::Connection &watch : std::as_const(pending.watches))
        disconnect(watch);
    if (pending.view)
        MvFrameExclusion::bringIntoFrame(pending.view);
    if (pending.standIn) {
        pending.standIn->setParentItem(nullptr);
        pending.standIn->deleteLater();
    }
}
