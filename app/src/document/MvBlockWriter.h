#pragma once

#include <QByteArray>

#include <condition_variable> // for condition_variable
#include <deque>              // for deque
#include <functional>         // for function
#include <mutex>              // for mutex
#include <thread>             // for thread
#include <vector>             // for vector

class QFileDevice;

// Writes large blocks to a file on a thread of its own, one after another in the order they
// were queued, so that whoever makes the blocks goes on with the next one while the system
// copies this one. After each block `written` runs on that thread (with where the block went
// and its length). Written blocks' buffers come back through takeBuffer(), emptied but with
// their memory in place, so that no block is gathered into freshly mapped pages.
//
// At most a few blocks wait at a time: write() waits for room. Once a write fails nothing more
// is written, and write() and wait() say so. The file must not be used by anyone else from the
// first write() until wait() returns; the thread starts with the first write().
class MvBlockWriter
{
public:
    using Written = std::function<void(qint64 at, qint64 length)>;

    MvBlockWriter(QFileDevice *file, Written written);
    ~MvBlockWriter(); // writes what is queued, then ends the thread
    MvBlockWriter(const MvBlockWriter &) = delete;
    MvBlockWriter &operator=(const MvBlockWriter &) = delete;

    // An empty buffer of an earlier block, or an empty new one.
    QByteArray takeBuffer();
    // Queues `block` after the blocks queued before; false when an earlier write failed.
    bool write(QByteArray block);
    // Returns once every queued block is written; false when a write failed.
    bool wait();
    // errno right after the write that failed; 0 when none failed or it set none.
    int systemError();

private:
    void run();

    QFileDevice *m_file;
    Written m_written;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    std::vector<QByteArray> m_free;
    bool m_writing = false; // a block is being written outside the lock
    bool m_stop = false;
    bool m_failed = false;
    int m_systemError = 0;
    std::thread m_thread;
};
