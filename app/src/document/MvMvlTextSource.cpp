#include "MvMvlTextSource.h"

#include <QString>

#include <cstring> // for memcpy

#include "MvMvlRepair.h"

namespace {

constexpr qint64 TextChunk = 256 * 1024;

// How much of `text` ends on whole characters: all of it, unless its last lead byte starts a
// sequence longer than the bytes after it (what the next chunk brings may complete it).
qsizetype wholeCharacters(const QByteArray &text)
{
    const qsizetype size = text.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const uchar byte = uchar(text.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

MvMvlTextSource::MvMvlTextSource(QIODevice *source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 MvMvlTextSource::readData(char *data, qint64 maxSize)
{
    // Reads are filled as a file's are: a parser may take a short first read (fewer bytes than
    // it needs to tell the encoding) for the end of the text.
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_readyAt == m_ready.size()) {
            if (m_failed)
                return copied > 0 ? copied : -1;
            if (m_atEnd)
                break;
            readChunk();
            continue;
        }
        const qint64 count = qMin<qint64>(maxSize - copied, m_ready.size() - m_readyAt);
        memcpy(data + copied, m_ready.constData() + m_readyAt, size_t(count));
        m_readyAt += count;
        copied += count;
    }
    return copied;
}

qint64 MvMvlTextSource::writeData(const char *, qint64)
{
    return -1;
}

void MvMvlTextSource::readChunk()
{
    if (m_chunk.isEmpty())
        m_chunk.resize(TextChunk);
    const qint64 count = m_source->read(m_chunk.data(), m_chunk.size());
    if (count < 0) {
        setErrorString(m_source->errorString());
        m_failed = true;
        return;
    }
    QByteArray text = m_unfinished;
    text.append(m_chunk.constData(), count);
    m_atEnd = count == 0;
    const qsizetype whole = m_atEnd ? text.size() : wholeCharacters(text);
    m_unfinished = text.sliced(whole);
    text.truncate(whole);
    // Bytes that are not UTF-8 become replacement characters, as any text reader would show.
    if (!text.isValidUtf8())
        text = QString::fromUtf8(text).toUtf8();

    QByteArray merged = m_unmerged.isEmpty() ? std::move(text) : m_unmerged + text;
    qsizetype consumed = 0;
    const qsizetype length = MvMvlRepair::mergeSplitCharacters(merged.data(), merged.size(), m_atEnd, &consumed);
    m_unmerged = merged.sliced(consumed);
    merged.truncate(length);
    m_ready = std::move(merged);
    m_readyAt = 0;
}
