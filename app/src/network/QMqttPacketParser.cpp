#include "QMqttPacketParser.h"

#include "QMqttControlPacket.h"

namespace {

quint16 readUInt16(QByteArrayView bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

bool setPacketError(QMqttParsedPacket &packet, const QString &text)
{
    packet = QMqttParsedPacket();
    packet.error = QMqttProtocol::INVALID_PACKET;
    packet.errorMessage = text;
    return false;
}

bool readFixedHeader(QByteArrayView message, qsizetype &offset, QMqttParsedPacket &packet)
{
    if (offset >= message.size())
        return setPacketError(packet, QStringLiteral("Packet is empty"));
    const quint8 byte = quint8(message[offset++]);
    packet.type = byte >> 4;
    if (packet.type == QMqttControlPacket::RESERVED_0
        || packet.type == QMqttControlPacket::RESERVED_15)
        return setPacketError(packet, QStringLiteral("Invalid command detected %1").arg(int(packet.type)));
    packet.flags = byte & 0x0F;
    packet.retain = byte & 0x01;
    packet.dup = byte & 0x08;
    packet.qos = (byte >> 1) & 0x03;
    if (packet.qos == 3)
        return setPacketError(packet, QStringLiteral("Invalid qos value detected %1").arg(int(packet.qos)));
    return true;
}

bool readRemainingLength(QByteArrayView message, qsizetype &offset, QMqttParsedPacket &packet)
{
    qint32 multiplier = 1;
    qint32 value = 0;
    for (int count = 0; count < QMqttPacketParser::MaxLengthBytes; ++count) {
        if (offset >= message.size())
            break;
        const quint8 byte = quint8(message[offset++]);
        value += (byte & 0x7F) * multiplier;
        if (!(byte & 0x80)) {
            packet.remainingLength = value;
            return true;
        }
        multiplier *= 128;
        if (count + 1 == QMqttPacketParser::MaxLengthBytes)
            return setPacketError(packet,
                                  QStringLiteral("Packet length field is longer than four bytes"));
    }
    return setPacketError(packet, QStringLiteral("Packet does not contain complete length field"));
}

}  // namespace

QMqttPacketParser::QMqttPacketParser(QObject *parent)
    : QObject(parent)
{
}

bool QMqttPacketParser::readPacket(QByteArrayView message, qsizetype &offset,
                                   QMqttParsedPacket &packet)
{
    packet = QMqttParsedPacket();
    if (!readFixedHeader(message, offset, packet) || !readRemainingLength(message, offset, packet))
        return false;
    if (message.size() - offset < packet.remainingLength)
        return setPacketError(packet, QStringLiteral("Payload of packet is too small"));
    packet.data = message.sliced(offset, packet.remainingLength).toByteArray();
    offset += packet.remainingLength;
    packet.valid = true;
    return true;
}

void QMqttPacketParser::parse(const QByteArray &message)
{
    qsizetype offset = 0;
    QMqttParsedPacket packet;
    do {
        if (!readPacket(message, offset, packet)) {
            const QString text = QStringLiteral("Error reading packet: %1 (%2).")
                                     .arg(int(packet.error))
                                     .arg(packet.errorMessage);
            fail(QMqttProtocol::INVALID_PACKET, text);
            return;
        }
        dispatch(packet);
    } while (offset < message.size());
}

void QMqttPacketParser::dispatch(const QMqttParsedPacket &packet)
{
    switch (packet.type) {
    case QMqttControlPacket::CONNACK:
        parseConnack(packet);
        break;
    case QMqttControlPacket::PUBLISH:
        parsePublish(packet);
        break;
    case QMqttControlPacket::PUBACK:
        parsePuback(packet);
        break;
    case QMqttControlPacket::PUBREC:
    case QMqttControlPacket::PUBCOMP:
        qCWarning(lcMqttPacketParser) << "PUBREC and PUBCOMP is not supported currently.";
        break;
    case QMqttControlPacket::PUBREL:
        parsePubrel(packet);
        break;
    case QMqttControlPacket::SUBACK:
        parseSuback(packet);
        break;
    case QMqttControlPacket::UNSUBACK:
        parseUnsuback(packet);
        break;
    case QMqttControlPacket::PINGRESP:
        Q_EMIT pong();
        break;
    default:
        // Packets only a client sends; a broker has no reason to send them.
        break;
    }
}

void QMqttPacketParser::fail(QMqttProtocol::Error code, const QString &text)
{
    qCWarning(lcMqttPacketParser).noquote() << text;
    Q_EMIT error(code, text);
}

void QMqttPacketParser::parseConnack(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength != 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid CONNACK packet received"));
        return;
    }
    const quint8 acknowledgeFlags = quint8(packet.data[0]);
    const quint8 returnCode = quint8(packet.data[1]);
    if (acknowledgeFlags & 0xFE) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid acknowledge flags detected: %1. Upper 7 bits must be zero.")
                 .arg(int(acknowledgeFlags)));
        return;
    }
    if (returnCode > QMqttProtocol::CONNECTION_REFUSED_NOT_AUTHORIZED) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid return code detected: %1.").arg(int(returnCode)));
        return;
    }
    Q_EMIT connack(QMqttProtocol::Error(returnCode), acknowledgeFlags & 0x01);
}

void QMqttPacketParser::parsePublish(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid PUBLISH packet received"));
        return;
    }
    const QByteArrayView data(packet.data);
    const qsizetype topicLength = readUInt16(data, 0);
    qsizetype at = 2;
    if (data.size() - at < topicLength) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid PUBLISH packet received. Invalid topic name."));
        return;
    }
    const QString topic = QString::fromUtf8(data.sliced(at, topicLength));
    at += topicLength;
    uint16_t packetIdentifier = 0;
    if (packet.qos > 0) {
        const qsizetype left = data.size() - at;
        if (left < 2) {
            fail(QMqttProtocol::PARSE_ERROR,
                 QStringLiteral("Error reading from packet buffer. Bytes read = %1 <> 2").arg(left));
            return;
        }
        packetIdentifier = readUInt16(data, at);
        at += 2;
    }
    Q_EMIT publish(QMqttProtocol::QoS(packet.qos), packetIdentifier, topic,
                   data.sliced(at).toByteArray());
}

void QMqttPacketParser::parsePuback(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid PUBACK packet received"));
        return;
    }
    Q_EMIT puback(readUInt16(packet.data, 0));
}

void QMqttPacketParser::parsePubrel(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid PUBREL packet received"));
        return;
    }
    if (packet.flags != 2) {
        fail(QMqttProtocol::PROTOCOL_VIOLATION, QStringLiteral("Invalid flags in PUBREL packet."));
        return;
    }
    Q_EMIT pubrel(readUInt16(packet.data, 0));
}

void QMqttPacketParser::parseSuback(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid SUBACK packet received"));
        return;
    }
    const uint16_t packetIdentifier = readUInt16(packet.data, 0);
    QList<QMqttProtocol::QoS> granted;
    granted.reserve(packet.data.size() - 2);
    // From the last code backwards, so that a packet with several bad codes names the last one.
    for (qsizetype at = packet.data.size() - 1; at >= 2; --at) {
        const quint8 code = quint8(packet.data[at]);
        if (code == 0x80) {
            granted.prepend(QMqttProtocol::INVALID);
        } else if (code <= 2) {
            granted.prepend(QMqttProtocol::QoS(code));
        } else {
            fail(QMqttProtocol::INVALID_PACKET,
                 QStringLiteral("Invalid return code detected in SUBACK packet: %1").arg(int(code)));
            return;
        }
    }
    Q_EMIT suback(packetIdentifier, granted);
}

void QMqttPacketParser::parseUnsuback(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid UNSUBACK packet received"));
        return;
    }
    Q_EMIT unsuback(readUInt16(packet.data, 0));
}
