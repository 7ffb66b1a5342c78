/*
 * Supplies the parts of a PUBCOMP: the variable header is the constructor's identifier, the
 * payload is empty, the flags are 0.
 */
#include "QMqttPubCompControlPacket.h"

QMqttPubCompControlPacket::QMqttPubCompControlPacket(quint16 packetIdentifier)
    : QMqttControlPacket(PUBCOMP)
    , m_packetIdentifier(packetIdentifier)
{
}

QByteArray QMqttPubCompControlPacket::variableHeader() const
{
    QByteArray header;
    appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttPubCompControlPacket::payload() const
{
    return {};
}

quint8 QMqttPubCompControlPacket::flags() const
{
    return 0;
}
