/*
 * Supplies the parts of a PUBLISH; the QoS given at construction shapes both the variable header
 * and the flags.
 */
#include "QMqttPublishControlPacket.h"

QMqttPublishControlPacket::QMqttPublishControlPacket(const QString &topic,
                                                     const QByteArray &message, quint8 qos,
                                                     bool retain, quint16 packetIdentifier)
    : QMqttControlPacket(PUBLISH)
    , m_topic(topic)
    , m_message(message)
    , m_qos(qos)
    , m_retain(retain)
    , m_packetIdentifier(packetIdentifier)
{
}

QByteArray QMqttPublishControlPacket::variableHeader() const
{
    QByteArray header;
    appendString(header, m_topic);
    // At QoS 0 the stored identifier is left out.
    if (m_qos == 1 || m_qos == 2)
        appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttPublishControlPacket::payload() const
{
    return m_message;
}

quint8 QMqttPublishControlPacket::flags() const
{
    // DUP is bit 3, QoS bits 2 and 1, RETAIN bit 0: QoS 1 retained gives 0x03.
    return quint8((m_dup ? 0x08 : 0) | ((m_qos & 0x03) << 1) | (m_retain ? 0x01 : 0));
}
