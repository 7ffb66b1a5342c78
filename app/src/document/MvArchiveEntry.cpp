/*
 * Serves one zip entry's bytes to libzip through a callback source, from memory, from a file, or
 * from a copy deflated ahead. createSource() gives libzip the entry itself as state, and libzip
 * drives the rest through onCommand(): stat() tells the sizes, open() resets the position, read()
 * hands out bytes in order. A successful prepack() sets m_prepacked, which turns these over to
 * m_packed; nothing here is locked, so it has to be finished before libzip starts asking. Errors
 * stay in m_error until libzip fetches them with ZIP_SOURCE_ERROR.
 */
#include "MvArchiveEntry.h"

#include <QFileInfo>

#include <zlib.h>

#include <cerrno> // for the error codes of a file that cannot be read

namespace {

// How much of a file is read at once: libzip asks for 8 KiB at a time, and a system call per
// 8 KiB costs more than the copying it does.
constexpr qint64 BlockSize = qint64(1) << 20;
// Deflated ahead in steps of this much, so that a stop is seen soon.
constexpr qint64 DeflateStep = qint64(1) << 20;
// Deflate needs version 2.0 of the format; bit 2 of the flags says the fastest levels made it,
// as libzip's own deflate marks it.
constexpr zip_uint8_t DeflateVersion = 20;
// 2 << 1 is 4: under the mask 6, which covers bits 1 and 2, that sets bit 2 and clears bit 1.
constexpr zip_uint16_t FastDeflateFlags = 2 << 1;
constexpr zip_uint16_t DeflateFlagsMask = 0x0006;

} // namespace

MvArchiveEntry *MvArchiveEntry::fromData(const QByteArray &data)
{
    auto *entry = new MvArchiveEntry;
    entry->m_data = data;
    zip_error_init(&entry->m_error);
    return entry;
}

MvArchiveEntry *MvArchiveEntry::fromFile(const QString &path)
{
    auto *entry = new MvArchiveEntry;
    entry->m_path = path;
    entry->m_fromFile = true;
    zip_error_init(&entry->m_error);
    return entry;
}

MvArchiveEntry::~MvArchiveEntry()
{
    zip_error_fini(&m_error);
}

zip_source *MvArchiveEntry::createSource(zip *archive)
{
    return zip_source_function(
        archive,
        [](void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) -> zip_int64_t {
            return static_cast<MvArchiveEntry *>(state)->onCommand(data, qint64(length), int(command));
        },
        this);
}

qint64 MvArchiveEntry::sourceSize() const
{
    // QFileInfo gives 0 for a file that does not exist, so canPrepack() turns a missing file down
    // just like an empty one.
    return m_fromFile ? QFileInfo(m_path).size() : m_data.size();
}

bool MvArchiveEntry::canPrepack() const
{
    if (!m_deflate || m_dropped)
        return false;
    const qint64 size = sourceSize();
    return size > 0 && size <= PrepackLimit;
}

bool MvArchiveEntry::readWhole(QByteArray *out)
{
    if (!m_fromFile) {
        *out = m_data;
        return true;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size now is the size written, should the file change between now and the commit.
    const qint64 size = file.size();
    // The file may have grown since canPrepack() looked, so the limit is checked again before
    // anything is read into memory.
    if (size > PrepackLimit)
        return false;
    *out = file.read(size);
    return file.error() == QFile::NoError && out->size() == size;
}

bool MvArchiveEntry::prepack(int level, const std::atomic_bool &stop)
{
    QByteArray input;
    if (!readWhole(&input) || input.isEmpty())
        return false;
    z_stream stream{};
    // Negative window bits: raw deflate, the form zip entries hold.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound() gives the worst case, so the output space is set once and each step can take
    // in all its input.
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(input.size()))), Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    auto *next = reinterpret_cast<Bytef *>(input.data());
    qint64 left = input.size();
    int result = Z_OK;
    // Input of 2.5 MiB goes in as 1, 1 and 0.5 MiB; the third step leaves 0 and passes Z_FINISH,
    // which ends the loop with Z_STREAM_END.
    while (result == Z_OK && !stop.load(std::memory_order_relaxed)) {
        const qint64 step = qMin(left, DeflateStep);
        stream.next_in = next;
        stream.avail_in = uInt(step);
        next += step;
        left -= step;
        result = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // A run that was stopped still has Z_OK here and is turned down before any member is touched,
    // so the entry stays as it was.
    if (result != Z_STREAM_END)
        return false;
    m_crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(input.constData()), size_t(input.size())));
    m_size = input.size();
    m_packed = packed;
    m_prepacked = true;
    return true;
}

// ---- the source under libzip ------------------------------------------------------------------

qint64 MvArchiveEntry::failWith(int zipError, int systemError)
{
    zip_error_set(&m_error, zipError, systemError);
    return -1;
}

qint64 MvArchiveEntry::onCommand(void *data, qint64 length, int command)
{
    switch (zip_source_cmd_t(command)) {
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. Seeking is not offered, so libzip has to take the bytes front to
        // back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_OPEN:
        return open() ? 0 : -1;
    case ZIP_SOURCE_READ:
        return read(static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
        m_file.close();
        m_block.clear();
        return 0;
    case ZIP_SOURCE_STAT:
        return stat(data, length);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
        return attributes(data, length);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, zip_uint64_t(length));
    case ZIP_SOURCE_FREE:
        // The entry itself lives on: its packed bytes are released, and m_dropped makes
        // canPrepack() refuse it from now on.
        m_dropped = true;
        m_packed.clear();
        return 0;
    default:
        return failWith(ZIP_ER_OPNOTSUPP, 0);
    }
}

bool MvArchiveEntry::open()
{
    // Each opening starts again at the first byte, whatever an earlier one left behind.
    m_served = 0;
    m_blockOffset = 0;
    m_block.clear();
    if (m_prepacked || !m_fromFile)
        return true;
    m_file.setFileName(m_path);
    // read() gathers blocks in m_block itself; a buffer inside QFile would only copy the bytes
    // once more.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failWith(ZIP_ER_OPEN, errno);
        return false;
    }
    m_size = m_file.size();
    return true;
}

qint64 MvArchiveEntry::read(char *data, qint64 length)
{
    if (m_prepacked || !m_fromFile) {
        const QByteArray &bytes = m_prepacked ? m_packed : m_data;
        // Once everything is served this is 0, which libzip takes as the end of the data.
        const qint64 count = qMin(length, bytes.size() - m_served);
        memcpy(data, bytes.constData() + m_served, size_t(count));
        m_served += count;
        return count;
    }
    // Also true right after open(), where both are 0. A 2.5 MiB file is fetched as 1, 1 and 0.5
    // MiB; after that nothing is wanted and 0 is returned.
    if (m_blockOffset == m_block.size()) {
        // Never past the size libzip was told: a file that grew since is cut there.
        const qint64 want = qMin(BlockSize, m_size - m_served);
        if (want <= 0)
            return 0;
        m_block.resize(qsizetype(want));
        const qint64 got = m_file.read(m_block.data(), want);
        // Bytes are still owed here, so a read of 0 means the file shrank. That is an error, as
        // returning 0 would pass the short data off as whole.
        if (got <= 0)
            return failWith(ZIP_ER_READ, got < 0 ? errno : EIO);
        m_block.resize(qsizetype(got));
        m_blockOffset = 0;
    }
    const qint64 count = qMin(length, m_block.size() - m_blockOffset);
    memcpy(data, m_block.constData() + m_blockOffset, size_t(count));
    m_blockOffset += count;
    m_served += count;
    return count;
}

qint64 MvArchiveEntry::stat(void *data, qint64 length)
{
    if (length < qint64(sizeof(zip_stat_t)))
        return failWith(ZIP_ER_INVAL, 0);
    auto *out = static_cast<zip_stat_t *>(data);
    zip_stat_init(out);
    if (m_prepacked) {
        out->size = zip_uint64_t(m_size);
        out->comp_size = zip_uint64_t(m_packed.size());
        out->comp_method = ZIP_CM_DEFLATE;
        out->crc = m_crc;
        out->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        return sizeof(zip_stat_t);
    }
    if (m_fromFile) {
        const QFileInfo info(m_path);
        if (!info.isFile())
            return failWith(ZIP_ER_READ, ENOENT);
        m_size = info.size();
    } else {
        m_size = m_data.size();
    }
    out->size = zip_uint64_t(m_size);
    // Just the size is known without reading the bytes; the CRC is left to libzip.
    out->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
}

qint64 MvArchiveEntry::attributes(void *data, qint64 length)
{
    if (length < qint64(sizeof(zip_file_attributes_t)))
        return failWith(ZIP_ER_INVAL, 0);
    auto *out = static_cast<zip_file_attributes_t *>(data);
    zip_file_attributes_init(out);
    if (m_prepacked) {
        out->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        out->version_needed = DeflateVersion;
        out->general_purpose_bit_flags = FastDeflateFlags;
        out->general_purpose_bit_mask = DeflateFlagsMask;
    }
    return sizeof(zip_file_attributes_t);
}
