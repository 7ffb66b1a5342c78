#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

struct zip_file;

// One file entry of an archive being read, unpacked as it is read (MvArchive::openEntry()), so
// that a reader can start on the first bytes of a large entry while the rest is still packed.
//
// The bytes come in order and are held to the size the archive declared. A damaged entry (a bad
// CRC, data that ends early or runs past its declared size) makes a read fail (-1) with the
// reason in errorString() and hasFailed() set: a reader never takes the start of a damaged entry
// for the whole of it. The end of the entry reads as 0.
//
// What is read can be copied into a file as it passes (copyTo()), so the entry still ends up
// unpacked beside the others.
//
// The archive must stay open while the stream lives, and neither may be used on two threads at
// once.
class MvArchiveEntryStream : public QIODevice
{
    Q_OBJECT

public:
    // Takes `file` (closed with the stream); `name` is the entry's name, for messages.
    MvArchiveEntryStream(zip_file *file, const QString &name, qint64 declaredSize);
    ~MvArchiveEntryStream() override;

    bool isSequential() const override { return true; }
    qint64 declaredSize() const { return m_declaredSize; }
    // Copies every byte read from now on into the file at `path` (created or emptied); false
    // with the reason in errorString() when the file cannot be opened.
    bool copyTo(const QString &path);
    bool hasFailed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 fail(const QString &reason);

    zip_file *m_file;
    QString m_name;
    qint64 m_declaredSize;
    qint64 m_read = 0;
    bool m_failed = false;
    QFile m_copy;
};
