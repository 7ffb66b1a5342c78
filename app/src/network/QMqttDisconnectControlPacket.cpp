/*
 * Supplies empty parts and zero flags, so serialize() yields just two bytes, 0xE0 and 0x00.
 */
#include "QMqttDisconnectControlPacket.h"

QMqttDisconnectControlPacket::QMqttDisconnectControlPacket()
    : QMqttControlPacket(DISCONNECT)
{
}

QByteArray QMqttDisconnectControlPacket::variableHeader() const
{
    return {};
}

QByteArray QMqttDisconnectControlPacket::payload() const
{
    return {};
}

quint8 QMqttDisconnectControlPacket::flags() const
{
    return 0;
}
