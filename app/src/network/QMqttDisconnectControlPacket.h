/*
 * Declares a packet without settings of its own; the overrides only feed the framing in
 * QMqttControlPacket.
 */
#pragma once

#include "QMqttControlPacket.h"

// DISCONNECT: the fixed header alone.
class QMqttDisconnectControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    QMqttDisconnectControlPacket();

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;
};
