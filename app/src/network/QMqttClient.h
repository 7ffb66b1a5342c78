#pragma once

#include "QMqttProtocol.h"
#include "QMqttWill.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QString>

#include <functional>  // for std::function

class QMqttClientPrivate;

// An MQTT 3.1.1 session over a WebSocket: connects with the caller's upgrade request, keeps the
// connection alive, publishes at QoS 1, subscribes and unsubscribes, and acknowledges what it
// receives. Every request's callback runs exactly once, from the event loop: true when the
// broker acknowledged it, false when it could not be sent or the session ended first.
//
// Main thread only (the thread that owns the client).
class QMqttClient : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(bool)>;

    // Only TLS errors of the kinds in ignorableSslErrors may be ignored; empty: none.
    QMqttClient(const QString &clientId, const QSet<QSslError> &ignorableSslErrors,
                QObject *parent = nullptr);
    ~QMqttClient() override;

    void connectToHost(const QNetworkRequest &request, const QMqttWill &will,
                       const QString &userName, const QByteArray &password);
    void disconnectFromHost();
    // QoS 1, not retained.
    void publish(const QString &topic, const QByteArray &message, const Callback &callback);
    void subscribe(const QString &topicFilter, QMqttProtocol::QoS qos, const Callback &callback);
    void unsubscribe(const QString &topicFilter, const Callback &callback);

    QMqttProtocol::State state() const;

Q_SIGNALS:
    void stateChanged(QMqttProtocol::State state);
    void connected();
    void disconnected();
    void messageReceived(QString topicName, QByteArray message);
    void error(QMqttProtocol::Error err, QString errorMessage);

private:
    friend class QMqttClientPrivate;
    QMqttClientPrivate *d;
};
