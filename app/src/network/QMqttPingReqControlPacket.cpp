/*
 * Supplies the parts of a PINGREQ: empty variable header, empty payload and flag bits of 0.
 */
#include "QMqttPingReqControlPacket.h"

QMqttPingReqControlPacket::QMqttPingReqControlPacket()
    : QMqttControlPacket(PINGREQ)
{
}

QByteArray QMqttPingReqControlPacket::variableHeader() const
{
    return {};
}

QByteArray QMqttPingReqControlPacket::payload() const
{
    return {};
}

quint8 QMqttPingReqControlPacket::flags() const
{
    return 0;
}
