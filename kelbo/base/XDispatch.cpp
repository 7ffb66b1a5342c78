/*
 * Runs posted tasks one at a time on the thread of a target object, using Qt's queued calls as the
 * trigger. A posted task is stored by id, and its id enters the ready list at once or when its
 * timer fires; a queued drain then pops ids and runs the tasks with the mutex released. Removing a
 * task leaves its id in the ready list or timer, so both look the id up again before using it.
 * Callbacks given to Qt hold a weak pointer and do not keep a queue alive. The factories set self
 * and target before handing a queue out, because scheduling depends on both.
 */
#include "XDispatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include <deque>

namespace {

// (context, name): the key of a task. The context is kept by address only; every lookup checks
// the task's guarded pointer so that a new object at a dead object's address is not confused
// with it.
struct TaskKey
{
    // Compared and hashed as an address, never dereferenced, so it may outlive the object.
    const QObject *context = nullptr;
    QString name;
    bool operator==(const TaskKey &other) const
    {
        return context == other.context && name == other.name;
    }
};

// Must cover the same fields as operator==, otherwise equal keys could land in different buckets
// and lookups would miss them.
size_t qHash(const TaskKey &key, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(key.context), key.name);
}

struct PendingTask
{
    TaskKey key;
    QPointer<QObject> context;
    XDispatch::Task task;
    bool ready = false;

    // A null guard alone is ambiguous: it also occurs for tasks posted without a context. The raw
    // address in the key tells the two apart, so a task with only a name is never orphaned.
    bool isOrphaned() const { return key.context && !context; }
};

} // namespace

class XDispatchPrivate
{
public:
    QString name;
    // The object whose thread runs the tasks; the parent's for child queues.
    QPointer<QObject> target;
    // Set for queues that made their own target (main and global); child queues borrow the
    // parent's through target.
    std::unique_ptr<QObject> ownTarget;
    XDispatchPtr parent;
    std::unique_ptr<QThread> ownThread;

    mutable QMutex mutex;
    QWaitCondition idle;
    // Ids are not reused, so a stale id in readyOrder or in a timer cannot match a newer task.
    quint64 nextId = 1;
    QHash<quint64, PendingTask> tasks;
    QHash<TaskKey, QList<quint64>> index;
    std::deque<quint64> readyOrder;  // may hold ids removed meanwhile; skipped when popped
    // Filled in by the factories after make_shared, since no shared owner exists yet inside the
    // constructor.
    std::weak_ptr<XDispatch> self;
    // True from queueing a drain until that drain starts, so a burst of posts costs one event.
    bool drainScheduled = false;
    bool running = false;
    // Meaningful while running is true; waitIdle compares it with the caller's thread.
    Qt::HANDLE runningThread = nullptr;

    // All under mutex.
    quint64 addLocked(QObject *context, const QString &taskName, XDispatch::Task task, bool ready);
    void eraseLocked(quint64 id);
    bool hasLiveLocked(const TaskKey &key);
    void removeLocked(const TaskKey &key);
    bool isIdleLocked() const;

    void scheduleDrainLocked();
    void scheduleDelayed(quint64 id, int ms);
    void drain();
    void waitIdle(QMutexLocker<QMutex> &locker, int ms);
};

quint64 XDispatchPrivate::addLocked(QObject *context, const QString &taskName,
                                    XDispatch::Task task, bool ready)
{
    const quint64 id = nextId++;
    PendingTask pending{TaskKey{context, taskName}, QPointer<QObject>(context), std::move(task), ready};
    index[pending.key].append(id);
    tasks.insert(id, std::move(pending));
    if (ready)
        readyOrder.push_back(id);
    return id;
}

void XDispatchPrivate::eraseLocked(quint64 id)
{
    const auto it = tasks.find(id);
    if (it == tasks.end())
        return;
    const auto keyIt = index.find(it->key);
    if (keyIt != index.end()) {
        keyIt->removeOne(id);
        if (keyIt->isEmpty())
            index.erase(keyIt);
    }
    tasks.erase(it);
}

// An id counts as live when its entry still exists and its context has not been destroyed. Ids of
// a dead and a new object can share one address, so the whole list is checked before the key is
// given up.
bool XDispatchPrivate::hasLiveLocked(const TaskKey &key)
{
    const auto keyIt = index.constFind(key);
    if (keyIt == index.cend())
        return false;
    for (quint64 id : *keyIt) {
        const auto it = tasks.constFind(id);
        if (it != tasks.cend() && !it->isOrphaned())
            return true;
    }
    // Only tasks of a destroyed context at this address: they will never run.
    removeLocked(key);
    return false;
}

// Leaves readyOrder and started timers alone: drain and the timer callback find no entry for the
// id and skip it.
void XDispatchPrivate::removeLocked(const TaskKey &key)
{
    const QList<quint64> ids = index.take(key);
    for (quint64 id : ids)
        tasks.remove(id);
}

// Stale ids in readyOrder do not count as work, hence the lookup of each. Delayed tasks are not in
// readyOrder until their timer fires, so they do not keep the queue busy.
bool XDispatchPrivate::isIdleLocked() const
{
    if (running)
        return false;
    for (quint64 id : readyOrder) {
        if (tasks.contains(id))
            return false;
    }
    return true;
}

// Without a target the tasks stay stored and nothing is scheduled.
void XDispatchPrivate::scheduleDrainLocked()
{
    if (drainScheduled || !target)
        return;
    drainScheduled = true;
    // Queued even when the caller is already on the target's thread: a direct call would enter
    // drain, which locks the mutex the caller holds.
    QMetaObject::invokeMethod(target.data(), [self = self] {
        if (const XDispatchPtr queue = self.lock())
            queue->d->drain();
    }, Qt::QueuedConnection);
}

void XDispatchPrivate::scheduleDelayed(quint64 id, int ms)
{
    QObject *receiver = target.data();
    if (!receiver)
        return;
    // Runs on the receiver's thread when the delay is over. It carries just the id, so a task
    // removed during the delay is gone from the table and the late timer does nothing.
    auto due = [self = self, id] {
        const XDispatchPtr queue = self.lock();
        if (!queue)
            return;
        XDispatchPrivate *d = queue->d.get();
        QMutexLocker locker(&d->mutex);
        const auto it = d->tasks.find(id);
        if (it == d->tasks.end())
            return;  // removed meanwhile
        it->ready = true;
        d->readyOrder.push_back(id);
        d->scheduleDrainLocked();
    };
    // A timer must be started on its receiver's thread.
    auto start = [receiver, ms, due] { QTimer::singleShot(std::max(0, ms), receiver, due); };
    // From another thread the delay begins when the receiver's event loop gets to this call, so a
    // busy thread lengthens it. A negative delay is treated as 0.
    if (receiver->thread() == QThread::currentThread())
        start();
    else
        QMetaObject::invokeMethod(receiver, start, Qt::QueuedConnection);
}

void XDispatchPrivate::drain()
{
    QMutexLocker locker(&mutex);
    // Cleared before any task runs, so that a task posting to this queue can schedule the next
    // pass.
    drainScheduled = false;
    // Runs what is due now; tasks posted meanwhile wait for the next pass so that the event loop
    // keeps turning between bursts.
    size_t budget = readyOrder.size();
    // With ids 1, 2, 3 ready and 2 removed, the budget is 3: 1 runs, 2 uses up a turn without
    // running, 3 runs. If task 1 posts task 4, it is appended and stays for the next pass.
    while (budget-- > 0 && !readyOrder.empty()) {
        const quint64 id = readyOrder.front();
        readyOrder.pop_front();
        const auto it = tasks.find(id);
        if (it == tasks.end())
            continue;
        // Taken out of the table before it runs, so a running task no longer counts as pending and
        // may post its own name again through postUnique.
        PendingTask pending = std::move(*it);
        eraseLocked(id);
        if (pending.isOrphaned() || !pending.task)
            continue;
        running = true;
        runningThread = QThread::currentThreadId();
        // The mutex is not recursive. Releasing it lets the task call post, has or remove on this
        // same queue, and lets other threads post meanwhile.
        locker.unlock();
        pending.task();
        pending.task = nullptr;  // release captures before the next task runs
        locker.relock();
        running = false;
        runningThread = nullptr;
    }
    // Drops stale ids at the front, so a list with nothing but removed tasks ends up empty and
    // wakes the waiters instead of causing another pass.
    while (!readyOrder.empty() && !tasks.contains(readyOrder.front()))
        readyOrder.pop_front();
    if (readyOrder.empty())
        idle.wakeAll();
    else
        scheduleDrainLocked();
}

// The caller holds the mutex through locker; the wait releases it while sleeping and takes it
// again before returning.
void XDispatchPrivate::waitIdle(QMutexLocker<QMutex> &locker, int ms)
{
    // A task that waits for its own queue would wait for itself.
    if (running && runningThread == QThread::currentThreadId())
        return;
    // One deadline for the whole loop: with ms = 500, a wake-up after 200 ms that finds work left
    // leaves 300 ms, not another 500.
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                           : QDeadlineTimer(ms);
    // A wake-up does not prove idleness, since remove() also signals while other tasks are queued,
    // so the state is checked each time.
    while (!isIdleLocked()) {
        if (!idle.wait(locker.mutex(), deadline))
            break;
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// The object only receives queued calls. It is moved right after creation because moveToThread has
// to be called from the thread the object currently belongs to.
QObject *makeTargetOn(QThread *thread)
{
    auto *object = new QObject;
    if (thread && object->thread() != thread)
        object->moveToThread(thread);
    return object;
}

// Without an application object the calling thread stands in, so the first call of
// XDispatch::main() then decides where the main queue runs.
QThread *mainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app->thread();
    return QThread::currentThread();
}

struct GlobalQueues
{
    QMutex mutex;
    QHash<QString, XDispatchPtr> queues;
    bool cleanupRegistered = false;
};

GlobalQueues &globalQueues()
{
    static GlobalQueues g;
    return g;
}

// Background threads must end before the application object and the statics go.
void stopGlobalQueues()
{
    QHash<QString, XDispatchPtr> queues;
    {
        // The map is swapped out so that the threads are joined without this lock; a task still
        // finishing can call global() without a deadlock. Resetting the flag lets a queue made
        // later register the routine again.
        QMutexLocker locker(&globalQueues().mutex);
        queues.swap(globalQueues().queues);
        globalQueues().cleanupRegistered = false;
    }
    for (const XDispatchPtr &queue : std::as_const(queues))
        queue->removeAll(false);
    // Destroys a queue only if the map held its last reference; one still held elsewhere, for
    // instance as the parent of a child queue, lives on until that reference goes.
    queues.clear();  // the destructors quit and join the threads
}

} // namespace

XDispatch::XDispatch(Token, const QString &name)
    : d(std::make_unique<XDispatchPrivate>())
{
    d->name = name;
}

XDispatch::~XDispatch()
{
    {
        QMutexLocker locker(&d->mutex);
        d->tasks.clear();
        d->index.clear();
        d->readyOrder.clear();
    }
    if (d->ownThread) {
        // quit() takes effect when the running task returns to the event loop, so wait() lasts as
        // long as that task. The last reference may be dropped on the queue's own thread, because
        // the queued drain call holds a temporary one.
        d->ownThread->quit();
        if (d->ownThread.get() != QThread::currentThread())
            d->ownThread->wait();
        else
            (void)d->ownThread.release();  // a thread cannot join itself: leave its object behind
    }
    // Comes after the join, when a background thread is finished and its target may be deleted
    // from here. The thread object must still exist, as target->thread() is read.
    if (d->ownTarget) {
        // The target lives on the queue's thread; delete it there unless that thread is gone.
        QObject *target = d->ownTarget.release();
        if (target->thread() == QThread::currentThread() || !target->thread()
            || target->thread()->isFinished())
            delete target;
        else
            target->deleteLater();
    }
}

XDispatchPtr XDispatch::main()
{
    static QMutex mutex;
    static XDispatchPtr queue;
    QMutexLocker locker(&mutex);
    if (!queue) {
        queue = std::make_shared<XDispatch>(Token{}, QStringLiteral("main"));
        queue->d->self = queue;
        queue->d->ownTarget.reset(makeTargetOn(mainThread()));
        queue->d->target = queue->d->ownTarget.get();
    }
    return queue;
}

// The child has its own tasks and mutex but shares the target, so its tasks and the parent's never
// run in parallel.
XDispatchPtr XDispatch::create(const QString &name, const XDispatchPtr &parent)
{
    const XDispatchPtr base = parent ? parent : main();
    auto queue = std::make_shared<XDispatch>(Token{}, name);
    queue->d->self = queue;
    queue->d->parent = base;  // keeps the thread's target alive
    queue->d->target = base->d->target;
    return queue;
}

XDispatchPtr XDispatch::global(const QString &name)
{
    GlobalQueues &g = globalQueues();
    // Held until the new queue is in the map, so two threads asking for the same new name get one
    // queue and one thread.
    QMutexLocker locker(&g.mutex);
    if (const XDispatchPtr existing = g.queues.value(name))
        return existing;
    auto queue = std::make_shared<XDispatch>(Token{}, name);
    queue->d->self = queue;
    queue->d->ownThread = std::make_unique<QThread>();
    queue->d->ownThread->setObjectName(name);
    // The target is moved before the thread starts; calls queued to it early are delivered once
    // the thread's event loop runs.
    queue->d->ownTarget.reset(makeTargetOn(queue->d->ownThread.get()));
    queue->d->target = queue->d->ownTarget.get();
    queue->d->ownThread->start();
    g.queues.insert(name, queue);
    if (!g.cleanupRegistered) {
        g.cleanupRegistered = true;
        qAddPostRoutine(stopGlobalQueues);
    }
    return queue;
}

QString XDispatch::name() const
{
    return d->name;
}

// For a child queue this is also true inside tasks of its parent, as both share a thread. False
// when the target is gone.
bool XDispatch::isCurrentThread() const
{
    const QObject *target = d->target.data();
    return target && target->thread() == QThread::currentThread();
}

void XDispatch::post(const QString &name, Task task)
{
    post(nullptr, name, std::move(task));
}

void XDispatch::post(QObject *context, const QString &name, Task task)
{
    QMutexLocker locker(&d->mutex);
    d->addLocked(context, name, std::move(task), true);
    d->scheduleDrainLocked();
}

void XDispatch::postLater(const QString &name, int ms, Task task)
{
    postLater(nullptr, name, ms, std::move(task));
}

void XDispatch::postLater(QObject *context, const QString &name, int ms, Task task)
{
    QMutexLocker locker(&d->mutex);
    // Stored at once although not yet due, so has(), remove() and the unique posts see it during
    // the delay.
    const quint64 id = d->addLocked(context, name, std::move(task), false);
    d->scheduleDelayed(id, ms);
}

bool XDispatch::postUnique(const QString &name, Task task)
{
    return postUnique(nullptr, name, std::move(task));
}

bool XDispatch::postUnique(QObject *context, const QString &name, Task task)
{
    // The check and the insertion share one lock, so two threads cannot both queue the same key. A
    // task still waiting for its delay counts as pending and blocks the new one; a running task
    // does not.
    QMutexLocker locker(&d->mutex);
    if (d->hasLiveLocked(TaskKey{context, name}))
        return false;
    d->addLocked(context, name, std::move(task), true);
    d->scheduleDrainLocked();
    return true;
}

bool XDispatch::postUniqueLater(const QString &name, int ms, Task task)
{
    return postUniqueLater(nullptr, name, ms, std::move(task));
}

bool XDispatch::postUniqueLater(QObject *context, const QString &name, int ms, Task task)
{
    QMutexLocker locker(&d->mutex);
    // A rejected call leaves the pending task's delay as it was.
    if (d->hasLiveLocked(TaskKey{context, name}))
        return false;
    const quint64 id = d->addLocked(context, name, std::move(task), false);
    d->scheduleDelayed(id, ms);
    return true;
}

bool XDispatch::has(QObject *context, const QString &name) const
{
    QMutexLocker locker(&d->mutex);
    // May discard tasks of a destroyed context although this method is const: constness does not
    // reach through the unique_ptr.
    return d->hasLiveLocked(TaskKey{context, name});
}

void XDispatch::remove(QObject *context, const QString &name, bool wait)
{
    QMutexLocker locker(&d->mutex);
    d->removeLocked(TaskKey{context, name});
    // The removal may have left nothing due, so waiters must check again.
    d->idle.wakeAll();
    // Waits for the queue to become idle, which includes tasks of other names that are already
    // due.
    if (wait)
        d->waitIdle(locker, -1);
}

void XDispatch::removeAll(bool wait)
{
    // A drain already queued is left in place; it finds an empty list and resets drainScheduled. A
    // running task is not interrupted.
    QMutexLocker locker(&d->mutex);
    d->tasks.clear();
    d->index.clear();
    d->readyOrder.clear();
    d->idle.wakeAll();
    if (wait)
        d->waitIdle(locker, -1);
}

// Bypasses the task table: the call is not seen by has(), remove() or wait().
bool XDispatch::sync(QObject *context, Task task)
{
    const QPointer<QObject> guard(context);
    if ((context && !guard) || !task)
        return false;
    // A blocking queued call to the caller's own thread would deadlock, so the task is called
    // directly.
    if (isCurrentThread()) {
        task();
        return true;
    }
    QObject *target = d->target.data();
    if (!target)
        return false;
    bool ran = false;
    // Capturing by reference is valid because the caller stays blocked until the lambda has
    // finished. The context is checked again since it may be destroyed while the call waits in the
    // event queue; ran then stays false.
    QMetaObject::invokeMethod(target, [&] {
        if (context && !guard)
            return;
        task();
        ran = true;
    }, Qt::BlockingQueuedConnection);
    return ran;
}

bool XDispatch::wait(int ms)
{
    if (isCurrentThread())
        return true;
    QMutexLocker locker(&d->mutex);
    d->waitIdle(locker, ms);
    // Tells a timeout from success: false when work is still running or due after ms.
    return d->isIdleLocked();
}

void XDispatch::runInBackground(QObject *owner, Task task)
{
    if (!task)
        return;
    // hasOwner separates "no owner given" from "owner destroyed", as the guard is null in both
    // cases. The guard is checked once, before the task starts, and does not keep the owner alive
    // during it.
    QThreadPool::globalInstance()->start(
        [guard = QPointer<QObject>(owner), hasOwner = owner != nullptr, task = std::move(task)] {
            if (hasOwner && !guard)
                return;
            task();
        });
}

void XDispatch::runInContext(QObject *owner, Task task)
{
    if (!task)
        return;
    QObject *receiver = owner;
    if (!receiver) {
        receiver = QCoreApplication::instance();
        if (!receiver) {
            qWarning().noquote() << "[FAIL] no application to run a task in";
            return;
        }
    }
    // The queued call is discarded by Qt when the receiver is destroyed before it runs.
    QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}
