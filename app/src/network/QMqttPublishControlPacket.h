#pragma once

#include "QMqttControlPacket.h"

// PUBLISH: the topic, the packet identifier for QoS 1 and 2, then the message bytes.
class QMqttPublishControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    QMqttPublishControlPacket(const QString &topic, const QByteArray &message, quint8 qos,
                              bool retain, quint16 packetIdentifier);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    QString m_topic;
    QByteArray m_message;
    bool m_dup = false;
    quint8 m_qos;
    bool m_retain;
    quint16 m_packetIdentifier;
};
