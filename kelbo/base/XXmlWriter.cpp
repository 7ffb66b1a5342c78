/*
 * Writes XML to memory or to the caller's device, which the caller must keep alive.
 */
#include "XXmlWriter.h"

XXmlWriter::XXmlWriter()
{
    m_buffer.setBuffer(&m_data);
    m_buffer.open(QIODevice::WriteOnly);
    setDevice(&m_buffer);
}

XXmlWriter::XXmlWriter(QIODevice *device)
    : QXmlStreamWriter(device)
{
}

bool XXmlWriter::commit()
{
    writeEndDocument();
    return !hasError();
}
