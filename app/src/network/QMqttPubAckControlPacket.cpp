/*
 * Supplies the parts of a PUBACK: the identifier given at construction as variable header, no
 * payload, and flag bits of 0.
 */
#include "QMqttPubAckControlPacket.h"

QMqttPubAckControlPacket::QMqttPubAckControlPacket(quint16 packetIdentifier)
    : QMqttControlPacket(PUBACK)
    , m_packetIdentifier(packetIdentifier)
{
}

QByteArray QMqttPubAckControlPacket::variableHeader() const
{
    QByteArray header;
    appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttPubAckControlPacket::payload() const
{
    return {};
}

quint8 QMqttPubAckControlPacket::flags() const
{
    return 0;
}
