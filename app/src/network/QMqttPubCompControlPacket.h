/*
 * Declares a packet that takes its identifier once, at construction, and serves its parts through
 * const overrides.
 */
#pragma once

#include "QMqttControlPacket.h"

// PUBCOMP: the packet identifier alone.
class QMqttPubCompControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    explicit QMqttPubCompControlPacket(quint16 packetIdentifier);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    quint16 m_packetIdentifier;
};
