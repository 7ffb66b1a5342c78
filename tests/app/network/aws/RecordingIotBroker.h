#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

// A one-client MQTT broker on loopback that records what the client asks for, in order:
// "subscribe <topic>", "unsubscribe <topic>", "publish <topic> <payload>". It grants every
// subscription (or refuses those in refusedTopics), acknowledges every publish (but withholds the
// acknowledgement for topics in unansweredPublishes), and delivers what the test sends. Packets
// are read with its own small decoder, independent of the program's parser.
class RecordingIotBroker : public QObject
{
    Q_OBJECT

public:
    RecordingIotBroker();
    ~RecordingIotBroker() override;

    bool listen();
    quint16 port() const;
    bool hasClient() const;
    bool isConnected() const;

    // Sends a PUBLISH (QoS 0) to the client.
    void deliver(const QString &topic, const QByteArray &payload);
    // Ends the connection as a broker that goes away.
    void closeConnection();

    // Requests of one kind ("subscribe", "publish", ...), in order.
    QStringList requests(const QString &kind) const;
    // The payloads published on a topic, in order.
    QList<QByteArray> published(const QString &topic) const;

    QStringList events;
    QSet<QString> refusedTopics;
    QSet<QString> unansweredPublishes;

Q_SIGNALS:
    void recorded(const QString &event);

private:
    void onNewConnection();
    void onMessage(const QByteArray &message);
    void handlePacket(quint8 header, const QByteArray &body);

    QWebSocketServer m_server;
    QWebSocket *m_socket = nullptr;
    bool m_connected = false;
    QList<QPair<QString, QByteArray>> m_publishes;
};
