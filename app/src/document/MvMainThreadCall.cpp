/*
 * Passes a task to the main thread and blocks the caller until the task has run or the call is
 * cancelled. m_mutex guards m_state, which goes from Idle through Pending and Running to Done, or
 * to Cancelled before Running is reached; a second exec() finds it past Idle and returns false.
 */
#include "MvMainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

MvMainThreadCall::MvMainThreadCall(Task task)
    : m_task(std::move(task))
{
}

bool MvMainThreadCall::exec()
{
    QCoreApplication *app = QCoreApplication::instance();
    {
        QMutexLocker locker(&m_mutex);
        if (m_state != State::Idle || !app)
            return false;
        m_state = State::Pending;
    }
    if (QThread::currentThread() == app->thread()) {
        runOnMain();
    } else {
        QMetaObject::invokeMethod(app, [self = shared_from_this()] { self->runOnMain(); },
                                  Qt::QueuedConnection);
    }
    QMutexLocker locker(&m_mutex);
    while (m_state == State::Pending || m_state == State::Running)
        m_changed.wait(&m_mutex);
    return m_state == State::Done;
}

void MvMainThreadCall::cancel()
{
    QMutexLocker locker(&m_mutex);
    // A running task is left to finish: it is on the main thread, which never waits for us.
    if (m_state == State::Idle || m_state == State::Pending) {
        m_state = State::Cancelled;
        m_changed.wakeAll();
    }
}

void MvMainThreadCall::runOnMain()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_state != State::Pending)
            return;
        m_state = State::Running;
    }
    // Run without the lock, so that cancel() can return at once instead of waiting for the task.
    m_task();
    QMutexLocker locker(&m_mutex);
    m_state = State::Done;
    m_changed.wakeAll();
}
