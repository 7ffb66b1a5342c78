/*
 * Declares a packet that keeps its own copy of the filters, so the caller's list may change before
 * the parts are asked for.
 */
#pragma once

#include "QMqttControlPacket.h"

#include <QStringList>

// UNSUBSCRIBE: the packet identifier, then each topic filter.
class QMqttUnsubscribeControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    QMqttUnsubscribeControlPacket(quint16 packetIdentifier, const QStringList &topicFilters);

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    quint16 m_packetIdentifier;
    QStringList m_topicFilters;
};
