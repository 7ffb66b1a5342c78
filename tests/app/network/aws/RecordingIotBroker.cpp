/*
 * Speaks the server side of MQTT over a WebSocket, far enough for one client. Each binary message
 * goes through onMessage(), which checks and strips the fixed header, to handlePacket(), which
 * records the request and sends the matching answer. The sets of refused and unanswered topics are
 * looked up as each packet arrives, so a test can change them while connected. deliver() goes the
 * other way and is not recorded.
 */
#include "RecordingIotBroker.h"

#include <QWebSocket>

namespace {

// MQTT's variable length: seven bits per byte, lowest first, with the high bit set while more
// follow. 321 is 65 + 2 * 128 and becomes c1 02; zero still yields one byte, hence the do loop.
QByteArray encodeLength(int length)
{
    QByteArray bytes;
    do {
        quint8 digit = length % 128;
        length /= 128;
        if (length > 0)
            digit |= 0x80;
        bytes.append(char(digit));
    } while (length > 0);
    return bytes;
}

QByteArray packet(quint8 header, const QByteArray &body)
{
    return char(header) + encodeLength(int(body.size())) + body;
}

// Big-endian. The casts to quint8 keep bytes from 0x80 up from being sign-extended. The caller
// must make sure that at + 1 is inside the array.
quint16 readU16(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

QByteArray u16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xff));
    return bytes;
}

// The prefix counts UTF-8 bytes, not characters, and has room for 65535.
QByteArray utf8String(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return u16(quint16(bytes.size())) + bytes;
}

}  // namespace

RecordingIotBroker::RecordingIotBroker()
    : m_server(QStringLiteral("recording IoT broker"), QWebSocketServer::NonSecureMode)
{
    m_server.setSupportedSubprotocols({QStringLiteral("mqttv3.1"), QStringLiteral("mqtt")});
    connect(&m_server, &QWebSocketServer::newConnection, this, &RecordingIotBroker::onNewConnection);
}

RecordingIotBroker::~RecordingIotBroker()
{
    // The socket is a child and is deleted later, in ~QObject; cutting its signals first keeps
    // them out of a half-destroyed broker.
    if (m_socket)
        m_socket->disconnect(this);
}

bool RecordingIotBroker::listen()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingIotBroker::port() const
{
    return m_server.serverPort();
}

// m_socket is replaced but not cleared, so this stays true after the client has left.
// isConnected() follows the MQTT session instead.
bool RecordingIotBroker::hasClient() const
{
    return m_socket != nullptr;
}

bool RecordingIotBroker::isConnected() const
{
    return m_connected;
}

void RecordingIotBroker::deliver(const QString &topic, const QByteArray &payload)
{
    // 0x30 is PUBLISH with QoS 0, which carries no packet id, so the payload directly follows the
    // topic.
    if (m_socket)
        m_socket->sendBinaryMessage(packet(0x30, utf8String(topic) + payload));
}

void RecordingIotBroker::closeConnection()
{
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

QStringList RecordingIotBroker::requests(const QString &kind) const
{
    QStringList found;
    // The space ends the kind, so only the whole first word matches.
    const QString prefix = kind + QLatin1Char(' ');
    for (const QString &event : events) {
        if (event.startsWith(prefix))
            found.append(event.mid(prefix.size()));
    }
    return found;
}

QList<QByteArray> RecordingIotBroker::published(const QString &topic) const
{
    QList<QByteArray> payloads;
    for (const auto &publish : m_publishes) {
        if (publish.first == topic)
            payloads.append(publish.second);
    }
    return payloads;
}

void RecordingIotBroker::onNewConnection()
{
    QWebSocket *socket = m_server.nextPendingConnection();
    if (m_socket)
        m_socket->deleteLater();
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &RecordingIotBroker::onMessage);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // A replaced socket may report its end late; it must not clear the state of its successor.
        if (m_socket == socket)
            m_connected = false;
    });
}

void RecordingIotBroker::onMessage(const QByteArray &message)
{
    // One packet per message, as brokers send and this client writes.
    if (message.size() < 2)
        return;
    // Byte 0 holds type and flags, so the length starts at 1. A message that ends inside the
    // length or before the announced body is dropped without an answer.
    int at = 1;
    int length = 0;
    int multiplier = 1;
    quint8 digit = 0;
    do {
        if (at >= message.size())
            return;
        digit = quint8(message[at++]);
        length += (digit & 0x7f) * multiplier;
        multiplier *= 128;
    } while (digit & 0x80);
    if (at + length > message.size())
        return;
    handlePacket(quint8(message[0]), message.mid(at, length));
}

void RecordingIotBroker::handlePacket(quint8 header, const QByteArray &body)
{
    auto record = [this](const QString &event) {
        // Appended before the signal, so a slot on recorded() already finds the event in the list.
        events.append(event);
        Q_EMIT recorded(event);
    };
    switch (header >> 4) {
    case 1:  // CONNECT
        m_connected = true;
        // CONNACK with return code 0, meaning accepted.
        m_socket->sendBinaryMessage(QByteArray::fromHex("20020000"));
        break;
    case 3: {  // PUBLISH
        const int qos = (header >> 1) & 3;
        const int topicLength = readU16(body, 0);
        const QString topic = QString::fromUtf8(body.mid(2, topicLength));
        int at = 2 + topicLength;
        quint16 id = 0;
        // Only QoS 1 and 2 publishes carry a packet id between topic and payload.
        if (qos > 0) {
            id = readU16(body, at);
            at += 2;
        }
        const QByteArray payload = body.mid(at);
        // Keeps the raw bytes for published(); the text event decodes them as UTF-8, which can
        // lose binary data.
        m_publishes.append({topic, payload});
        record(QStringLiteral("publish %1 %2").arg(topic, QString::fromUtf8(payload)));
        if (qos == 1 && !unansweredPublishes.contains(topic))
            m_socket->sendBinaryMessage(packet(0x40, u16(id)));
        break;
    }
    case 8: {  // SUBSCRIBE
        const quint16 id = readU16(body, 0);
        QByteArray codes;
        int at = 2;
        while (at + 2 <= body.size()) {
            const int topicLength = readU16(body, at);
            const QString topic = QString::fromUtf8(body.mid(at + 2, topicLength));
            // Skips the two length bytes, the topic and the requested QoS byte that follows each
            // topic.
            at += 2 + topicLength + 1;
            record(QStringLiteral("subscribe ") + topic);
            // SUBACK wants one code per topic in request order: 0x80 refuses, 0x01 grants QoS 1
            // whatever was asked for.
            codes.append(refusedTopics.contains(topic) ? char(0x80) : char(0x01));
        }
        m_socket->sendBinaryMessage(packet(0x90, u16(id) + codes));
        break;
    }
    case 10: {  // UNSUBSCRIBE
        const quint16 id = readU16(body, 0);
        int at = 2;
        while (at + 2 <= body.size()) {
            const int topicLength = readU16(body, at);
            record(QStringLiteral("unsubscribe ") + QString::fromUtf8(body.mid(at + 2, topicLength)));
            // Unlike in SUBSCRIBE, no QoS byte follows the topic.
            at += 2 + topicLength;
        }
        m_socket->sendBinaryMessage(packet(0xb0, u16(id)));
        break;
    }
    case 12:  // PINGREQ
        m_socket->sendBinaryMessage(QByteArray::fromHex("d000"));
        break;
    case 14:  // DISCONNECT
        m_connected = false;
        m_socket->close();
        break;
    default:
        break;
    }
}
