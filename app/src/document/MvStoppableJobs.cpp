/*
 * Lets the owner's thread block until the running job leaves.
 */
#include "MvStoppableJobs.h"

void MvStoppableJobs::setRunning(bool running)
{
    QMutexLocker locker(&m_mutex);
    m_running = running;
    if (!running)
        m_idle.wakeAll();
}

void MvStoppableJobs::waitUntilIdle()
{
    QMutexLocker locker(&m_mutex);
    // wait() releases the mutex meanwhile, so setRunning(false) can get in.
    while (m_running)
        m_idle.wait(&m_mutex);
}
