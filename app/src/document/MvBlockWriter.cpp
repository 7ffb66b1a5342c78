/*
 * Passes blocks from the thread that makes them to one that writes them, through m_queue under
 * m_mutex. run() writes each block outside the lock and puts its emptied buffer in m_free for
 * takeBuffer(). One condition variable serves all the waits, so changes are announced with
 * notify_all() and each waiter checks its own condition.
 */
#include "MvBlockWriter.h"

#include <QFileDevice>

#include <cerrno> // for errno

namespace {

// Blocks waiting beside the one being written: enough to keep the writing thread busy while
// the next block is gathered, few enough to bound the memory held.
constexpr std::size_t MaxQueued = 2;

} // namespace

MvBlockWriter::MvBlockWriter(QFileDevice *file, Written written)
    : m_file(file), m_written(std::move(written))
{
}

MvBlockWriter::~MvBlockWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray MvBlockWriter::takeBuffer()
{
    const std::lock_guard lock(m_mutex);
    if (m_free.empty())
        return {};
    QByteArray buffer = std::move(m_free.back());
    m_free.pop_back();
    return buffer;
}

bool MvBlockWriter::write(QByteArray block)
{
    {
        std::unique_lock lock(m_mutex);
        // With one block being written and two queued, the next call waits here. A failure ends
        // the wait as well.
        m_changed.wait(lock, [this] { return m_failed || m_queue.size() < MaxQueued; });
        if (m_failed)
            return false;
        m_queue.push_back(std::move(block));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
    return true;
}

bool MvBlockWriter::wait()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the block being written has already left it.
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    return !m_failed;
}

int MvBlockWriter::systemError()
{
    const std::lock_guard lock(m_mutex);
    return m_systemError;
}

void MvBlockWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopped, with nothing left to write
        QByteArray block = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        // After a failure the remaining blocks are still taken off the queue, unwritten, so that
        // wait() can return.
        const bool skip = m_failed;
        lock.unlock();

        bool written = true;
        int error = 0;
        if (!skip) {
            const qint64 at = m_file->pos();
            // Cleared so that an older error is not reported as this write's.
            errno = 0;
            written = m_file->write(block) == block.size();
            error = errno;
            if (written && m_written)
                m_written(at, block.size());
        }
        block.resize(0);

        lock.lock();
        if (!written) {
            m_failed = true;
            m_systemError = error;
        }
        m_free.push_back(std::move(block));
        m_writing = false;
        m_changed.notify_all();
    }
}
