#pragma once

#include "QMqttProtocol.h"

#include <QByteArray>
#include <QString>

// One packet as read from a received message: the fixed header's fields and exactly
// remainingLength bytes of variable header and payload.
struct QMqttParsedPacket
{
    QMqttProtocol::Error error = QMqttProtocol::OK;
    QString errorMessage;
    bool valid = false;
    quint8 type = 0;
    bool retain = false;
    bool dup = false;
    quint8 qos = 0;
    quint8 flags = 0;
    qint32 remainingLength = 0;
    QByteArray data;
};
