/*
 * Plays the server side of MQTT over WebSocket for one client at a time, and searches recorded
 * client signals as text. After listen(), onNewConnection() adopts the socket, records its
 * messages and close code, and answers according to connack and answerPings as they stand when a
 * message arrives. Without a socket, the sending methods do nothing.
 */
#include "MqttTestPeer.h"

#include <QWebSocket>

// The default CONNACK has two bytes after its header: no session present, return code 0 for
// accepted.
MqttTestPeer::MqttTestPeer()
    : connack(QByteArray::fromHex("20020000"))
    , m_server(QStringLiteral("mqtt test peer"), QWebSocketServer::NonSecureMode)
{
    m_server.setSupportedSubprotocols({QStringLiteral("mqttv3.1"), QStringLiteral("mqtt")});
    connect(&m_server, &QWebSocketServer::newConnection, this, &MqttTestPeer::onNewConnection);
}

// The socket is a child, deleted only after the fields its handlers write to are gone.
MqttTestPeer::~MqttTestPeer()
{
    if (m_socket)
        m_socket->disconnect(this);
}

bool MqttTestPeer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 MqttTestPeer::port() const
{
    return m_server.serverPort();
}

QUrl MqttTestPeer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(port()));
}

void MqttTestPeer::send(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->sendBinaryMessage(bytes);
}

void MqttTestPeer::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void MqttTestPeer::close()
{
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

bool MqttTestPeer::hasClient() const
{
    return m_socket != nullptr;
}

void MqttTestPeer::onNewConnection()
{
    QWebSocket *socket = m_server.nextPendingConnection();
    if (m_socket)
        m_socket->deleteLater();
    m_socket = socket;
    socket->setParent(this);
    upgrade = socket->request();
    clientGone = false;
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &message) {
        received.append(message);
        if (message.startsWith(char(0x10)) && !connack.isEmpty())
            socket->sendBinaryMessage(connack);
        if (message == QByteArray::fromHex("c000") && answerPings)
            socket->sendBinaryMessage(QByteArray::fromHex("d000"));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        closeCode = socket->closeCode();
        clientGone = true;
    });
}

// Matches by prefix, so "message a" also counts a message on topic "ab".
int MqttClientEvents::count(const QString &prefix) const
{
    int n = 0;
    for (const QString &event : events)
        n += event.startsWith(prefix) ? 1 : 0;
    return n;
}

QStringList MqttClientEvents::errors() const
{
    QStringList list;
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("error ")))
            list.append(event);
    }
    return list;
}
