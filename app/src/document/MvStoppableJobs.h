#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

#include <atomic> // for atomic

// The bookkeeping of an object whose jobs run one at a time on a queue thread and can be called
// off from its owner's thread. Jobs are numbered as they are started; stopAll() calls off every
// job numbered so far, queued, running or being delivered, without touching a job started after
// it. The job brackets its run with setRunning(), so that the owner can wait for it to leave.
class MvStoppableJobs
{
public:
    // The number of a job being started.
    quint64 next() { return ++m_lastJob; }
    void stopAll() { m_stoppedUpTo = m_lastJob.load(); }
    bool isStopped(quint64 job) const { return job <= m_stoppedUpTo.load(); }

    void setRunning(bool running);
    // Returns once no job is running; never call it from the queue thread itself.
    void waitUntilIdle();

private:
    std::atomic<quint64> m_lastJob{0};
    std::atomic<quint64> m_stoppedUpTo{0};

    QMutex m_mutex; // guards m_running
    QWaitCondition m_idle;
    bool m_running = false;
};
