/*
 * Supplies the parts of an UNSUBSCRIBE from the identifier and the filters copied at construction.
 * MQTT wants at least one filter, and an empty list is not refused here.
 */
#include "QMqttUnsubscribeControlPacket.h"

QMqttUnsubscribeControlPacket::QMqttUnsubscribeControlPacket(quint16 packetIdentifier,
                                                             const QStringList &topicFilters)
    : QMqttControlPacket(UNSUBSCRIBE)
    , m_packetIdentifier(packetIdentifier)
    , m_topicFilters(topicFilters)
{
}

QByteArray QMqttUnsubscribeControlPacket::variableHeader() const
{
    QByteArray header;
    appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttUnsubscribeControlPacket::payload() const
{
    QByteArray body;
    for (const QString &filter : m_topicFilters)
        appendString(body, filter);
    return body;
}

quint8 QMqttUnsubscribeControlPacket::flags() const
{
    // MQTT 3.1.1 fixes these bits at 0010.
    return 2;
}
