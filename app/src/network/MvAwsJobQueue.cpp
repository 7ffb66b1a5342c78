/*
 * Runs named, delayed jobs either on a main-thread dispatch queue or, once the manual clock is on,
 * from a map ordered by due time that advance() drains. The mutex guards the mode flag, the clock
 * and the map. It is released before a job runs or the dispatch queue is called, so a job may post
 * or remove others.
 */
#include "MvAwsJobQueue.h"

#include <QObject>

MvAwsJobQueue::MvAwsJobQueue(QObject *context)
    : m_dispatch(XDispatch::create(QStringLiteral("MvAwsManager"), XDispatch::main()))
    , m_context(context)
{
}

MvAwsJobQueue::~MvAwsJobQueue()
{
    removeAll();
}

void MvAwsJobQueue::postLater(const QString &name, int ms, Task task)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_manual) {
            m_manualJobs.emplace(m_now + ms, ManualJob{name, std::move(task)});
            return;
        }
    }
    m_dispatch->postLater(m_context, name, ms, std::move(task));
}

bool MvAwsJobQueue::postUniqueLater(const QString &name, int ms, Task task)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_manual) {
            for (const auto &entry : m_manualJobs) {
                if (entry.second.name == name)
                    return false;
            }
            m_manualJobs.emplace(m_now + ms, ManualJob{name, std::move(task)});
            return true;
        }
    }
    return m_dispatch->postUniqueLater(m_context, name, ms, std::move(task));
}

bool MvAwsJobQueue::has(const QString &name) const
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_manual) {
            for (const auto &entry : m_manualJobs) {
                if (entry.second.name == name)
                    return true;
            }
            return false;
        }
    }
    return m_dispatch->has(m_context, name);
}

void MvAwsJobQueue::remove(const QString &name)
{
    {
        QMutexLocker locker(&m_mutex);
        // Goes through the whole map because postLater() accepts several jobs of one name. The
        // dispatch queue is asked as well, since jobs posted before the switch to the manual clock
        // may still wait there.
        for (auto it = m_manualJobs.begin(); it != m_manualJobs.end();) {
            if (it->second.name == name)
                it = m_manualJobs.erase(it);
            else
                ++it;
        }
    }
    m_dispatch->remove(m_context, name);
}

void MvAwsJobQueue::removeAll()
{
    {
        QMutexLocker locker(&m_mutex);
        m_manualJobs.clear();
    }
    m_dispatch->removeAll();
}

void MvAwsJobQueue::useManualClock()
{
    QMutexLocker locker(&m_mutex);
    m_manual = true;
}

bool MvAwsJobQueue::isManualClock() const
{
    QMutexLocker locker(&m_mutex);
    return m_manual;
}

void MvAwsJobQueue::advance(int ms)
{
    QMutexLocker locker(&m_mutex);
    // With the clock at 0 and jobs due at 100 and 300, advance(200) runs the first at 100 and ends
    // at 200. If that job posts another with a delay of 50, it falls due at 150 and still runs in
    // this call.
    const qint64 end = m_now + ms;
    // Jobs that fall due run at their own time, so that a job they post sees the clock there.
    while (!m_manualJobs.empty() && m_manualJobs.begin()->first <= end) {
        auto first = m_manualJobs.begin();
        m_now = first->first;
        Task task = std::move(first->second.task);
        m_manualJobs.erase(first);
        const bool alive = m_context;
        locker.unlock();
        if (alive)
            task();
        locker.relock();
    }
    m_now = end;
}

qint64 MvAwsJobQueue::now() const
{
    QMutexLocker locker(&m_mutex);
    return m_now;
}
