#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <sys/stat.h> // for the file type bits and stat
#include <sys/types.h>

// Archives made byte by byte with libzip itself, so a test can build what our own writer
// refuses to: names that climb out, links, devices, encrypted entries, raw non-UTF-8 names.
struct ZipEntry
{
    QByteArray name;               // stored as given (no encoding flag unless utf8)
    QByteArray data;
    quint32 mode = S_IFREG | 0644; // Unix mode in the external attributes; 0 leaves none
    bool store = false;
    bool encrypt = false;
    bool rawName = false;          // written without the UTF-8 flag
};

inline bool encryptionAvailable()
{
    return zip_encryption_method_supported(ZIP_EM_AES_256, 1)
           || zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1);
}

// Writes `entries` into a new archive at `path`; false with a message on stderr on failure.
inline bool makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    // libzip reads the data at close: keep it alive until then.
    const QList<ZipEntry> kept = entries;
    for (const ZipEntry &entry : kept) {
        const bool folder = entry.name.endsWith('/');
        zip_int64_t index = -1;
        const zip_flags_t flags = entry.rawName ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8;
        if (folder) {
            index = zip_dir_add(archive, entry.name.constData(), flags);
        } else {
            zip_source_t *source = zip_source_buffer(archive, entry.data.constData(),
                                                     zip_uint64_t(entry.data.size()), 0);
            index = zip_file_add(archive, entry.name.constData(), source, flags);
        }
        if (index < 0) {
            qWarning("makeZip: %s", zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        if (entry.mode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             entry.mode << 16);
        zip_set_file_compression(archive, zip_uint64_t(index), entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (entry.encrypt) {
            const zip_uint16_t method = zip_encryption_method_supported(ZIP_EM_AES_256, 1)
                                            ? ZIP_EM_AES_256
                                            : ZIP_EM_TRAD_PKWARE;
            zip_file_set_encryption(archive, zip_uint64_t(index), method, "secret");
        }
    }
    if (zip_close(archive) < 0) {
        qWarning("makeZip: %s", zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// Every file and link below `folder`, relative to it, sorted.
inline QStringList listTree(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// The permission bits of a file, as the system has them.
inline quint32 fileMode(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint32(status.st_mode & 07777) : 0;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The entries of an archive as libzip reads them: name, Unix mode and compression method.
struct ZipListing
{
    QByteArray name;
    quint32 mode = 0;
    int method = 0;
};

inline QList<ZipListing> listZip(const QString &path)
{
    QList<ZipListing> listing;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return listing;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        listing.append({QByteArray(stat.name), attributes >> 16, int(stat.comp_method)});
    }
    zip_discard(archive);
    return listing;
}
