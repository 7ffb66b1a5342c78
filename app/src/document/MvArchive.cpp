#include "MvArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>

#include <zip.h>

#include <sys/stat.h> // for S_IFMT and the file type bits of an entry's mode

#ifdef Q_OS_LINUX
#include <fcntl.h> // for sync_file_range
#endif

#include <atomic> // for atomic_bool
#include <cerrno> // for ENOENT, ENOSPC and the other error codes

#include "MvArchiveEntry.h"
#include "MvArchiveEntryStream.h"
#include "MvBlockWriter.h"
#include "MvSafePath.h"
#include "XGzip.h"

namespace {

constexpr qint64 ChunkSize = 256 * 1024;
constexpr quint32 FolderMode = 040755;
constexpr quint32 FileMode = 0100644;
// The fastest deflate level: document texts of many regular numbers make the default level
// search long match chains, about six times slower for a fifth less size.
constexpr zip_uint32_t DeflateLevel = 1;
// libzip writes in pieces of 8 KiB; they are gathered into writes of this size.
constexpr qint64 WriteBlock = qint64(1) << 20;
// What the gathering buffer holds beyond a block: libzip's pieces are 8 KiB.
constexpr qint64 WriteBlockSlack = qint64(64) << 10;

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// The mode bits of an entry made on a Unix system, or 0 when the entry carries none.
quint32 unixMode(zip *archive, qint64 index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &system, &attributes) < 0)
        return 0;
    return system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
}

} // namespace

MvArchive::MvArchive() = default;

MvArchive::~MvArchive()
{
    discard();
}

bool MvArchive::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool MvArchive::failZip()
{
    return fail(QString::fromUtf8(zip_strerror(m_zip)));
}

void MvArchive::close()
{
    m_zip = nullptr;
    m_saveFile = nullptr;
    m_readData.clear();
    m_archiveSize = 0;
    m_blockWriter.reset();
    m_entries.clear();
    m_added.clear();
    m_writeBuffer.clear();
    m_lastProgress = -1;
}

void MvArchive::discard()
{
    // The writing thread is done with the file before the file goes.
    m_blockWriter.reset();
    if (m_zip)
        zip_discard(m_zip);
    if (m_saveFile && m_saveFile->isOpen())
        m_saveFile->cancelWriting();
    close();
}

// ---- reading ------------------------------------------------------------------------------------

bool MvArchive::openForReading(const QString &path)
{
    discard();
    m_error.clear();
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (m_zip) {
        m_archiveSize = QFileInfo(path).size();
        return true;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    fail(zipErrorText(&error));
    zip_error_fini(&error);
    return false;
}

bool MvArchive::openForReading(const QByteArray &data)
{
    discard();
    m_error.clear();
    m_readData = data;
    m_archiveSize = data.size();
    zip_error_t error;
    zip_error_init(&error);
    zip_source *source = zip_source_buffer_create(m_readData.constData(),
                                                  zip_uint64_t(m_readData.size()), 0, &error);
    bool opened = source && openSource(source);
    if (!source)
        fail(zipErrorText(&error));
    zip_error_fini(&error);
    if (!opened)
        m_readData.clear();
    return opened;
}

bool MvArchive::openSource(zip_source *source)
{
    zip_error_t error;
    zip_error_init(&error);
    m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_source_free(source);
        fail(zipErrorText(&error));
    }
    zip_error_fini(&error);
    return m_zip != nullptr;
}

QStringList MvArchive::entryNames() const
{
    QStringList names;
    if (!m_zip || isWriting())
        return names;
    const qint64 count = zip_get_num_entries(m_zip, 0);
    for (qint64 i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            names.append(QString::fromUtf8(name));
    }
    return names;
}

bool MvArchive::checkEntry(qint64 index, Planned *entry)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS, &stat) < 0)
        return failZip();
    const QString raw = QString::fromUtf8(stat.name ? stat.name : "");
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return fail(QStringLiteral("entry is encrypted: %1").arg(raw));
    const quint32 type = unixMode(m_zip, index) & S_IFMT;
    if (type == S_IFLNK)
        return fail(QStringLiteral("entry is a link: %1").arg(raw));
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return fail(QStringLiteral("entry is not a file or folder: %1").arg(raw));
    if ((stat.valid & ZIP_STAT_COMP_METHOD)
        && !zip_compression_method_supported(zip_int32_t(stat.comp_method), 0))
        return fail(QStringLiteral("entry has an unsupported compression: %1").arg(raw));

    entry->index = index;
    entry->isFolder = raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'))
                      || type == S_IFDIR;
    entry->size = (stat.valid & ZIP_STAT_SIZE) ? qint64(qMin<quint64>(stat.size, INT64_MAX)) : 0;
    // What an entry claims to take in the archive cannot exceed the archive.
    entry->packedSize = (stat.valid & ZIP_STAT_COMP_SIZE)
                            ? qint64(qMin<quint64>(stat.comp_size, quint64(m_archiveSize)))
                            : m_archiveSize;
    entry->name = cleanEntryName(raw);
    return !entry->name.isEmpty();
}

QString MvArchive::cleanEntryName(const QString &name)
{
    // Archives made on Windows may separate folders with backslashes: read them as folders, so
    // that "..\\x" is caught as the ".." it is.
    QString slashed = name;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (slashed.endsWith(QLatin1Char('/')))
        slashed.chop(1);
    QString reason;
    const QString cleaned = MvSafePath::cleanName(slashed, &reason);
    if (cleaned.isEmpty())
        fail(QStringLiteral("entry name refused: %1 (%2)").arg(name, reason));
    return cleaned;
}

bool MvArchive::planEntries(const Limits &limits, const QString &folder, QList<Planned> *plan)
{
    const qint64 count = zip_get_num_entries(m_zip, 0);
    if (count < 0)
        return failZip();
    if (count > limits.maxEntries)
        return fail(QStringLiteral("too many entries: %1 (at most %2)").arg(count).arg(limits.maxEntries));
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i) {
        Planned entry;
        if (!checkEntry(i, &entry))
            return false;
        total += entry.size;
        if (entry.size > limits.maxTotalSize || total > limits.maxTotalSize)
            return fail(QStringLiteral("archive too large once unpacked (more than %1 bytes)")
                            .arg(limits.maxTotalSize));
        if (!checkExpansion(limits, entry))
            return false;
        plan->append(entry);
    }
    return checkTotal(limits, folder, total);
}

// Sizes are the declared ones: streamEntry() holds every entry to its declared size.
bool MvArchive::checkExpansion(const Limits &limits, const Planned &entry)
{
    if (entry.isFolder || entry.size <= limits.ratioFloor)
        return true;
    if (entry.size / qMax<qint64>(entry.packedSize, 1) < limits.maxRatio)
        return true;
    return fail(QStringLiteral("entry expands too far: %1 (%2 bytes from %3)")
                    .arg(entry.name)
                    .arg(entry.size)
                    .arg(entry.packedSize));
}

bool MvArchive::checkTotal(const Limits &limits, const QString &folder, qint64 total)
{
    // Many entries each under the floor would otherwise add up to a bomb of their own.
    if (total > limits.ratioFloor && total / qMax<qint64>(m_archiveSize, 1) >= limits.maxRatio)
        return fail(QStringLiteral("archive expands too far: %1 bytes from %2")
                        .arg(total)
                        .arg(m_archiveSize));
    const QStorageInfo storage(folder);
    if (storage.isValid() && total > storage.bytesAvailable())
        return fail(QStringLiteral("not enough space to unpack: %1 bytes needed, %2 available")
                        .arg(total)
                        .arg(storage.bytesAvailable()));
    return true;
}

bool MvArchive::extractTo(const QString &folder)
{
    return extractTo(folder, Limits());
}

bool MvArchive::extractTo(const QString &folder, const Limits &limits)
{
    return extractTo(folder, limits, QString(), nullptr);
}

bool MvArchive::extractTo(const QString &folder, const Limits &limits, const QString &held, qint64 *heldIndex)
{
    if (heldIndex)
        *heldIndex = -1;
    if (!m_zip || isWriting())
        return fail(QStringLiteral("archive not open for reading"));
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("folder does not exist: %1").arg(folder));
    QList<Planned> plan;
    if (!planEntries(limits, folder, &plan))
        return false;
    qint64 skipped = -1;
    if (heldIndex && !held.isEmpty()) {
        for (const Planned &entry : std::as_const(plan)) {
            if (!entry.isFolder && entry.name == held)
                skipped = entry.index;
        }
        *heldIndex = skipped;
    }
    m_lastProgress = -1;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        if (shouldStop())
            return fail(QStringLiteral("cancelled"));
        const Planned &entry = plan.at(i);
        bool done = true;
        if (entry.isFolder)
            done = QDir().mkpath(MvSafePath::resolve(folder, entry.name));
        else if (entry.index != skipped)
            done = extractFile(folder, entry);
        if (!done)
            return fail(QStringLiteral("can not write entry: %1").arg(entry.name));
        if (m_progress)
            m_progress(i + 1, plan.size());
    }
    return true;
}

bool MvArchive::extractFile(const QString &folder, const Planned &entry)
{
    const QString parent = QFileInfo(entry.name).path();
    if (parent != QLatin1String(".")) {
        // Made folder by folder through resolve(), so no link planted by an earlier entry (or
        // already in the folder) can carry the file elsewhere.
        QString reason;
        const QString parentPath = MvSafePath::resolve(folder, parent, &reason);
        if (parentPath.isEmpty())
            return fail(QStringLiteral("entry name refused: %1 (%2)").arg(entry.name, reason));
        if (!QDir().mkpath(parentPath))
            return false;
    }
    QString reason;
    const QString path = MvSafePath::resolve(folder, entry.name, &reason);
    if (path.isEmpty())
        return fail(QStringLiteral("entry name refused: %1 (%2)").arg(entry.name, reason));
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const bool streamed = streamEntry(entry.index, entry.size, &out);
    out.close();
    if (!streamed || out.error() != QFile::NoError) {
        fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
        out.remove();
        return false;
    }
    return true;
}

bool MvArchive::streamEntry(qint64 index, qint64 declared, QIODevice *out)
{
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return failZip();
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    while (ok) {
        if (shouldStop()) {
            ok = fail(QStringLiteral("cancelled"));
            break;
        }
        const zip_int64_t read = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            ok = fail(QString::fromUtf8(zip_file_strerror(file)));
        } else if (read == 0) {
            break;
        } else {
            total += read;
            // An entry that unpacks past its declared size lies about it; the caps were
            // checked against the declared sizes.
            if (total > declared)
                ok = fail(QStringLiteral("entry larger than declared"));
            else if (out->write(buffer.constData(), read) != read)
                ok = false;
        }
    }
    zip_fclose(file);
    return ok;
}

std::unique_ptr<MvArchiveEntryStream> MvArchive::openEntry(qint64 index)
{
    if (!m_zip || isWriting()) {
        fail(QStringLiteral("archive not open for reading"));
        return nullptr;
    }
    Planned entry;
    if (!checkEntry(index, &entry))
        return nullptr;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        failZip();
        return nullptr;
    }
    return std::make_unique<MvArchiveEntryStream>(file, entry.name, entry.size);
}

bool MvArchive::readEntry(const QString &name, qint64 maxSize, QByteArray *data)
{
    data->clear();
    if (!m_zip || isWriting())
        return fail(QStringLiteral("archive not open for reading"));
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        return fail(QStringLiteral("no entry %1").arg(name));
    Planned entry;
    if (!checkEntry(index, &entry))
        return false;
    if (entry.size > maxSize)
        return fail(QStringLiteral("entry %1 too large (more than %2 bytes)").arg(name).arg(maxSize));
    QByteArray bytes;
    bytes.reserve(entry.size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!streamEntry(index, entry.size, &buffer))
        return false;
    *data = bytes;
    return true;
}

// ---- writing ------------------------------------------------------------------------------------

bool MvArchive::openForWriting(QSaveFile *file)
{
    discard();
    m_error.clear();
    m_outOfSpace = false;
    if (!file)
        return fail(QStringLiteral("no file to write"));
    if (!file->isOpen() && !file->open(QIODevice::WriteOnly))
        return fail(file->errorString());
    zip_error_t error;
    zip_error_init(&error);
    zip_source *source = zip_source_function_create(
        [](void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) -> zip_int64_t {
            return static_cast<MvArchive *>(state)->onSourceCommand(data, qint64(length), int(command));
        },
        this, &error);
    if (source)
        m_zip = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_zip) {
        if (source)
            zip_source_free(source);
        fail(zipErrorText(&error));
        file->cancelWriting();
    }
    zip_error_fini(&error);
    if (!m_zip)
        return false;
    m_saveFile = file;
    zip_register_progress_callback_with_state(
        m_zip, 0.001,
        [](zip *, double fraction, void *state) {
            auto *self = static_cast<MvArchive *>(state);
            const qint64 total = self->entryCount();
            const qint64 done = qint64(fraction * double(total));
            if (self->m_progress && done != self->m_lastProgress) {
                self->m_lastProgress = done;
                self->m_progress(done, total);
            }
        },
        nullptr, this);
    zip_register_cancel_callback_with_state(
        m_zip, [](zip *, void *state) { return static_cast<MvArchive *>(state)->shouldStop() ? 1 : 0; },
        nullptr, this);
    return true;
}

int MvArchive::entryCount() const
{
    return m_zip ? int(qMax<zip_int64_t>(0, zip_get_num_entries(m_zip, 0))) : 0;
}

bool MvArchive::addDirectory(const QString &name)
{
    if (!isWriting())
        return fail(QStringLiteral("archive not open for writing"));
    const QString cleaned = cleanEntryName(name);
    if (cleaned.isEmpty())
        return false;
    const zip_int64_t index = zip_dir_add(m_zip, cleaned.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        return failZip();
    if (zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, FolderMode << 16) < 0)
        return failZip();
    recordEntry(index, {cleaned.toUtf8() + '/', MvZipWriter::Folder, FolderMode, -1, nullptr});
    return true;
}

// Keeps the entry at libzip's index for our own writer: a later entry of the same name takes
// the earlier one's place, as in libzip.
void MvArchive::recordEntry(qint64 index, MvZipWriter::Entry entry)
{
    if (index < qint64(m_added.size()))
        m_added[std::size_t(index)] = std::move(entry);
    else
        m_added.push_back(std::move(entry));
}

bool MvArchive::addData(const QString &name, const QByteArray &data, Compression compression)
{
    if (!isWriting())
        return fail(QStringLiteral("archive not open for writing"));
    // libzip reads the bytes at commit: the entry keeps them until then.
    return addEntry(name, MvArchiveEntry::fromData(data), compression == Auto ? Deflate : compression,
                    FileMode, -1);
}

bool MvArchive::addFile(const QString &name, const QString &localPath, Compression compression)
{
    if (!isWriting())
        return fail(QStringLiteral("archive not open for writing"));
    // The file is read only at commit; a file that cannot be read now fails here, by name.
    QFile probe(localPath);
    const QFileInfo info(localPath);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("can not read %1").arg(localPath));
    probe.close();
    struct stat status;
    const quint32 mode = ::stat(QFile::encodeName(localPath).constData(), &status) == 0
                             ? quint32(status.st_mode)
                             : FileMode;
    if (compression == Auto)
        compression = isPackedMedia(name) ? Store : Deflate;
    return addEntry(name, MvArchiveEntry::fromFile(localPath), compression, (mode & 07777) | S_IFREG,
                    info.lastModified().toSecsSinceEpoch());
}

bool MvArchive::addEntry(const QString &name, MvArchiveEntry *made, Compression compression,
                         quint32 mode, qint64 mtime)
{
    std::unique_ptr<MvArchiveEntry> entry(made);
    const QString cleaned = cleanEntryName(name);
    if (cleaned.isEmpty())
        return false;
    entry->setDeflate(compression == Deflate);
    // libzip reads the entry at commit: the archive keeps it until then.
    m_entries.push_back(std::move(entry));
    zip_source *source = m_entries.back()->createSource(m_zip);
    if (!source)
        return failZip();
    const zip_int64_t index = zip_file_add(m_zip, cleaned.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return failZip();
    }
    const zip_uint64_t at = zip_uint64_t(index);
    const zip_int32_t method = compression == Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(m_zip, at, method, method == ZIP_CM_DEFLATE ? DeflateLevel : 0) < 0
        || zip_file_set_external_attributes(m_zip, at, 0, ZIP_OPSYS_UNIX, mode << 16) < 0
        || (mtime >= 0 && zip_file_set_mtime(m_zip, at, time_t(mtime), 0) < 0))
        return failZip();
    recordEntry(index, {cleaned.toUtf8(), compression == Store ? MvZipWriter::Store : MvZipWriter::Deflate,
                        mode, mtime, m_entries.back().get()});
    return true;
}

bool MvArchive::commit()
{
    if (!isWriting())
        return fail(QStringLiteral("archive not open for writing"));
    if (entryCount() == 0) {
        // libzip would remove the target instead of writing an empty archive.
        discard();
        return fail(QStringLiteral("nothing to write"));
    }
    m_lastProgress = -1;
    MvZipWriter writer(m_saveFile->handle(), m_added, int(DeflateLevel));
    if (!writer.plan()) {
        fail(writer.errorString());
        discard();
        return false;
    }
    if (MvZipWriter::fitsClassicFormat(writer.entryCount(), writer.sizeBound()))
        return commitWithOwnWriter(&writer);
    return commitWithLibzip();
}

// Writes the archive with our own writer into the save file and commits it; libzip, which was
// told of the entries as they were added, is dropped without writing anything.
bool MvArchive::commitWithOwnWriter(MvZipWriter *writer)
{
    writer->setStopCheck([this] { return shouldStop(); });
    writer->setProgress(m_progress);
    writer->setWritten([this](qint64 at, qint64 length) { startWriteback(at, length); });
    bool committed = writer->write();
    if (!committed && writer->systemError() != 0) {
        failSaveFile(ZIP_ER_WRITE, writer->systemError());
    } else if (!committed) {
        fail(writer->errorString());
    } else if (!m_saveFile->commit()) {
        failSaveFile(ZIP_ER_WRITE, errno);
        committed = false;
    }
    if (!committed) {
        discard();
        return false;
    }
    zip_discard(m_zip);
    close();
    return true;
}

bool MvArchive::commitWithLibzip()
{
    prepackEntries();
    if (zip_close(m_zip) < 0) {
        failZip();
        discard();
        return false;
    }
    close();
    return true;
}

// Deflates the entries that allow it on worker threads, so that libzip only copies them. The
// stop check is asked here, on the committing thread, and passed on to the workers; libzip's own
// cancel check then ends the commit.
void MvArchive::prepackEntries()
{
    QList<MvArchiveEntry *> work;
    for (const std::unique_ptr<MvArchiveEntry> &entry : m_entries) {
        if (entry->canPrepack())
            work.append(entry.get());
    }
    if (work.isEmpty())
        return;
    std::atomic_bool stop = false;
    QThreadPool pool;
    pool.setMaxThreadCount(qMin<int>(QThread::idealThreadCount(), int(work.size())));
    for (MvArchiveEntry *entry : std::as_const(work))
        pool.start([entry, &stop] { entry->prepack(int(DeflateLevel), stop); });
    while (!pool.waitForDone(10)) {
        if (shouldStop())
            stop = true;
    }
}

bool MvArchive::isPackedMedia(const QString &name)
{
    static const QStringList packed = {
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
        QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("mp3"),
        QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("zip"),
        QStringLiteral("glb"), QStringLiteral("gz"),
    };
    return packed.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// ---- the save file under libzip ---------------------------------------------------------------

qint64 MvArchive::onSourceCommand(void *data, qint64 length, int command)
{
    QSaveFile *file = m_saveFile;
    const auto failWith = [this](int zipError, int systemError) {
        m_sourceError = zipError;
        m_sourceSystemError = systemError;
        return qint64(-1);
    };
    switch (zip_source_cmd_t(command)) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        // A new archive every time: the old file is replaced, never read or updated.
        return failWith(ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, m_sourceError, m_sourceSystemError);
        const qint64 size = zip_error_to_data(&error, data, zip_uint64_t(length));
        zip_error_fini(&error);
        return size;
    }
    case ZIP_SOURCE_BEGIN_WRITE:
        if (!file || !file->isOpen())
            return failWith(ZIP_ER_OPEN, 0);
        m_writeEnd = file->pos();
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!file)
            return failWith(ZIP_ER_WRITE, 0);
        // Room for a whole block and libzip's next piece once, so that gathering never grows the
        // buffer piece by piece (a copy of what it holds each time).
        if (m_writeBuffer.capacity() < WriteBlock + length)
            m_writeBuffer.reserve(qsizetype(WriteBlock + qMax<qint64>(length, WriteBlockSlack)));
        m_writeBuffer.append(static_cast<const char *>(data), qsizetype(length));
        return m_writeBuffer.size() < WriteBlock || queueBlock() ? length : -1;
    case ZIP_SOURCE_TELL_WRITE:
        // Not the file's position: blocks may still be on their way to it.
        return file ? m_writeEnd + m_writeBuffer.size() : -1;
    case ZIP_SOURCE_SEEK_WRITE: {
        if (!file || length < qint64(sizeof(zip_source_args_seek_t)))
            return failWith(ZIP_ER_INVAL, 0);
        if (!flushWrites())
            return -1;
        const auto *args = static_cast<const zip_source_args_seek_t *>(data);
        const qint64 base = args->whence == SEEK_SET ? 0
                            : args->whence == SEEK_CUR ? file->pos()
                                                       : file->size();
        if (!file->seek(base + args->offset))
            return failSaveFile(ZIP_ER_SEEK, errno);
        m_writeEnd = file->pos();
        return 0;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!flushWrites())
            return -1;
        if (file && file->commit())
            return 0;
        return failSaveFile(ZIP_ER_WRITE, errno);
    case ZIP_SOURCE_ROLLBACK_WRITE:
        m_blockWriter.reset();
        m_writeBuffer.clear();
        if (file && file->isOpen())
            file->cancelWriting();
        return 0;
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        return failWith(ZIP_ER_OPNOTSUPP, 0);
    }
}

// Hands a gathered block to the writing thread, which writes it while libzip goes on reading
// and summing the next entries; false (the failure recorded) when an earlier block failed.
bool MvArchive::queueBlock()
{
    if (!m_blockWriter) {
        m_blockWriter = std::make_unique<MvBlockWriter>(
            m_saveFile, [this](qint64 at, qint64 length) { startWriteback(at, length); });
    }
    const qint64 size = m_writeBuffer.size();
    if (!m_blockWriter->write(std::exchange(m_writeBuffer, m_blockWriter->takeBuffer())))
        return failBlockWriter();
    m_writeEnd += size;
    return true;
}

bool MvArchive::failBlockWriter()
{
    m_blockWriter->wait();
    failSaveFile(ZIP_ER_WRITE, m_blockWriter->systemError());
    return false;
}

// Hands everything libzip wrote so far to the save file, the queued blocks first; false (the
// failure recorded) when it fails. Only what is left of a block is written here: the headers
// libzip goes back to rewrite are small, and a trip to the writing thread for each would cost
// more than writing them.
bool MvArchive::flushWrites()
{
    if (m_blockWriter && !m_blockWriter->wait())
        return failBlockWriter();
    if (m_writeBuffer.isEmpty())
        return true;
    const qint64 size = m_writeBuffer.size();
    const qint64 at = m_saveFile ? m_saveFile->pos() : 0;
    const qint64 written = m_saveFile ? m_saveFile->write(m_writeBuffer) : -1;
    const int systemError = errno;
    // Emptied, not freed: the next block is gathered into the same memory, whose pages are in
    // place already (a fresh megabyte would be faulted in page by page again).
    m_writeBuffer.resize(0);
    if (written == size) {
        m_writeEnd += size;
        startWriteback(at, size);
        return true;
    }
    failSaveFile(ZIP_ER_WRITE, systemError);
    return false;
}

// The save file is synced to disk before it replaces the old one. Handing each written block to
// the disk at once lets the disk write while the next entries are read and summed, instead of
// all of it in the final sync. Only a start: failures show in that sync. Runs where the block
// was written: on the writing thread for whole blocks.
void MvArchive::startWriteback(qint64 from, qint64 length)
{
#ifdef Q_OS_LINUX
    if (length < WriteBlock || !m_saveFile->flush())
        return;
    const int handle = m_saveFile->handle();
    if (handle >= 0)
        ::sync_file_range(handle, off64_t(from), off64_t(length), SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(from);
    Q_UNUSED(length);
#endif
}

// The system's reason goes first into errorString(): libzip's text would say "Write error"
// with whatever errno held by then, and a failed write leaves the save file only "Unknown
// error". errno is taken right after the failing call. The save file buffers what it is given,
// so a full disk may show only when a seek or the commit flushes, when errno may have moved on:
// Qt marks exactly that failure (ENOSPC) as a ResourceError of the file.
qint64 MvArchive::failSaveFile(int zipError, int systemError)
{
    const QFileDevice::FileError fileError = m_saveFile ? m_saveFile->error() : QFileDevice::NoError;
    const bool noSpaceErrno = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
    const bool noSpace = noSpaceErrno || fileError == QFileDevice::ResourceError;
    if (noSpace && !noSpaceErrno)
        systemError = ENOSPC;
    const QString text = systemError != 0                 ? qt_error_string(systemError)
                         : fileError != QFileDevice::NoError ? m_saveFile->errorString()
                                                             : QString();
    m_outOfSpace = m_outOfSpace || noSpace;
    fail(!text.isEmpty() ? text : QStringLiteral("can not write the file"));
    m_sourceError = zipError;
    m_sourceSystemError = systemError;
    return -1;
}

// ---- gzip ---------------------------------------------------------------------------------------

QByteArray MvArchive::gzip(const QByteArray &data)
{
    return XGzip::gzip(data);
}

bool MvArchive::gunzip(const QByteArray &data, qint64 maxSize, QByteArray *out, QString *error)
{
    return XGzip::gunzip(data, maxSize, out, error);
}

bool MvArchive::zlibInflate(QByteArrayView data, qint64 maxSize, QByteArray *out, QString *error)
{
    return XGzip::zlibInflate(data, maxSize, out, error);
}
