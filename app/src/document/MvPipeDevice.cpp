/*
 * Carries bytes from a writing end to a reading end through a bounded buffer, so that two threads
 * can work on one stream. Both ends own the same Shared state, and its mutex and single wait
 * condition guard the hand-over. The writer collects a block of its own before it takes the lock.
 * Each end must be on its own thread, as either may block until the other moves.
 */
#include "MvPipeDevice.h"

#include <QMutex>
#include <QWaitCondition>

#include <cstring> // for memcpy

namespace {

// Writes are passed on in blocks of this size: the parser reads in small pieces anyway, and
// one hand-over per block keeps the locking off the hot path.
constexpr qsizetype BlockSize = 64 * 1024;

} // namespace

struct MvPipeDevice::Shared
{
    // Guards the fields below. Each change that a waiting end could depend on is followed by
    // wakeAll, since both ends wait on the same condition.
    QMutex mutex;
    QWaitCondition changed;
    QByteArray bytes;       // waiting to be read, from `offset` on
    qsizetype offset = 0;
    qint64 capacity = 0;
    bool finished = false;
    bool failed = false;
    bool cancelled = false;

    qsizetype held() const { return bytes.size() - offset; }
};

std::pair<std::unique_ptr<MvPipeDevice>, std::unique_ptr<MvPipeDevice>> MvPipeDevice::create(qint64 capacity)
{
    auto shared = std::make_shared<Shared>();
    // At least one block, so a tiny capacity doesn't force a hand-over per few bytes.
    shared->capacity = qMax<qint64>(capacity, BlockSize);
    std::unique_ptr<MvPipeDevice> reader(new MvPipeDevice(shared, QIODevice::ReadOnly | QIODevice::Unbuffered));
    std::unique_ptr<MvPipeDevice> writer(new MvPipeDevice(shared, QIODevice::WriteOnly | QIODevice::Unbuffered));
    return {std::move(reader), std::move(writer)};
}

MvPipeDevice::MvPipeDevice(std::shared_ptr<Shared> shared, OpenMode mode)
    : m_shared(std::move(shared))
{
    open(mode);
}

MvPipeDevice::~MvPipeDevice()
{
    // An end that goes lets the other one go on: a writer ends the stream as broken unless it
    // finished, a reader stops the writer.
    if (openMode() & QIODevice::WriteOnly)
        finishWriting(true);
    else
        cancel();
}

qint64 MvPipeDevice::pos() const
{
    return m_written;
}

qint64 MvPipeDevice::bytesAvailable() const
{
    QMutexLocker locker(&m_shared->mutex);
    return m_shared->held() + QIODevice::bytesAvailable();
}

// Flushes before locking, because flushPending takes the same non-recursive mutex. Only the first
// call sets the outcome, so the destructor's later call can't turn a finished stream into a broken
// one.
void MvPipeDevice::finishWriting(bool failed)
{
    Shared &shared = *m_shared;
    if (!failed)
        failed = !flushPending();
    m_pending.clear();
    QMutexLocker locker(&shared.mutex);
    if (shared.finished)
        return;
    shared.finished = true;
    shared.failed = failed;
    shared.changed.wakeAll();
}

bool MvPipeDevice::isComplete() const
{
    QMutexLocker locker(&m_shared->mutex);
    return m_shared->finished && !m_shared->failed && !m_shared->cancelled;
}

// Takes effect at once: bytes still held are no longer delivered, and a writer waiting for room
// gives up.
void MvPipeDevice::cancel()
{
    QMutexLocker locker(&m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->changed.wakeAll();
}

qint64 MvPipeDevice::readData(char *data, qint64 maxSize)
{
    Shared &shared = *m_shared;
    QMutexLocker locker(&shared.mutex);
    // Waits in a loop, since a wake-up may come without new bytes.
    while (shared.held() == 0 && !shared.finished && !shared.cancelled)
        shared.changed.wait(&shared.mutex);
    if (shared.cancelled)
        return -1;
    const qsizetype count = qsizetype(qMin<qint64>(maxSize, shared.held()));
    // Held bytes are delivered first, so a failure shows only once the buffer is empty. 0 stands
    // for a regular end.
    if (count == 0)
        return shared.failed ? -1 : 0;
    std::memcpy(data, shared.bytes.constData() + shared.offset, size_t(count));
    shared.offset += count;
    if (shared.held() == 0) {
        shared.bytes.clear();
        shared.offset = 0;
    }
    shared.changed.wakeAll();
    return count;
}

qint64 MvPipeDevice::writeData(const char *data, qint64 size)
{
    // The pending block is used by the writing end alone and needs no lock. A cancelled reader is
    // therefore noticed only when a block is full.
    m_pending.append(data, qsizetype(size));
    if (m_pending.size() >= BlockSize && !flushPending())
        return -1;
    m_written += size;
    return size;
}

bool MvPipeDevice::flushPending()
{
    if (m_pending.isEmpty())
        return true;
    Shared &shared = *m_shared;
    QMutexLocker locker(&shared.mutex);
    // An empty buffer takes a block of any size, or one larger than the capacity would wait
    // forever. With a capacity of 100000 and 60000 held, a block of 65536 waits until at most
    // 34464 are left.
    while (!shared.cancelled && shared.held() > 0 && shared.held() + m_pending.size() > shared.capacity)
        shared.changed.wait(&shared.mutex);
    if (shared.cancelled || shared.finished)
        return false;
    // Drops the part already read only now, so that reading just moves the offset.
    if (shared.offset > 0) {
        shared.bytes.remove(0, shared.offset);
        shared.offset = 0;
    }
    shared.bytes.append(m_pending);
    m_pending.clear();
    shared.changed.wakeAll();
    return true;
}
