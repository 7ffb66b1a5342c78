/*
 * Frames outgoing packets: serialize() asks the subclass for its parts, measures them and puts the
 * first byte and the encoded length in front. The append helpers are what subclasses write their
 * fields with, and they report an oversized field through m_oversized, since they return nothing.
 */
#include "QMqttControlPacket.h"

#include "QMqttProtocol.h"

QMqttControlPacket::QMqttControlPacket(quint8 packetType)
    : m_packetType(packetType)
{
}

quint8 QMqttControlPacket::packetType() const
{
    return m_packetType;
}

quint8 QMqttControlPacket::fixedHeaderByte() const
{
    return quint8((m_packetType << 4) | (flags() & 0x0F));
}

QByteArray QMqttControlPacket::serialize() const
{
    // Cleared for each run, as the flag would otherwise outlive an earlier oversized attempt. It
    // is read only after both parts are built, because either can set it.
    m_oversized = false;
    const quint8 header = fixedHeaderByte();
    const QByteArray variable = variableHeader();
    const QByteArray body = payload();
    if (m_oversized)
        return {};
    const qint64 size = qint64(variable.size()) + body.size();
    const QByteArray length = encodeRemainingLength(size);
    if (length.isEmpty()) {
        qCWarning(lcMqttControlPacket) << "Packet size too big:" << size
                                       << "maximum:" << MaxRemainingLength;
        return {};
    }
    QByteArray packet;
    packet.reserve(1 + length.size() + size);
    packet.append(char(header));
    packet.append(length);
    packet.append(variable);
    packet.append(body);
    return packet;
}

QByteArray QMqttControlPacket::encodeRemainingLength(qint64 size)
{
    if (size < 0 || size > MaxRemainingLength)
        return {};
    QByteArray encoded;
    // Low seven bits go first: 321 gives 0xC1 (65 plus the continuation bit), then 0x02. Size 0
    // still yields one byte.
    do {
        quint8 digit = quint8(size % 128);
        size /= 128;
        if (size > 0)
            digit |= 0x80;
        encoded.append(char(digit));
    } while (size > 0);
    return encoded;
}

void QMqttControlPacket::appendField(QByteArray &out, const QByteArray &bytes) const
{
    if (bytes.size() > MaxFieldSize) {
        qCWarning(lcMqttControlPacket) << "Data is too big: size =" << bytes.size()
                                       << "maximum size=" << MaxFieldSize;
        m_oversized = true;
        return;
    }
    appendUInt16(out, quint16(bytes.size()));
    out.append(bytes);
}

void QMqttControlPacket::appendString(QByteArray &out, const QString &text) const
{
    // The size limit thus counts UTF-8 bytes, not characters.
    appendField(out, text.toUtf8());
}

void QMqttControlPacket::appendUInt16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}
