#pragma once

#include "QMqttProtocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>  // for std::function

class QAwsIoTClientPrivate;

// The connection to the AWS IoT message broker: an MQTT session over a WebSocket whose upgrade
// is signed with temporary AWS credentials. Its signals follow those of the MQTT client one
// event-loop turn later. Publishes at QoS 1 and subscribes at QoS 1; every callback runs once.
//
// Main thread only.
class QAwsIoTClient : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(bool)>;

    explicit QAwsIoTClient(const QString &clientId);
    ~QAwsIoTClient() override;

    // The will is sent only when both its topic and payload are given (QoS 1, not retained).
    void connectToHost(const QString &endpoint, const QString &region, const QString &willTopic,
                       const QByteArray &willPayload, qint64 signingMs,
                       const QString &accessKeyId, const QString &secretKey,
                       const QString &sessionToken);
    void disconnectFromHost();
    void publish(const QString &topic, const QByteArray &payload, const Callback &callback);
    void subscribe(const QString &topicFilter, const Callback &callback);
    void unsubscribe(const QString &topicFilter, const Callback &callback);

Q_SIGNALS:
    void stateChanged(QMqttProtocol::State state);
    void connected();
    void disconnected();
    void error(QMqttProtocol::Error error, QString errorMessage);
    void messageReceived(QString topicName, QByteArray message);

private:
    QAwsIoTClientPrivate *d;
};
