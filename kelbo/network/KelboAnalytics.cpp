/*
 * Relays analytics calls as Qt signals through a lazily created singleton: a call on the object's
 * own thread emits at once, while one from another thread queues itself there and returns.
 */
#include "KelboAnalytics.h"

#include "XS.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace {

QMutex instanceMutex;
KelboAnalytics *sinkInstance = nullptr;

}  // namespace

KelboAnalytics::KelboAnalytics(QObject *parent)
    : QObject(parent)
{
}

KelboAnalytics *KelboAnalytics::instance()
{
    QMutexLocker locker(&instanceMutex);
    if (!sinkInstance) {
        sinkInstance = new KelboAnalytics;
        if (QCoreApplication *app = QCoreApplication::instance())
            sinkInstance->moveToThread(app->thread());
        // The cleanup locks instanceMutex, which is not recursive and is held here, so it relies
        // on running after instance() has returned.
        XS::initSingleton(sinkInstance, [] {
            QMutexLocker cleanupLocker(&instanceMutex);
            delete sinkInstance;
            sinkInstance = nullptr;
        });
    }
    return sinkInstance;
}

void KelboAnalytics::postEvent(const QString &category, const QString &action,
                               const QString &name, const QVariantMap &properties)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [=, this] { postEvent(category, action, name, properties); },
            Qt::QueuedConnection);
        return;
    }
    Q_EMIT eventPosted(category, action, name, properties);
}

void KelboAnalytics::discardPending()
{
    // Queued like postEvent, so a discard from a worker thread arrives after the events that
    // thread posted earlier.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { discardPending(); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT pendingDiscarded();
}
