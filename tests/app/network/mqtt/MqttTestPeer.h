#pragma once

#include "QMqttClient.h"
#include "QMqttProtocol.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

// A scripted MQTT peer on loopback for what a real broker never does: it answers CONNECT with a
// chosen CONNACK and PINGREQ with PINGRESP (both can be switched off), records every binary
// message and the upgrade request, and sends whatever bytes or frames a test gives it.
class MqttTestPeer : public QObject
{
    Q_OBJECT

public:
    MqttTestPeer();
    ~MqttTestPeer() override;

    bool listen();
    quint16 port() const;
    QUrl url() const;

    void send(const QByteArray &bytes);
    void sendText(const QString &text);
    void close();
    bool hasClient() const;

    // Empty: CONNECT gets no answer.
    QByteArray connack;
    bool answerPings = true;
    QNetworkRequest upgrade;
    QList<QByteArray> received;
    int closeCode = -1;
    bool clientGone = false;

private:
    void onNewConnection();

    QWebSocketServer m_server;
    QWebSocket *m_socket = nullptr;
};

// Every signal of a client, in order, as text.
class MqttClientEvents : public QObject
{
    Q_OBJECT

public:
    template<typename Client>
    explicit MqttClientEvents(Client *client)
    {
        connect(client, &Client::stateChanged, this, [this](QMqttProtocol::State state) {
            events.append(QStringLiteral("state %1").arg(int(state)));
        });
        connect(client, &Client::connected, this, [this] { events.append(QStringLiteral("connected")); });
        connect(client, &Client::disconnected, this,
                [this] { events.append(QStringLiteral("disconnected")); });
        connect(client, &Client::messageReceived, this, [this](const QString &topic, const QByteArray &message) {
            events.append(QStringLiteral("message %1 %2").arg(topic, QString::fromUtf8(message)));
        });
        connect(client, &Client::error, this, [this](QMqttProtocol::Error code, const QString &text) {
            events.append(QStringLiteral("error %1 %2").arg(int(code)).arg(text));
        });
    }

    int count(const QString &prefix) const;
    QStringList errors() const;

    QStringList events;
};
