#pragma once

#include "QMqttControlPacket.h"

#include <QList>
#include <QPair>

// SUBSCRIBE: the packet identifier, then each topic filter with its requested QoS.
class QMqttSubscribeControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    using Subscription = QPair<QString, quint8>;

    QMqttSubscribeControlPacket(quint16 packetIdentifier, const QList<Subscription> &subscriptions);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    quint16 m_packetIdentifier;
    QList<Subscription> m_subscriptions;
};
