/*
 * Passes the public calls on unchanged to a private object, which holds the MQTT client and relays
 * its signals back to this class. That object is created in the constructor and lives until the
 * destructor, so the calls need no null check.
 */
#include "QAwsIoTClient.h"

#include "QAwsIoTClientPrivate.h"

QAwsIoTClient::QAwsIoTClient(const QString &clientId)
    : d(new QAwsIoTClientPrivate(this, clientId))
{
}

QAwsIoTClient::~QAwsIoTClient()
{
    // Deleted while this is still a QAwsIoTClient, not later in ~QObject; the delete also takes it
    // off the child list, so it is not deleted twice.
    delete d;
}

void QAwsIoTClient::connectToHost(const QString &endpoint, const QString &region,
                                  const QString &willTopic, const QByteArray &willPayload,
                                  qint64 signingMs, const QString &accessKeyId,
                                  const QString &secretKey, const QString &sessionToken)
{
    d->connectToHost(endpoint, region, willTopic, willPayload, signingMs, accessKeyId, secretKey,
                     sessionToken);
}

void QAwsIoTClient::disconnectFromHost()
{
    d->disconnectFromHost();
}

void QAwsIoTClient::publish(const QString &topic, const QByteArray &payload,
                            const Callback &callback)
{
    d->publish(topic, payload, callback);
}

void QAwsIoTClient::subscribe(const QString &topicFilter, const Callback &callback)
{
    d->subscribe(topicFilter, callback);
}

void QAwsIoTClient::unsubscribe(const QString &topicFilter, const Callback &callback)
{
    d->unsubscribe(topicFilter, callback);
}
