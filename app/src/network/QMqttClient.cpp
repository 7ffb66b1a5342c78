/*
 * Passes the public calls of the MQTT session on to its private object, which holds the socket,
 * the parser and the session state. The signals declared by this class are emitted from there.
 */
#include "QMqttClient.h"

#include "QMqttClientPrivate.h"

QMqttClient::QMqttClient(const QString &clientId, const QSet<QSslError> &ignorableSslErrors,
                         QObject *parent)
    : QObject(parent)
{
    // Comes before the private object is created, and so before any queued connection that carries
    // QMqttProtocol values.
    QMqttProtocol::registerMetaTypes();
    d = new QMqttClientPrivate(this, clientId, ignorableSslErrors);
}

QMqttClient::~QMqttClient()
{
    // Deletes the session while this object is still a QMqttClient. Callbacks still waiting for
    // the broker are dropped, not called with false.
    delete d;
}

void QMqttClient::connectToHost(const QNetworkRequest &request, const QMqttWill &will,
                                const QString &userName, const QByteArray &password)
{
    d->connectToHost(request, will, userName, password);
}

void QMqttClient::disconnectFromHost()
{
    d->disconnectFromHost();
}

void QMqttClient::publish(const QString &topic, const QByteArray &message,
                          const Callback &callback)
{
    d->publish(topic, message, callback);
}

void QMqttClient::subscribe(const QString &topicFilter, QMqttProtocol::QoS qos,
                            const Callback &callback)
{
    d->subscribe(topicFilter, qos, callback);
}

void QMqttClient::unsubscribe(const QString &topicFilter, const Callback &callback)
{
    d->unsubscribe(topicFilter, callback);
}

QMqttProtocol::State QMqttClient::state() const
{
    return d->state;
}
