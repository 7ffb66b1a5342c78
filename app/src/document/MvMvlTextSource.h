#pragma once

#include <QByteArray>
#include <QIODevice>

// The text of a document as the repair pass parses it (MvMvlRepair), read from another device
// one chunk at a time as it is asked for: bytes that are not UTF-8 become replacement
// characters, and split references are merged, exactly as over the whole text at once, since
// a chunk ends before a character or a pair of references that the next chunk completes.
//
// A read blocks while the source does. A source that fails fails the read, with the source's
// reason in errorString(), and hasFailed() tells so afterwards.
class MvMvlTextSource : public QIODevice
{
    Q_OBJECT

public:
    // `source` (open, not owned) must outlive this device.
    explicit MvMvlTextSource(QIODevice *source);

    bool isSequential() const override { return true; }
    bool hasFailed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // Reads and cleans the next chunk of the source into m_ready.
    void readChunk();

    QIODevice *m_source;
    QByteArray m_chunk;      // what the source gave last
    QByteArray m_unfinished; // read, but ending in a character the next chunk completes
    QByteArray m_unmerged;   // cleaned, but possibly the start of a pair of references
    QByteArray m_ready;      // cleaned and merged, handed out from m_readyAt on
    qsizetype m_readyAt = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};
