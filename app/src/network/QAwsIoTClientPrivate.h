/*
 * Declares the half of QAwsIoTClient that does the work: it holds the MQTT client, forwards calls
 * to it and relays its signals to the owner.
 */
#pragma once

#include "QAwsIoTClient.h"

#include <QObject>

class QMqttClient;

// The MQTT client behind QAwsIoTClient (no ignorable TLS errors) and the relays of its signals.
class QAwsIoTClientPrivate : public QObject
{
    Q_OBJECT

public:
    using Callback = QAwsIoTClient::Callback;

    explicit QAwsIoTClientPrivate(QAwsIoTClient *owner, const QString &clientId);
    ~QAwsIoTClientPrivate() override;

    void connectToHost(const QString &endpoint, const QString &region, const QString &willTopic,
                       const QByteArray &willPayload, qint64 signingMs,
                       const QString &accessKeyId, const QString &secretKey,
                       const QString &sessionToken);
    void disconnectFromHost();
    void publish(const QString &topic, const QByteArray &payload, const Callback &callback);
    void subscribe(const QString &topicFilter, const Callback &callback);
    void unsubscribe(const QString &topicFilter, const Callback &callback);

    // The owner and QObject parent, set at construction; the signals are emitted on it.
    QAwsIoTClient *q;
    // Owned: created in the constructor and deleted in the destructor.
    QMqttClient *client;

private:
    // May run again on each connection attempt; the relays are not duplicated.
    void relayClientSignals();
};
