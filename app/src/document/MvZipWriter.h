#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>     // for atomic_bool
#include <functional> // for function
#include <memory>     // for unique_ptr
#include <vector>     // for vector

class MvArchiveEntry;
class QThreadPool;

// Writes a whole zip archive into an open file by itself: local headers, the entries' data,
// the central directory and the end record, laid out in the order the entries were given.
//
// Stored files are copied by the kernel (copy_file_range), straight from their files into the
// archive and never through our memory; from the start, worker threads read the same files
// chunk by chunk and sum their CRC-32s, and the chunks' sums are then combined. Where the kernel
// cannot copy between the two files (another file system, an old kernel) the bytes go through a
// buffer instead. Entries to deflate are deflated ahead on the workers as well
// (MvArchiveEntry::prepack); one too large for that is deflated here as it is written. The
// CRC-32s of stored files are written into their headers once summed.
//
// Only the classic format is written (no ZIP64): fitsClassicFormat() says whether an archive of
// that many entries and at most that many bytes can be; larger ones are left to libzip.
//
// The data is written with positioned writes at its place in the file, so the file's own
// position and buffer are not used. A stored file that changes from when it was planned until
// it was copied and summed (its size, time or identity) fails the write, since the sum might not
// be of the bytes copied; so do read and write errors. A write's system error stays in
// systemError().
class MvZipWriter
{
public:
    enum Method { Folder, Store, Deflate };

    struct Entry
    {
        QByteArray name; // UTF-8; a folder's ends in "/"
        Method method = Store;
        quint32 mode = 0;                 // the Unix mode with the file type bits
        qint64 mtime = -1;                // seconds since the epoch; -1 for now
        MvArchiveEntry *source = nullptr; // the bytes of a file entry (not owned)
    };

    using StopCheck = std::function<bool()>;
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Starts the writeback of a range just written (the file is synced at its commit).
    using Written = std::function<void(qint64 at, qint64 length)>;

    // The stored files' CRC-32s are summed in chunks of this size, side by side.
    static constexpr qint64 CrcChunk = qint64(4) << 20;

    // Whether an archive of `entryCount` entries taking at most `archiveBound` bytes can be
    // written without the ZIP64 extensions (16-bit entry count, 32-bit sizes and offsets, the
    // all-ones values being reserved for ZIP64).
    static bool fitsClassicFormat(qint64 entryCount, qint64 archiveBound);

    MvZipWriter(int handle, std::vector<Entry> entries, int deflateLevel);
    ~MvZipWriter();
    MvZipWriter(const MvZipWriter &) = delete;
    MvZipWriter &operator=(const MvZipWriter &) = delete;

    void setStopCheck(StopCheck check) { m_stopCheck = std::move(check); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setWritten(Written written) { m_written = std::move(written); }

    // Looks up the sizes of the entries now; false (with the error) when a file cannot be read.
    bool plan();
    // The most bytes the planned archive can take.
    qint64 sizeBound() const { return m_sizeBound; }
    qint64 entryCount() const { return qint64(m_entries.size()); }
    // Writes the planned archive from the start of the file; false with the error on failure.
    bool write();

    QString errorString() const { return m_error; }
    // errno of the failing write; 0 when the failure was not a write's.
    int systemError() const { return m_systemError; }

private:
    struct Planned;
    struct StoredFile;

    bool fail(const QString &text);
    bool failWrite(int systemError);
    bool failRead(const QString &path, int systemError);
    bool shouldStop();
    void startPrepacks(QThreadPool *pool);
    bool writeEntry(Planned &entry);
    bool writeStoredData(Planned &entry);
    bool writeDeflated(Planned &entry);
    bool deflateAsWritten(Planned &entry);
    void startSums(QThreadPool *pool);
    void sumChunk(Planned *entry, std::size_t index);
    bool writeStoredFile(Planned &entry);
    bool copyFile(int source, const Planned &entry, qint64 to);
    bool copyThroughBuffer(int from, qint64 at, qint64 to, qint64 length, const QString &path);
    bool finishStoredFiles(QThreadPool *pool);
    void putEntryFields(QByteArray &header, const Planned &entry) const;
    bool appendLocalHeader(Planned &entry);
    bool appendCentralDirectory();
    bool append(const QByteArray &bytes);
    bool flush();
    bool writeAt(qint64 at, const char *data, qint64 length);
    bool patchHeaders();

    int m_handle;
    int m_level;
    std::vector<std::unique_ptr<Planned>> m_entries;
    std::vector<std::unique_ptr<StoredFile>> m_stored; // the stored files' sums
    QByteArray m_pending;      // headers and small data not written yet
    qint64 m_pendingAt = 0;    // where m_pending goes in the file
    qint64 m_sizeBound = 0;
    bool m_kernelCopy = false; // copy_file_range works between these files
    std::atomic_bool m_stop = false;
    StopCheck m_stopCheck;
    Progress m_progress;
    Written m_written;
    QString m_error;
    int m_systemError = 0;
};
