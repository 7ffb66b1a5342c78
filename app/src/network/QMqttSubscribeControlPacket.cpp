/*
 * Supplies the parts of a SUBSCRIBE from the identifier and the subscriptions copied at
 * construction. An empty list gives an empty payload, which MQTT forbids, so the caller must pass
 * at least one.
 */
#include "QMqttSubscribeControlPacket.h"

QMqttSubscribeControlPacket::QMqttSubscribeControlPacket(quint16 packetIdentifier,
                                                         const QList<Subscription> &subscriptions)
    : QMqttControlPacket(SUBSCRIBE)
    , m_packetIdentifier(packetIdentifier)
    , m_subscriptions(subscriptions)
{
}

QByteArray QMqttSubscribeControlPacket::variableHeader() const
{
    QByteArray header;
    appendUInt16(header, m_packetIdentifier);
    return header;
}

QByteArray QMqttSubscribeControlPacket::payload() const
{
    QByteArray body;
    for (const Subscription &subscription : m_subscriptions) {
        appendString(body, subscription.first);
        body.append(char(subscription.second));
    }
    return body;
}

quint8 QMqttSubscribeControlPacket::flags() const
{
    // MQTT 3.1.1 fixes these bits at 0010.
    return 2;
}
