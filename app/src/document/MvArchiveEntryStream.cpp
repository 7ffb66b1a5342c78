/*
 * Unpacks one zip entry as a sequential device: readData() pulls bytes from libzip, counts them
 * against the declared size and writes them to the copy file too once copyTo() has opened one. The
 * constructor opens the device, so it can be read at once. The first failure lasts: fail() deletes
 * the unfinished copy, and later reads return -1.
 */
#include "MvArchiveEntryStream.h"

#include <zip.h>

MvArchiveEntryStream::MvArchiveEntryStream(zip_file *file, const QString &name, qint64 declaredSize)
    : m_file(file)
    , m_name(name)
    , m_declaredSize(declaredSize)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MvArchiveEntryStream::~MvArchiveEntryStream()
{
    if (m_file)
        zip_fclose(m_file);
}

bool MvArchiveEntryStream::copyTo(const QString &path)
{
    m_copy.setFileName(path);
    if (!m_copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("%1: %2").arg(path, m_copy.errorString()));
        return false;
    }
    m_copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

qint64 MvArchiveEntryStream::readData(char *data, qint64 maxSize)
{
    if (m_failed || !m_file)
        return -1;
    const zip_int64_t read = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (read < 0)
        return fail(QString::fromUtf8(zip_file_strerror(m_file)));
    m_read += read;
    // An entry that unpacks past its declared size lies about it; the archive's caps were
    // checked against the declared sizes.
    if (m_read > m_declaredSize)
        return fail(QStringLiteral("entry larger than declared"));
    if (read > 0 && m_copy.isOpen() && m_copy.write(data, read) != read)
        return fail(QStringLiteral("%1: %2").arg(m_copy.fileName(), m_copy.errorString()));
    // The copy is flushed and closed only here, so it is complete once the reader has read on to
    // the end.
    if (read == 0 && m_copy.isOpen()) {
        if (!m_copy.flush())
            return fail(QStringLiteral("%1: %2").arg(m_copy.fileName(), m_copy.errorString()));
        m_copy.close();
    }
    return read;
}

qint64 MvArchiveEntryStream::writeData(const char *, qint64)
{
    return -1;
}

qint64 MvArchiveEntryStream::fail(const QString &reason)
{
    if (!m_failed)
        setErrorString(reason);
    m_failed = true;
    if (m_copy.isOpen()) {
        m_copy.close();
        m_copy.remove();
    }
    return -1;
}
