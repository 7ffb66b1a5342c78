#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <atomic> // for atomic_bool

// The bytes of one file entry that MvArchive writes, served to libzip as a zip source at commit.
// They come from memory or from a local file, which is opened only at commit and read in large
// blocks (libzip itself asks for a few kilobytes at a time).
//
// An entry to deflate may be packed ahead with prepack(), on any thread, before libzip asks for
// it: the source then hands libzip the deflated bytes with their CRC and sizes, and libzip copies
// them as they are. An entry not packed ahead is deflated by libzip as it is written.
class MvArchiveEntry
{
public:
    // Entries larger than this are left to libzip's streaming deflate, so that packing ahead
    // never holds more than a bounded amount of a large file in memory.
    static constexpr qint64 PrepackLimit = qint64(32) << 20;

    static MvArchiveEntry *fromData(const QByteArray &data);
    static MvArchiveEntry *fromFile(const QString &path);
    ~MvArchiveEntry();
    MvArchiveEntry(const MvArchiveEntry &) = delete;
    MvArchiveEntry &operator=(const MvArchiveEntry &) = delete;

    // A zip source reading this entry; it stays valid while the entry lives.
    zip_source *createSource(zip *archive);
    // Whether libzip dropped the source (the entry replaced by a later one of the same name).
    bool isDropped() const { return m_dropped; }

    // Whether prepack() would take the entry: deflated, not empty, not larger than PrepackLimit.
    bool canPrepack() const;
    void setDeflate(bool deflate) { m_deflate = deflate; }
    // Deflates the whole entry at `level` into memory; false, leaving the entry to libzip, when
    // its file cannot be read whole or `stop` is set on the way.
    bool prepack(int level, const std::atomic_bool &stop);

    // What the archive's own writer reads: where the bytes are, and what prepack() made of them.
    bool isFromFile() const { return m_fromFile; }
    const QString &path() const { return m_path; }
    const QByteArray &data() const { return m_data; }
    bool isPrepacked() const { return m_prepacked; }
    const QByteArray &packed() const { return m_packed; }
    quint32 crc() const { return m_crc; }
    qint64 unpackedSize() const { return m_size; }

private:
    MvArchiveEntry() = default;

    qint64 onCommand(void *data, qint64 length, int command);
    bool open();
    qint64 read(char *data, qint64 length);
    qint64 stat(void *data, qint64 length);
    qint64 attributes(void *data, qint64 length);
    qint64 failWith(int zipError, int systemError);
    qint64 sourceSize() const;
    bool readWhole(QByteArray *out);

    QByteArray m_data;          // the bytes of an entry from memory
    QString m_path;             // the file of an entry read at commit
    bool m_fromFile = false;
    bool m_deflate = false;
    bool m_dropped = false;

    QByteArray m_packed;        // deflated ahead by prepack()
    bool m_prepacked = false;
    quint32 m_crc = 0;
    qint64 m_size = 0;          // unpacked size of a prepacked entry, or of the file when opened

    QFile m_file;
    QByteArray m_block;         // read from the file ahead of libzip
    qint64 m_blockOffset = 0;   // of what libzip has taken from m_block
    qint64 m_served = 0;        // bytes handed to libzip since open
    zip_error_t m_error{};
};
