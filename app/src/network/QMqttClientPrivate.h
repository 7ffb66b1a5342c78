#pragma once

#include "QMqttClient.h"
#include "QMqttProtocol.h"
#include "QMqttWill.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QString>
#include <QTimer>

#include <cstdint>     // for uint16_t
#include <functional>  // for std::function
#include <utility>     // for std::exchange

class QMqttControlPacket;
class QMqttPacketParser;
class QNetworkRequest;
class QWebSocket;

// The session behind QMqttClient: the socket, the parser, the keep-alive clock and the requests
// waiting for their acknowledgement. Its fields are open to the client and to tests (which
// shorten keepAlive or preset packetIdentifier); nothing else touches them.
class QMqttClientPrivate : public QObject
{
    Q_OBJECT

public:
    using Callback = QMqttClient::Callback;

    // Keep-alive period the CONNECT announces, in milliseconds.
    static constexpr int DefaultKeepAliveMs = 30000;

    QMqttClientPrivate(QMqttClient *owner, const QString &clientId,
                       const QSet<QSslError> &ignorableSslErrors);
    ~QMqttClientPrivate() override;

    void connectToHost(const QNetworkRequest &request, const QMqttWill &newWill,
                       const QString &newUserName, const QByteArray &newPassword);
    void disconnectFromHost();
    void publish(const QString &topic, const QByteArray &message, const Callback &callback);
    void subscribe(const QString &topicFilter, QMqttProtocol::QoS qos, const Callback &callback);
    void unsubscribe(const QString &topicFilter, const Callback &callback);

    // MQTT's rules for a topic filter: "+" only as a whole level, "#" only as the whole last
    // level. The empty filter is refused (a broker drops the connection for it).
    static bool isValidTopic(const QString &topicFilter);
    // Runs the callback with the result from the event loop, after the current event.
    static void completeRequest(const Callback &callback, bool result);

    QMqttClient *q;
    QString clientId;
    bool pongReceived = false;
    QTimer keepAliveTimer;
    int keepAlive = DefaultKeepAliveMs;
    QWebSocket *socket;
    QMqttProtocol::State state = QMqttProtocol::OFFLINE;
    QMqttPacketParser *parser;
    quint16 packetIdentifier = 0;
    QMap<quint16, Callback> pendingRequests;
    QMqttWill will;
    bool signalsConnected = false;
    QSet<QSslError> ignorableSslErrors;
    QString userName;
    QByteArray password;
    // The socket's end of this connection was reported through disconnected().
    bool disconnectReported = true;

private Q_SLOTS:
    void onSocketConnected();
    void onConnackReceived(QMqttProtocol::Error error, bool sessionPresent);
    void onSubackReceived(uint16_t packetIdentifier, QList<QMqttProtocol::QoS> qos);
    void onPublishReceived(QMqttProtocol::QoS qos, uint16_t packetIdentifier, QString topicName,
                           QByteArray message);
    void onPubRelReceived(uint16_t packetIdentifier);
    void onPubAckReceived(uint16_t packetIdentifier);
    void onUnsubackReceived(uint16_t packetIdentifier);
    void onPongReceived();
    // The broker broke the protocol: the connection is closed (MQTT 3.1.1 leaves no other way).
    void onProtocolViolation(const QString &errorMessage);

private:
    // Emits stateChanged only for a new state. Reaching OFFLINE stops the keep-alive clock and
    // fails every waiting request.
    void setState(QMqttProtocol::State newState);
    // Sends a packet (nothing for an empty one, which serialize() gives for an oversized
    // packet); restarts the keep-alive clock while connected. False when nothing was sent.
    bool sendPacket(const QByteArray &packet);
    // Writes a packet that leaves the keep-alive clock alone (CONNECT, PINGREQ, DISCONNECT).
    void writeDirect(const QByteArray &packet);
    // Sends a request that waits for an acknowledgement under its packet identifier.
    void sendRequest(const std::function<QByteArray(quint16)> &serialize, const Callback &callback);
    // The next identifier not held by a waiting request; 0 when all are.
    quint16 nextPacketIdentifier();
    void completePending(quint16 id, bool result);
    void failAllPending();
    void connectSignals();
    void onSocketDisconnected();
    void onKeepAliveTimeout();
    void onSslErrors(const QList<QSslError> &errors);
    bool canIgnoreSslErrors(const QList<QSslError> &errors) const;
    static QString sslErrorsToString(const QList<QSslError> &errors);
};
