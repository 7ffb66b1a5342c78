#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional> // for function
#include <list>       // for list
#include <memory>     // for unique_ptr
#include <vector>     // for vector

#include "MvZipWriter.h"

class MvArchiveEntry;
class MvArchiveEntryStream;
class MvBlockWriter;
class QIODevice;
class QSaveFile;
struct zip;
struct zip_source;

// Our one zip layer (over libzip), with the gzip helpers (over zlib) beside it. Every reader and
// writer of documents goes through it.
//
// Reading: an archive opened from a file or from bytes is unpacked into a folder by
// extractTo(). Every entry is checked before anything is written: names are cleaned by
// MvSafePath (backslashes count as "/"; absolute names, drive letters and ".." are refused),
// links, devices and encrypted entries are refused, and the entry count and the total unpacked
// size are capped, as is how far each entry and the whole archive expand, and the total must fit
// the free space of the target folder. Entries are streamed to their files in small chunks, never held whole in
// memory, and each file's unpacked size is held to what the archive declared. One entry may be
// held back from the unpacking, checked with the others, and read afterwards as a stream
// (openEntry()), so that a reader works on its start while the rest is still packed.
//
// Writing: entries go into a QSaveFile, which the archive commits in commit(); a failed or
// discarded archive leaves the target as it was and no partial file. Entries are written in
// the order they were added. Entries to deflate are deflated side by side on worker threads at
// commit (all but the largest, which are deflated as they are written); packed media are stored.
// An archive that fits the classic zip format (under 4 GiB and 65,535 entries) is written by
// MvZipWriter, which has the kernel copy stored files into it while worker threads sum them.
// A larger one needs ZIP64 and goes through libzip: what libzip writes is gathered into large
// blocks, which a thread of the archive's own writes to the file while libzip reads and sums
// the next ones.
//
// An instance serves one thread at a time; the first failure's text stays in errorString().
class MvArchive
{
public:
    enum Compression { Auto, Store, Deflate };

    struct Limits
    {
        qint64 maxEntries = 100000;
        qint64 maxTotalSize = qint64(16) << 30; // bytes once unpacked
        // An entry may unpack to at most maxRatio times its packed size, and the whole archive
        // to maxRatio times the archive's size; sizes up to ratioFloor pass whatever their
        // ratio, since tiny entries (an empty page, a blank picture) pack very well. Our own
        // writer's fastest deflate level cannot pass about 230, while a deflate bomb reaches
        // about 1030; stored and already packed media stay near 1.
        qint64 maxRatio = 300;
        qint64 ratioFloor = qint64(16) << 20;
    };

    // Asked between chunks; true ends the work with the error "cancelled".
    using StopCheck = std::function<bool()>;
    // Entries done of the total.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    MvArchive();
    ~MvArchive(); // an archive still open for writing is discarded
    MvArchive(const MvArchive &) = delete;
    MvArchive &operator=(const MvArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool isWriting() const { return m_saveFile != nullptr; }
    QString errorString() const { return m_error; }
    // Whether the failure was the target's file system running out of space (or the file size
    // limit), so that callers can say so instead of a general write error.
    bool isOutOfSpace() const { return m_outOfSpace; }
    void setStopCheck(StopCheck check) { m_stopCheck = std::move(check); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // ---- reading ----------------------------------------------------------------------------

    bool openForReading(const QString &path);
    bool openForReading(const QByteArray &data);
    // The entry names as stored (libzip's guess turns names without the UTF-8 flag from CP437).
    QStringList entryNames() const;
    // Unpacks every entry under `folder` (which must exist) as described above. Nothing is
    // written when a check fails; a failure while streaming removes that entry's partial file.
    bool extractTo(const QString &folder);
    bool extractTo(const QString &folder, const Limits &limits);
    // The same, except for the file entry named `held` (the last one, when several clean to that
    // name): it is checked with the others but not written, and its index goes to *heldIndex
    // (-1 when the archive has no such file entry) for openEntry().
    bool extractTo(const QString &folder, const Limits &limits, const QString &held, qint64 *heldIndex);
    // The entry at `index` as a stream of its unpacked bytes (see MvArchiveEntryStream), or
    // null with the reason in errorString(). The archive must outlive the stream.
    std::unique_ptr<MvArchiveEntryStream> openEntry(qint64 index);
    // The unpacked bytes of one entry, refused when larger than maxSize.
    bool readEntry(const QString &name, qint64 maxSize, QByteArray *data);

    // ---- writing ----------------------------------------------------------------------------

    // Starts a new archive that commit() writes into `file` (not yet open; not owned). The old
    // file at its path stays until the commit succeeds.
    bool openForWriting(QSaveFile *file);
    // A folder entry (mode 040755).
    bool addDirectory(const QString &name);
    // A file entry of mode 0100644 holding `data`.
    bool addData(const QString &name, const QByteArray &data, Compression compression = Deflate);
    // A file entry read from the local file at commit; it takes the file's mode and time. Auto
    // stores media that are compressed already and deflates the rest.
    bool addFile(const QString &name, const QString &localPath, Compression compression = Auto);
    int entryCount() const;
    // Writes the archive and commits the file; false (the file left as it was) on any failure.
    bool commit();
    // Drops an archive being read or written; nothing is written.
    void discard();

    // Whether Auto stores a file of this name as it is (JPEG, PNG, MP4 and other packed media).
    static bool isPackedMedia(const QString &name);

    // ---- gzip (the framework's XGzip, for the document readers and writers) -------------------

    static QByteArray gzip(const QByteArray &data);
    // False with the reason in *error for bad data or an output larger than maxSize.
    static bool gunzip(const QByteArray &data, qint64 maxSize, QByteArray *out,
                       QString *error = nullptr);
    // The same for a bare zlib stream (header and Adler-32 trailer, no gzip framing). The output
    // grows chunk by chunk as it is inflated, so no size claimed by the data is ever allocated.
    static bool zlibInflate(QByteArrayView data, qint64 maxSize, QByteArray *out,
                            QString *error = nullptr);

private:
    struct Planned
    {
        qint64 index;
        QString name;
        bool isFolder;
        qint64 size;
        qint64 packedSize;
    };

    bool openSource(zip_source *source);
    bool fail(const QString &text);
    bool failZip();
    bool planEntries(const Limits &limits, const QString &folder, QList<Planned> *plan);
    bool checkExpansion(const Limits &limits, const Planned &entry);
    bool checkTotal(const Limits &limits, const QString &folder, qint64 total);
    bool checkEntry(qint64 index, Planned *entry);
    bool extractFile(const QString &folder, const Planned &entry);
    bool streamEntry(qint64 index, qint64 declared, QIODevice *out);
    bool shouldStop() const { return m_stopCheck && m_stopCheck(); }
    bool addEntry(const QString &name, MvArchiveEntry *entry, Compression compression, quint32 mode,
                  qint64 mtime);
    void prepackEntries();
    void recordEntry(qint64 index, MvZipWriter::Entry entry);
    bool commitWithOwnWriter(MvZipWriter *writer);
    bool commitWithLibzip();
    bool queueBlock();
    bool failBlockWriter();
    bool flushWrites();
    void startWriteback(qint64 from, qint64 length);
    QString cleanEntryName(const QString &name);
    void close();

    qint64 onSourceCommand(void *data, qint64 length, int command);
    qint64 failSaveFile(int zipError, int systemError);

    zip *m_zip = nullptr;
    QSaveFile *m_saveFile = nullptr;
    QByteArray m_readData;            // bytes of an archive opened from memory
    qint64 m_archiveSize = 0;         // of the archive being read
    std::list<std::unique_ptr<MvArchiveEntry>> m_entries; // read by libzip at commit
    std::vector<MvZipWriter::Entry> m_added; // the same entries by libzip's index, for our writer
    QByteArray m_writeBuffer;         // what libzip wrote, gathered into large writes
    std::unique_ptr<MvBlockWriter> m_blockWriter; // writes the gathered blocks beside libzip
    qint64 m_writeEnd = 0;            // where the written and queued bytes end in the file
    QString m_error;
    StopCheck m_stopCheck;
    Progress m_progress;
    qint64 m_lastProgress = -1;
    int m_sourceError = 0;       // what the save file reported last, for libzip
    int m_sourceSystemError = 0;
    bool m_outOfSpace = false;
};
