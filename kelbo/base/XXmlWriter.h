#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamWriter>

// An XML stream writer in UTF-8 that either writes to a device of the caller or collects its
// output in memory. commit() ends the document and tells whether everything reached the device.
class XXmlWriter : public QXmlStreamWriter
{
public:
    // Collects the output; data() gives it once committed.
    XXmlWriter();
    explicit XXmlWriter(QIODevice *device);

    XXmlWriter(const XXmlWriter &) = delete;
    XXmlWriter &operator=(const XXmlWriter &) = delete;

    // Ends every open element and the document; false when a write to the device failed.
    bool commit();
    // The bytes written so far when the writer collects in memory; empty otherwise.
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
};
