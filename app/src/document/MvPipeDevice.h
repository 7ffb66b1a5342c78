#pragma once

#include <QIODevice>

#include <memory>  // for shared_ptr, unique_ptr
#include <utility> // for pair

// One end of a bounded byte pipe between two threads: what the write end is given, the read
// end hands out in order. Each end belongs to one thread; they share nothing but the pipe.
//
// The read end blocks until bytes arrive, the write end is closed, or the pipe is cancelled; at
// the close it reports the end (0) and afterwards tells whether the writer finished or failed.
// The write end gathers small writes and passes them on in blocks, blocking while the pipe holds
// its capacity; once the reader cancels, every write fails at once, so a writer never waits for
// a reader that has gone.
//
// Lets a producer (a pass that rewrites a document) and a consumer (the parser) run side by
// side instead of one after the other, with no more than the capacity held between them.
class MvPipeDevice : public QIODevice
{
    Q_OBJECT

public:
    // The read end and the write end of a new pipe, both open.
    static std::pair<std::unique_ptr<MvPipeDevice>, std::unique_ptr<MvPipeDevice>> create(qint64 capacity);
    ~MvPipeDevice() override;

    bool isSequential() const override { return true; }
    // The write end: the bytes written so far (so size checks of a writer keep working).
    qint64 pos() const override;
    qint64 bytesAvailable() const override;

    // Write end: no more bytes follow; `failed` marks what was written as broken.
    void finishWriting(bool failed);
    // Read end: whether the writer finished without failing (false until it finished).
    bool isComplete() const;
    // Read end: the reader needs no more; the writer's writes fail from now on.
    void cancel();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Shared;
    MvPipeDevice(std::shared_ptr<Shared> shared, OpenMode mode);
    bool flushPending();

    std::shared_ptr<Shared> m_shared;
    QByteArray m_pending; // write end: gathered, not yet passed on
    qint64 m_written = 0;
};
