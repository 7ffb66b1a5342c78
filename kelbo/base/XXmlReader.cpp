/*
 * Points the XML stream at a file, a text or a byte array, using devices that are members of the
 * reader.
 */
#include "XXmlReader.h"

XXmlReader::XXmlReader(const QString &path, const QString &text)
{
    if (path.isEmpty()) {
        addData(text);
        return;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        raiseError(QStringLiteral("can not open %1: %2").arg(path, m_file.errorString()));
        return;
    }
    setDevice(&m_file);
}

XXmlReader::XXmlReader(const QByteArray &data)
    : m_data(data)
{
    m_buffer.setBuffer(&m_data);
    m_buffer.open(QIODevice::ReadOnly);
    setDevice(&m_buffer);
}

QString XXmlReader::locationText() const
{
    // QXmlStreamReader counts lines from 1 and columns from 0.
    return QStringLiteral("(line: %1 col: %2)").arg(lineNumber()).arg(columnNumber());
}
