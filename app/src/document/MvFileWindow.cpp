/*
 * Serves reads from one span of a shared file by adding the span's offset to its own position and
 * seeking when the file stands elsewhere.
 */
#include "MvFileWindow.h"

MvFileWindow::MvFileWindow(std::shared_ptr<QFile> file, qint64 offset, qint64 size, QObject *parent)
    : QIODevice(parent)
    , m_file(std::move(file))
    , m_offset(offset)
    , m_size(size)
{
}

bool MvFileWindow::open(OpenMode mode)
{
    if ((mode & WriteOnly) || m_offset < 0 || m_size < 0)
        return false;
    if (!m_file || (!m_file->isOpen() && !m_file->open(QIODevice::ReadOnly)))
        return false;
    // Written as a difference, since offset plus size could overflow. With 100 bytes and offset
    // 40, a size of 60 passes and 61 fails.
    if (m_file->size() - m_offset < m_size)
        return false;
    // Unbuffered: the buffered file below already reads ahead, and each read starts where the
    // window's position says.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

qint64 MvFileWindow::readData(char *data, qint64 maxSize)
{
    const qint64 left = m_size - pos();
    if (left <= 0)
        return -1;
    const qint64 wanted = m_offset + pos();
    if (m_file->pos() != wanted && !m_file->seek(wanted))
        return -1;
    return m_file->read(data, qMin(maxSize, left));
}

qint64 MvFileWindow::writeData(const char *, qint64)
{
    return -1;
}
