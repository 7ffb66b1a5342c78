/*
 * Supplies the parts of a PUBREC: its variable header holds the identifier passed in, with an
 * empty payload and zero flags.
 */
#include "QMqttPubRecControlPacket.h"

QMqttPubRecControlPacket::QMqttPubRecControlPacket(quint16 packetIdentifier)
    : QMqttControlPacket(PUBREC)
    , m_packetIdentifier(packetIdentifier)
{
}

QByteArray QMqttPubRecControlPacket::variableHeader() const
{
    QByteArray header;
    appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttPubRecControlPacket::payload() const
{
    return {};
}

quint8 QMqttPubRecControlPacket::flags() const
{
    return 0;
}
