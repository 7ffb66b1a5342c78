#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

// An XML stream over a file or over bytes held by the reader, so that the stream and its
// device live and die together. Only QXmlStreamReader parses: no DTD is fetched and no
// external entity is resolved, and the stream's own entity-expansion limit stays on.
class XXmlReader : public QXmlStreamReader
{
public:
    // Opens the file at path when it is not empty, otherwise reads text. A file that cannot be
    // opened leaves the stream with a custom error naming it.
    XXmlReader(const QString &path, const QString &text);
    // Reads the bytes (copied, the encoding taken from the XML declaration).
    explicit XXmlReader(const QByteArray &data);

    XXmlReader(const XXmlReader &) = delete;
    XXmlReader &operator=(const XXmlReader &) = delete;

    // Where the stream is, as "(line: %1 col: %2)".
    QString locationText() const;

private:
    QFile m_file;
    QByteArray m_data;
    QBuffer m_buffer;
};
