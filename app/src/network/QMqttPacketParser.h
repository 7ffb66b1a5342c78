#pragma once

#include "QMqttParsedPacket.h"
#include "QMqttProtocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>  // for uint16_t

// Turns each received WebSocket binary message into the packets it carries and reports each by
// signal, in order. MQTT over WebSocket allows several packets in one message; a message must
// end on a packet boundary. The bytes come from the network: every length is checked against
// the message before it is used, and nothing is kept between messages.
class QMqttPacketParser : public QObject
{
    Q_OBJECT

public:
    // The Remaining Length takes at most four bytes.
    static constexpr int MaxLengthBytes = 4;

    explicit QMqttPacketParser(QObject *parent = nullptr);

    // Reports every packet of the message: one signal per packet (none for the packets the
    // client ignores). A framing fault (empty message, reserved type, QoS 3, a length field that
    // is cut or too long, a packet longer than what is left) ends the message with one error;
    // a packet whose content is wrong gives its error and the next packet is read.
    //
    // Framing faults and the MQTT 3.1.1 rules the connection cannot survive (reserved flag
    // bits, the fixed Remaining Length of the acknowledgements, CONNACK and PINGRESP, a received
    // topic name with a wildcard, U+0000 or invalid UTF-8, packet identifier 0 at QoS 1 or 2,
    // DUP at QoS 0) are followed by protocolViolation and end the message.
    void parse(const QByteArray &message);

    // Reads the packet at offset into packet and moves offset past it; false (with the record's
    // error set) when the framing is broken.
    static bool readPacket(QByteArrayView message, qsizetype &offset, QMqttParsedPacket &packet);

Q_SIGNALS:
    void error(QMqttProtocol::Error error, QString errorMessage);
    void connack(QMqttProtocol::Error error, bool sessionPresent);
    void publish(QMqttProtocol::QoS qos, uint16_t packetIdentifier, QString topicName,
                 QByteArray message);
    void puback(uint16_t packetIdentifier);
    void pubrel(uint16_t packetIdentifier);
    void suback(uint16_t packetIdentifier, QList<QMqttProtocol::QoS> qos);
    void unsuback(uint16_t packetIdentifier);
    void pong();
    // Follows the error of a packet that breaks the protocol: the connection must be closed.
    void protocolViolation(QString errorMessage);

private:
    // Each returns false when the packet broke the protocol (the rest of the message is then
    // dropped); a packet with a mere content error returns true.
    bool dispatch(const QMqttParsedPacket &packet);
    void fail(QMqttProtocol::Error code, const QString &text);
    bool violate(QMqttProtocol::Error code, const QString &text);
    bool hasFlags(const QMqttParsedPacket &packet, quint8 flags, const char *name);
    bool hasLength(const QMqttParsedPacket &packet, qint32 length, const char *name);
    bool isAcknowledgement(const QMqttParsedPacket &packet, const char *name, quint8 flags = 0);

    bool parseConnack(const QMqttParsedPacket &packet);
    bool parsePublish(const QMqttParsedPacket &packet);
    bool parsePuback(const QMqttParsedPacket &packet);
    bool parsePubrel(const QMqttParsedPacket &packet);
    bool parseSuback(const QMqttParsedPacket &packet);
    bool parseUnsuback(const QMqttParsedPacket &packet);
    bool parsePingresp(const QMqttParsedPacket &packet);
};
