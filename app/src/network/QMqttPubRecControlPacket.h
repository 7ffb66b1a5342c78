/*
 * Declares a packet that stores one identifier at construction and answers for its parts through
 * const overrides.
 */
#pragma once

#include "QMqttControlPacket.h"

// PUBREC: the packet identifier alone.
class QMqttPubRecControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    explicit QMqttPubRecControlPacket(quint16 packetIdentifier);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    quint16 m_packetIdentifier;
};
