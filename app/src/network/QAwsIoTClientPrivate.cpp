/*
 * Connects an MQTT client to AWS IoT with a signed upgrade request and passes the client's signals
 * on to the owner. connectToHost() sets up the relays, signs, builds the will and opens the
 * session; the other calls go straight to the client, with subscriptions fixed at QoS 1. An
 * attempt that cannot be signed ends in an error signal without touching the client.
 */
#include "QAwsIoTClientPrivate.h"

#include "QAwsIoTNetworkRequest.h"
#include "QMqttClient.h"
#include "QMqttWill.h"

QAwsIoTClientPrivate::QAwsIoTClientPrivate(QAwsIoTClient *owner, const QString &clientId)
    : QObject(owner)
    , q(owner)
    // No TLS error may be ignored on the way to AWS.
    , client(new QMqttClient(clientId, {}, this))
{
}

QAwsIoTClientPrivate::~QAwsIoTClientPrivate()
{
    delete client;
}

void QAwsIoTClientPrivate::connectToHost(const QString &endpoint, const QString &region,
                                         const QString &willTopic, const QByteArray &willPayload,
                                         qint64 signingMs, const QString &accessKeyId,
                                         const QString &secretKey, const QString &sessionToken)
{
    relayClientSignals();
    const QAwsIoTNetworkRequest request(region, endpoint, accessKeyId, secretKey, sessionToken,
                                        signingMs);
    // The owner is the context object of the queued call, so the report is dropped if the owner is
    // destroyed before it runs. This path emits error() alone: the client was never started, so no
    // state change or disconnected() follows.
    if (!request.isSigned()) {
        // Nothing goes out unsigned. Reported a turn later, as the relayed errors are.
        QMetaObject::invokeMethod(
            q,
            [owner = q] {
                Q_EMIT owner->error(QMqttProtocol::CONNECTION_FAILED,
                                    QStringLiteral("The connection request could not be signed."));
            },
            Qt::QueuedConnection);
        return;
    }
    QMqttWill will;
    // With a topic but no payload, or the reverse, the will stays default-constructed.
    if (!willTopic.isEmpty() && !willPayload.isEmpty()) {
        will = QMqttWill(willTopic, willPayload);
        will.retain = false;
        will.qos = 1;
    }
    client->connectToHost(request, will, QString(), QByteArray());
}

void QAwsIoTClientPrivate::disconnectFromHost()
{
    client->disconnectFromHost();
}

void QAwsIoTClientPrivate::publish(const QString &topic, const QByteArray &payload,
                                   const Callback &callback)
{
    client->publish(topic, payload, callback);
}

void QAwsIoTClientPrivate::subscribe(const QString &topicFilter, const Callback &callback)
{
    client->subscribe(topicFilter, QMqttProtocol::AT_LEAST_ONCE, callback);
}

void QAwsIoTClientPrivate::unsubscribe(const QString &topicFilter, const Callback &callback)
{
    client->unsubscribe(topicFilter, callback);
}

void QAwsIoTClientPrivate::relayClientSignals()
{
    // The unique flag keeps a second connectToHost() from doubling the relays, which would deliver
    // each signal twice. It works because the targets are member functions; Qt cannot compare
    // lambdas.
    const auto relay = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(client, &QMqttClient::connected, q, &QAwsIoTClient::connected, relay);
    connect(client, &QMqttClient::disconnected, q, &QAwsIoTClient::disconnected, relay);
    connect(client, &QMqttClient::stateChanged, q, &QAwsIoTClient::stateChanged, relay);
    connect(client, &QMqttClient::error, q, &QAwsIoTClient::error, relay);
    connect(client, &QMqttClient::messageReceived, q, &QAwsIoTClient::messageReceived, relay);
}
