#include "MvZipWriter.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>    // for open
#include <sys/stat.h> // for fstat
#include <unistd.h>   // for copy_file_range, pread, pwrite

#include <array>  // for array
#include <cerrno> // for the error codes
#include <ctime>  // for localtime_r
#include <future> // for promise
#include <map>    // for map

#include "MvArchiveEntry.h"

namespace {

constexpr quint32 ZipLocalSignature = 0x04034b50;
constexpr quint32 ZipCentralSignature = 0x02014b50;
constexpr quint32 ZipEndSignature = 0x06054b50;
constexpr int ZipLocalHeaderSize = 30;
constexpr int ZipCentralHeaderSize = 46;
constexpr int ZipEndRecordSize = 22;
// Where a local header holds the CRC-32 and the two sizes, filled in once they are known.
constexpr int ZipLocalCrcAt = 14;
// The highest count and offset the classic format holds; all ones means "see ZIP64".
constexpr qint64 ZipClassicMaxEntries = 0xfffe;
constexpr qint64 ZipClassicMaxBytes = 0xfffffffe;
// Made by Unix (3) to version 2.0 of the format, which deflate needs.
constexpr quint16 ZipMadeBy = (3 << 8) | 20;
constexpr quint16 ZipVersionStore = 10;
constexpr quint16 ZipVersionDeflate = 20;
constexpr quint16 ZipMethodStore = 0;
constexpr quint16 ZipMethodDeflate = 8;
constexpr quint16 ZipUtf8Flag = 1 << 11;
// Bits 1 and 2 say the fastest deflate levels made the entry, as libzip marks them.
constexpr quint16 ZipFastDeflateFlags = 2 << 1;
// The kernel copies a stored file in steps of this size, between which a stop is seen and the
// writeback of the step is started.
constexpr qint64 ZipCopyStep = qint64(8) << 20;
// Read at once where bytes go through our memory: small enough to stay in the cache for the sum.
constexpr qint64 ZipReadPiece = qint64(256) << 10;
// Headers and deflated data are gathered into writes of about this size.
constexpr qint64 ZipFlushSize = qint64(1) << 20;

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// The MS-DOS time and date of the entry in local time, as zip readers show them; times before
// 1980 (which the format cannot hold) become its first day.
void dosTimeAndDate(qint64 seconds, quint16 *time, quint16 *date)
{
    const time_t at = seconds >= 0 ? time_t(seconds) : std::time(nullptr);
    struct tm local
    {
    };
    if (!localtime_r(&at, &local) || local.tm_year < 80 || local.tm_year > 207) {
        *time = 0;
        *date = (1 << 5) | 1;
        return;
    }
    *time = quint16((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    *date = quint16(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

bool isAscii(const QByteArray &name)
{
    for (const char c : name) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// libdeflate's CRC-32 is zlib's (and the zip format's), only faster; zlib combines the sums.
quint32 crcOf(const char *data, qint64 length, quint32 crc = 0)
{
    return libdeflate_crc32(crc, data, std::size_t(length));
}

} // namespace

struct MvZipWriter::Planned
{
    Entry entry;
    qint64 size = 0;       // unpacked
    qint64 packedSize = 0; // as written
    quint32 crc = 0;
    qint64 headerAt = 0;   // of the local header
    bool patchHeader = false; // CRC and sizes known only after the data was written
    std::future<void> prepacked;
    struct stat planned
    {
    };                              // a file's status when planned
    StoredFile *stored = nullptr;   // a stored file's sums
};

// A stored file's chunks, summed by the workers from the file itself.
struct MvZipWriter::StoredFile
{
    std::vector<quint32> chunkCrcs;
    std::atomic_int readError = 0; // errno of a failed read, or -1 for a file that changed
};

namespace {

// Whether a file opened for copying or summing is still the one planned, as it was: the sums
// and the copy are taken apart, so they agree only while the file does not change.
bool isUnchanged(int handle, const struct stat &planned)
{
    struct stat now;
    return ::fstat(handle, &now) == 0 && now.st_dev == planned.st_dev && now.st_ino == planned.st_ino
           && now.st_size == planned.st_size && now.st_mtim.tv_sec == planned.st_mtim.tv_sec
           && now.st_mtim.tv_nsec == planned.st_mtim.tv_nsec;
}

// The sums of the stored files earlier saves of this program summed, by the file's identity and
// status: a document saved again (an autosave, a save after an edit of its text) mostly stores
// the same media, and reading them all for their sums was most of what a save cost beyond the
// copy. Any write to a file changes its change time, which no program can set back, so a file
// with the same status holds the same bytes. Saves may run on several threads at once.
using SumKey = std::array<qint64, 7>;

SumKey sumKeyOf(const struct stat &status)
{
    return {qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec),
            qint64(status.st_ctim.tv_sec), qint64(status.st_ctim.tv_nsec)};
}

QMutex knownSumsMutex;
std::map<SumKey, quint32> &knownSums()
{
    static std::map<SumKey, quint32> sums;
    return sums;
}
// More files than any document holds; past it the table starts over.
constexpr std::size_t KnownSumsLimit = 65536;

bool knownSum(const struct stat &status, quint32 *crc)
{
    const QMutexLocker locker(&knownSumsMutex);
    const auto found = knownSums().find(sumKeyOf(status));
    if (found == knownSums().end())
        return false;
    *crc = found->second;
    return true;
}

// File times move in clock ticks: a file written again within the tick of an earlier write
// keeps its times. A sum is kept only for a file whose last change is well past, so that no
// write can have followed it unseen (git's index trusts file status on the same terms).
constexpr qint64 SettledSeconds = 2;

void rememberSum(const struct stat &status, quint32 crc)
{
    struct timespec now
    {
    };
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec - status.st_ctim.tv_sec <= SettledSeconds)
        return;
    const QMutexLocker locker(&knownSumsMutex);
    if (knownSums().size() >= KnownSumsLimit)
        knownSums().clear();
    knownSums()[sumKeyOf(status)] = crc;
}

} // namespace

bool MvZipWriter::fitsClassicFormat(qint64 entryCount, qint64 archiveBound)
{
    return entryCount <= ZipClassicMaxEntries && archiveBound <= ZipClassicMaxBytes;
}

MvZipWriter::MvZipWriter(int handle, std::vector<Entry> entries, int deflateLevel)
    : m_handle(handle), m_level(deflateLevel)
{
    m_entries.reserve(entries.size());
    for (Entry &entry : entries) {
        auto planned = std::make_unique<Planned>();
        planned->entry = std::move(entry);
        m_entries.push_back(std::move(planned));
    }
}

MvZipWriter::~MvZipWriter() = default;

bool MvZipWriter::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool MvZipWriter::failWrite(int systemError)
{
    if (m_error.isEmpty())
        m_systemError = systemError != 0 ? systemError : EIO;
    return fail(qt_error_string(m_systemError));
}

bool MvZipWriter::failRead(const QString &path, int systemError)
{
    if (systemError < 0)
        return fail(QStringLiteral("%1 changed while it was saved").arg(path));
    return fail(QStringLiteral("can not read %1: %2").arg(path, qt_error_string(systemError)));
}

bool MvZipWriter::shouldStop()
{
    if (!m_stop && m_stopCheck && m_stopCheck())
        m_stop = true;
    return m_stop;
}

bool MvZipWriter::plan()
{
    qint64 bound = ZipEndRecordSize;
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        const Entry &entry = planned->entry;
        bound += ZipLocalHeaderSize + ZipCentralHeaderSize + 2 * entry.name.size();
        if (entry.method == Folder)
            continue;
        if (entry.source->isFromFile()) {
            if (::stat(QFile::encodeName(entry.source->path()).constData(), &planned->planned) != 0)
                return failRead(entry.source->path(), errno);
            planned->size = planned->planned.st_size;
        } else {
            planned->size = entry.source->data().size();
        }
        bound += entry.method == Deflate ? qint64(compressBound(uLong(planned->size))) : planned->size;
    }
    m_sizeBound = bound;
    return true;
}

bool MvZipWriter::write()
{
    m_kernelCopy = true;
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    startPrepacks(&pool);
    startSums(&pool);
    bool written = true;
    for (std::size_t i = 0; written && i < m_entries.size(); ++i) {
        written = !shouldStop() || fail(QStringLiteral("cancelled"));
        written = written && writeEntry(*m_entries[i]);
        if (written && m_progress)
            m_progress(qint64(i + 1), qint64(m_entries.size()));
    }
    written = written && finishStoredFiles(&pool) && appendCentralDirectory() && flush() && patchHeaders();
    written = written && (::ftruncate(m_handle, off_t(m_pendingAt)) == 0 || failWrite(errno));
    if (!written)
        m_stop = true;
    // The workers read the entries and fill in the sums: they finish before either goes.
    pool.waitForDone();
    m_stored.clear();
    return written;
}

// Entries small enough are deflated side by side on the workers, ahead of the writing, which
// waits for each when it comes to its place.
void MvZipWriter::startPrepacks(QThreadPool *pool)
{
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        MvArchiveEntry *source = planned->entry.source;
        if (planned->entry.method != Deflate || !source->canPrepack())
            continue;
        auto done = std::make_shared<std::promise<void>>();
        planned->prepacked = done->get_future();
        const int level = m_level;
        pool->start([source, done, level, this] {
            source->prepack(level, m_stop);
            done->set_value();
        });
    }
}

bool MvZipWriter::writeEntry(Planned &entry)
{
    // A file that grew since it was planned could take the archive past what it can address.
    if (m_pendingAt + m_pending.size() > ZipClassicMaxBytes - entry.size)
        return fail(QStringLiteral("the archive grew past 4 GiB while it was written"));
    switch (entry.entry.method) {
    case Folder:
        return appendLocalHeader(entry);
    case Deflate:
        return writeDeflated(entry);
    case Store:
        return entry.entry.source->isFromFile() ? writeStoredFile(entry) : writeStoredData(entry);
    }
    return false;
}

bool MvZipWriter::writeStoredData(Planned &entry)
{
    const QByteArray &data = entry.entry.source->data();
    entry.crc = crcOf(data.constData(), data.size());
    entry.packedSize = entry.size;
    return appendLocalHeader(entry) && append(data);
}

bool MvZipWriter::writeDeflated(Planned &entry)
{
    MvArchiveEntry *source = entry.entry.source;
    if (entry.prepacked.valid())
        entry.prepacked.wait();
    if (!source->isPrepacked())
        return deflateAsWritten(entry);
    entry.size = source->unpackedSize();
    entry.crc = source->crc();
    entry.packedSize = source->packed().size();
    return appendLocalHeader(entry) && append(source->packed());
}

// Deflates an entry too large to be packed ahead (or an empty one) piece by piece into the
// archive; its header is completed once the whole entry is written.
bool MvZipWriter::deflateAsWritten(Planned &entry)
{
    MvArchiveEntry *source = entry.entry.source;
    QFile file(source->path());
    if (source->isFromFile() && !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failRead(source->path(), errno);
    entry.patchHeader = true;
    if (!appendLocalHeader(entry))
        return false;
    const qint64 dataAt = m_pendingAt + m_pending.size();
    z_stream stream{};
    // Negative window bits: raw deflate, the form zip entries hold.
    if (deflateInit2(&stream, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(QStringLiteral("can not start deflating"));
    QByteArray input(qsizetype(ZipReadPiece), Qt::Uninitialized);
    QByteArray output(qsizetype(ZipReadPiece), Qt::Uninitialized);
    qint64 done = 0;
    quint32 crc = 0;
    bool ok = true;
    int result = Z_OK;
    while (ok && result != Z_STREAM_END) {
        const qint64 step = qMin(ZipReadPiece, entry.size - done);
        const char *piece = source->data().constData() + done;
        if (source->isFromFile() && step > 0) {
            ok = file.read(input.data(), step) == step || failRead(source->path(), -1);
            piece = input.constData();
        }
        ok = ok && (!shouldStop() || fail(QStringLiteral("cancelled")));
        if (!ok)
            break;
        crc = crcOf(piece, step, crc);
        done += step;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece));
        stream.avail_in = uInt(step);
        const int flush = done == entry.size ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            result = deflate(&stream, flush);
            ok = result != Z_STREAM_ERROR
                 && append(QByteArray::fromRawData(output.constData(),
                                                   output.size() - qsizetype(stream.avail_out)));
        } while (ok && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    entry.crc = crc;
    entry.packedSize = m_pendingAt + m_pending.size() - dataAt;
    return ok;
}

// Has the workers sum every stored file from the start, chunk by chunk, beside the entries
// deflated ahead and the copying.
void MvZipWriter::startSums(QThreadPool *pool)
{
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        if (planned->entry.method != Store || !planned->entry.source->isFromFile())
            continue;
        // Summed before and unchanged since: the copy still checks that it stays so.
        if (knownSum(planned->planned, &planned->crc))
            continue;
        auto file = std::make_unique<StoredFile>();
        file->chunkCrcs.assign(std::size_t((planned->size + CrcChunk - 1) / CrcChunk), 0);
        planned->stored = file.get();
        m_stored.push_back(std::move(file));
        for (std::size_t index = 0; index < planned->stored->chunkCrcs.size(); ++index)
            pool->start([this, entry = planned.get(), index] { sumChunk(entry, index); });
    }
}

// Sums one chunk of a stored file, read in pieces small enough to stay in the cache for the sum
// (a mapping of the file would save the copy, but mapping and faulting in the pages costs more).
void MvZipWriter::sumChunk(Planned *entry, std::size_t index)
{
    StoredFile *file = entry->stored;
    if (m_stop.load(std::memory_order_relaxed) || file->readError != 0)
        return;
    const int handle = ::open(QFile::encodeName(entry->entry.source->path()).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        file->readError = errno;
        return;
    }
    const qint64 from = qint64(index) * CrcChunk;
    const qint64 length = qMin(CrcChunk, entry->size - from);
    std::vector<char> buffer(std::size_t(qMin(ZipReadPiece, length)));
    quint32 crc = 0;
    int error = isUnchanged(handle, entry->planned) ? 0 : -1;
    for (qint64 done = 0; error == 0 && done < length && !m_stop.load(std::memory_order_relaxed);) {
        const ssize_t got = ::pread(handle, buffer.data(), std::size_t(qMin<qint64>(qint64(buffer.size()), length - done)),
                                    off_t(from + done));
        if (got > 0) {
            crc = crcOf(buffer.data(), got, crc);
            done += got;
        } else if (got == 0 || errno != EINTR) {
            error = got == 0 ? -1 : errno;
        }
    }
    if (error == 0 && !isUnchanged(handle, entry->planned))
        error = -1;
    ::close(handle);
    file->chunkCrcs[index] = crc;
    if (error != 0)
        file->readError = error;
}

bool MvZipWriter::writeStoredFile(Planned &entry)
{
    const QString path = entry.entry.source->path();
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return failRead(path, errno);
    entry.packedSize = entry.size;
    entry.patchHeader = true;
    const bool written = appendLocalHeader(entry) && flush()
                         && (isUnchanged(source, entry.planned) || failRead(path, -1))
                         && copyFile(source, entry, m_pendingAt)
                         && (isUnchanged(source, entry.planned) || failRead(path, -1));
    ::close(source);
    if (written)
        m_pendingAt += entry.size;
    return written;
}

// Copies a stored file into the archive at `to` in steps, between which a stop is seen and the
// writeback of the step started. The kernel copies where it can; otherwise the bytes go through
// a buffer.
bool MvZipWriter::copyFile(int source, const Planned &entry, qint64 to)
{
    const QString path = entry.entry.source->path();
    for (qint64 stepAt = 0; stepAt < entry.size;) {
        if (shouldStop())
            return fail(QStringLiteral("cancelled"));
        const qint64 end = qMin(stepAt + ZipCopyStep, entry.size);
        qint64 at = stepAt;
        while (at < end && m_kernelCopy) {
            loff_t in = loff_t(at);
            loff_t out = loff_t(to + at);
            const ssize_t copied = ::copy_file_range(source, &in, m_handle, &out, std::size_t(end - at), 0);
            if (copied > 0)
                at += copied;
            else if (copied == 0)
                return failRead(path, -1);
            else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                m_kernelCopy = false; // not between these files: the rest goes through our memory
            else if (errno != EINTR)
                return failWrite(errno);
        }
        if (at < end && !copyThroughBuffer(source, at, to + at, end - at, path))
            return false;
        if (m_written)
            m_written(to + stepAt, end - stepAt);
        stepAt = end;
    }
    return true;
}

bool MvZipWriter::copyThroughBuffer(int from, qint64 at, qint64 to, qint64 length, const QString &path)
{
    std::vector<char> buffer(std::size_t(qMin(ZipReadPiece, length)));
    while (length > 0) {
        const ssize_t got = ::pread(from, buffer.data(), std::size_t(qMin<qint64>(qint64(buffer.size()), length)),
                                    off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return failRead(path, got < 0 ? errno : -1);
        if (!writeAt(to, buffer.data(), got))
            return false;
        at += got;
        to += got;
        length -= got;
    }
    return true;
}

// Waits for the sums of the stored files and combines each file's chunks into its CRC-32.
bool MvZipWriter::finishStoredFiles(QThreadPool *pool)
{
    pool->waitForDone();
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        const StoredFile *file = planned->stored;
        if (!file)
            continue;
        if (file->readError != 0)
            return failRead(planned->entry.source->path(), file->readError);
        quint32 crc = file->chunkCrcs.empty() ? 0 : file->chunkCrcs.front();
        for (std::size_t index = 1; index < file->chunkCrcs.size(); ++index) {
            const qint64 length = qMin(CrcChunk, planned->size - qint64(index) * CrcChunk);
            crc = quint32(crc32_combine64(crc, file->chunkCrcs[index], length));
        }
        planned->crc = crc;
        rememberSum(planned->planned, crc);
    }
    return true;
}

// The fields a local header and its central directory record share, from the version needed
// to extract up to the name's length.
void MvZipWriter::putEntryFields(QByteArray &header, const Planned &entry) const
{
    const bool deflated = entry.entry.method == Deflate;
    quint16 time = 0;
    quint16 date = 0;
    dosTimeAndDate(entry.entry.mtime, &time, &date);
    put16(header, deflated ? ZipVersionDeflate : ZipVersionStore);
    put16(header, quint16((isAscii(entry.entry.name) ? 0 : ZipUtf8Flag)
                          | (deflated && m_level <= 2 ? ZipFastDeflateFlags : 0)));
    put16(header, deflated ? ZipMethodDeflate : ZipMethodStore);
    put16(header, time);
    put16(header, date);
    put32(header, entry.crc);
    put32(header, quint32(entry.packedSize));
    put32(header, quint32(entry.size));
    put16(header, quint16(entry.entry.name.size()));
}

bool MvZipWriter::appendLocalHeader(Planned &entry)
{
    entry.headerAt = m_pendingAt + m_pending.size();
    QByteArray header;
    header.reserve(ZipLocalHeaderSize + entry.entry.name.size());
    put32(header, ZipLocalSignature);
    putEntryFields(header, entry);
    put16(header, 0); // no extra field
    header.append(entry.entry.name);
    return append(header);
}

bool MvZipWriter::appendCentralDirectory()
{
    const qint64 directoryAt = m_pendingAt + m_pending.size();
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        const Planned &entry = *planned;
        QByteArray header;
        put32(header, ZipCentralSignature);
        put16(header, ZipMadeBy);
        putEntryFields(header, entry);
        put16(header, 0); // extra field
        put16(header, 0); // comment
        put16(header, 0); // disk
        put16(header, 0); // internal attributes
        put32(header, entry.entry.mode << 16);
        put32(header, quint32(entry.headerAt));
        header.append(entry.entry.name);
        if (!append(header))
            return false;
    }
    const qint64 directorySize = m_pendingAt + m_pending.size() - directoryAt;
    QByteArray end;
    put32(end, ZipEndSignature);
    put16(end, 0); // this disk
    put16(end, 0); // the directory's disk
    put16(end, quint16(m_entries.size()));
    put16(end, quint16(m_entries.size()));
    put32(end, quint32(directorySize));
    put32(end, quint32(directoryAt));
    put16(end, 0); // comment
    return append(end);
}

bool MvZipWriter::patchHeaders()
{
    for (const std::unique_ptr<Planned> &planned : m_entries) {
        if (!planned->patchHeader)
            continue;
        QByteArray values;
        put32(values, planned->crc);
        put32(values, quint32(planned->packedSize));
        put32(values, quint32(planned->size));
        if (!writeAt(planned->headerAt + ZipLocalCrcAt, values.constData(), values.size()))
            return false;
    }
    return true;
}

bool MvZipWriter::append(const QByteArray &bytes)
{
    m_pending.append(bytes);
    return m_pending.size() < ZipFlushSize || flush();
}

bool MvZipWriter::flush()
{
    if (m_pending.isEmpty())
        return true;
    const qint64 at = m_pendingAt;
    const qint64 size = m_pending.size();
    if (!writeAt(at, m_pending.constData(), size))
        return false;
    m_pendingAt += size;
    // Emptied, not freed: the next bytes are gathered into the same memory.
    m_pending.resize(0);
    if (m_written)
        m_written(at, size);
    return true;
}

bool MvZipWriter::writeAt(qint64 at, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(m_handle, data, std::size_t(length), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failWrite(written < 0 ? errno : EIO);
        at += written;
        data += written;
        length -= written;
    }
    return true;
}
