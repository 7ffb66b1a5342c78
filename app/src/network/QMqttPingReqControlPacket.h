/*
 * Declares a packet without state of its own, so any two instances give the same parts.
 */
#pragma once

#include "QMqttControlPacket.h"

// PINGREQ: the fixed header alone.
class QMqttPingReqControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    QMqttPingReqControlPacket();

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;
};
