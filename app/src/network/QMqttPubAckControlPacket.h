/*
 * Declares a packet whose identifier is fixed at construction and read back through the const
 * overrides.
 */
#pragma once

#include "QMqttControlPacket.h"

// PUBACK: the packet identifier alone.
class QMqttPubAckControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    explicit QMqttPubAckControlPacket(quint16 packetIdentifier);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    quint16 m_packetIdentifier;
};
