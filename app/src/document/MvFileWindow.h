#pragma once

#include <QFile>
#include <QIODevice>

#include <memory> // for shared_ptr

// A read-only device over one span of a file: position 0 is `offset` in the file and the device
// ends after `size` bytes, whatever follows in the file. Used to read an entry of a container in
// place, without copying it. Windows of one thread may share the open file: each read moves the
// file to where the window is.
class MvFileWindow : public QIODevice
{
    Q_OBJECT

public:
    MvFileWindow(std::shared_ptr<QFile> file, qint64 offset, qint64 size, QObject *parent = nullptr);

    // Opens the file when it is not open yet; false when it cannot be read or is shorter than the
    // span.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    std::shared_ptr<QFile> m_file;
    qint64 m_offset = 0;
    qint64 m_size = 0;
};
