/*
 * Turns a received message, which may hold several control packets, into signals. parse() cuts
 * packets off at a running offset through readPacket(), and dispatch() hands each to the code for
 * its type, which checks the body before emitting. Errors come in two grades: fail() reports a
 * body that can't be used but lets parsing go on, since the next packet's start is known, while
 * violate() also emits protocolViolation and ends the loop. No bytes are kept between calls to
 * parse().
 */
#include "QMqttPacketParser.h"

#include "QMqttControlPacket.h"

namespace {

// Big-endian: 0x01 0x02 gives 258. The caller must have checked that two bytes exist at this
// position.
quint16 readUInt16(QByteArrayView bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// A topic name as a server may send it: valid UTF-8 without U+0000 and without the wildcards
// that only topic filters may hold. Bytes below 0x80 never occur inside a multi-byte UTF-8
// sequence, so the characters can be looked for byte by byte.
bool isValidTopicName(QByteArrayView topic)
{
    return topic.isValidUtf8() && !topic.contains('\0') && !topic.contains('+')
        && !topic.contains('#');
}

// Wipes the fields read so far, so a failed packet carries only its error. The constant false lets
// readers return the call directly.
bool setPacketError(QMqttParsedPacket &packet, const QString &text)
{
    packet = QMqttParsedPacket();
    packet.error = QMqttProtocol::INVALID_PACKET;
    packet.errorMessage = text;
    return false;
}

// Splits the first byte: 0x32 gives type 3 (PUBLISH) and flags 2, which read as QoS 1 without DUP
// or RETAIN. The flags are decoded this way for all types, though the QoS, DUP and RETAIN meanings
// belong to PUBLISH.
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
    // This runs before the type is looked at, so an acknowledgement with both QoS bits set is
    // refused here and never reaches hasFlags().
    if (packet.qos == 3)
        return setPacketError(packet, QStringLiteral("Invalid qos value detected %1").arg(int(packet.qos)));
    return true;
}

// Reverses encodeRemainingLength(): 0xC1 0x02 gives 65 + 2 * 128 = 321. Four bytes hold at most
// 268435455, so the sum fits a qint32.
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
        // The last permitted byte still has its continuation bit set. Running out of input instead
        // leaves the loop and is reported as an incomplete length.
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
    // Must come before the slice, which requires its range to lie inside the message. Bytes beyond
    // remainingLength are fine: they belong to the next packet.
    if (message.size() - offset < packet.remainingLength)
        return setPacketError(packet, QStringLiteral("Payload of packet is too small"));
    packet.data = message.sliced(offset, packet.remainingLength).toByteArray();
    offset += packet.remainingLength;
    packet.valid = true;
    return true;
}

// The loop body runs at least once, so an empty message is reported as an error and not passed
// over. A packet split across two messages is not joined up: its first part already fails in
// readPacket().
void QMqttPacketParser::parse(const QByteArray &message)
{
    qsizetype offset = 0;
    QMqttParsedPacket packet;
    do {
        if (!readPacket(message, offset, packet)) {
            // The packet boundaries are lost: nothing later on this connection can be trusted.
            violate(QMqttProtocol::INVALID_PACKET, QStringLiteral("Error reading packet: %1 (%2).")
                                                       .arg(int(packet.error))
                                                       .arg(packet.errorMessage));
            return;
        }
        // False means protocolViolation was emitted, so the packets left in this message are
        // dropped.
        if (!dispatch(packet))
            return;
    } while (offset < message.size());
}

// The result tells parse() whether to go on, not whether the packet was good: one rejected through
// fail() also returns true.
bool QMqttPacketParser::dispatch(const QMqttParsedPacket &packet)
{
    switch (packet.type) {
    case QMqttControlPacket::CONNACK:
        return parseConnack(packet);
    case QMqttControlPacket::PUBLISH:
        return parsePublish(packet);
    case QMqttControlPacket::PUBACK:
        return parsePuback(packet);
    case QMqttControlPacket::PUBREC:
    case QMqttControlPacket::PUBCOMP:
        // Even though these two lead to no signal of their own, a malformed one still ends the
        // connection like other bad acknowledgements.
        if (!isAcknowledgement(packet,
                               packet.type == QMqttControlPacket::PUBREC ? "PUBREC" : "PUBCOMP"))
            return false;
        qCWarning(lcMqttPacketParser) << "PUBREC and PUBCOMP is not supported currently.";
        return true;
    case QMqttControlPacket::PUBREL:
        return parsePubrel(packet);
    case QMqttControlPacket::SUBACK:
        return parseSuback(packet);
    case QMqttControlPacket::UNSUBACK:
        return parseUnsuback(packet);
    case QMqttControlPacket::PINGRESP:
        return parsePingresp(packet);
    default:
        // Packets only a client sends; a broker has no reason to send them.
        return true;
    }
}

void QMqttPacketParser::fail(QMqttProtocol::Error code, const QString &text)
{
    qCWarning(lcMqttPacketParser).noquote() << text;
    Q_EMIT error(code, text);
}

// error goes out before protocolViolation, so its listeners hear the cause before the closing
// starts. Returns false for the caller to pass up to parse().
bool QMqttPacketParser::violate(QMqttProtocol::Error code, const QString &text)
{
    fail(code, text);
    Q_EMIT protocolViolation(text);
    return false;
}

bool QMqttPacketParser::hasFlags(const QMqttParsedPacket &packet, quint8 flags, const char *name)
{
    if (packet.flags == flags)
        return true;
    return violate(QMqttProtocol::PROTOCOL_VIOLATION,
                   QStringLiteral("Invalid flags in %1 packet.").arg(QLatin1String(name)));
}

// Callers index into the body only after this check, so it also guards their reads.
bool QMqttPacketParser::hasLength(const QMqttParsedPacket &packet, qint32 length, const char *name)
{
    if (packet.remainingLength == length)
        return true;
    return violate(QMqttProtocol::INVALID_PACKET,
                   QStringLiteral("Invalid %1 packet received").arg(QLatin1String(name)));
}

// The acknowledgements carry the packet identifier and nothing else.
bool QMqttPacketParser::isAcknowledgement(const QMqttParsedPacket &packet, const char *name,
                                          quint8 flags)
{
    // Length is tested first, and a packet wrong in both ways reports just the length.
    return hasLength(packet, 2, name) && hasFlags(packet, flags, name);
}

bool QMqttPacketParser::parseConnack(const QMqttParsedPacket &packet)
{
    if (!hasLength(packet, 2, "CONNACK") || !hasFlags(packet, 0, "CONNACK"))
        return false;
    const quint8 acknowledgeFlags = quint8(packet.data[0]);
    const quint8 returnCode = quint8(packet.data[1]);
    // Only bit 0, session present, may be set. 0x02 is reported through error and no connack
    // follows, yet later packets are still parsed.
    if (acknowledgeFlags & 0xFE) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid acknowledge flags detected: %1. Upper 7 bits must be zero.")
                 .arg(int(acknowledgeFlags)));
        return true;
    }
    if (returnCode > QMqttProtocol::CONNECTION_REFUSED_NOT_AUTHORIZED) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid return code detected: %1.").arg(int(returnCode)));
        return true;
    }
    // The cast takes the wire code as the enum value, so the order of QMqttProtocol::Error must
    // keep matching the CONNACK return codes.
    Q_EMIT connack(QMqttProtocol::Error(returnCode), acknowledgeFlags & 0x01);
    return true;
}

bool QMqttPacketParser::parsePublish(const QMqttParsedPacket &packet)
{
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid PUBLISH packet received"));
        return true;
    }
    // DUP marks a redelivery, and QoS 0 messages are never redelivered.
    if (packet.dup && packet.qos == 0)
        return violate(QMqttProtocol::PROTOCOL_VIOLATION,
                       QStringLiteral("Invalid PUBLISH packet received. DUP flag set at QoS 0."));
    const QByteArrayView data(packet.data);
    const qsizetype topicLength = readUInt16(data, 0);
    qsizetype at = 2;
    // The length comes from the sender and must be checked before slicing: a 10-byte body claiming
    // a 9-byte topic has only 8 bytes left after the length.
    if (data.size() - at < topicLength) {
        fail(QMqttProtocol::INVALID_PACKET,
             QStringLiteral("Invalid PUBLISH packet received. Invalid topic name."));
        return true;
    }
    const QByteArrayView topicBytes = data.sliced(at, topicLength);
    // Tested on the raw bytes, because fromUtf8() replaces invalid sequences and would hide them.
    if (!isValidTopicName(topicBytes))
        return violate(QMqttProtocol::PROTOCOL_VIOLATION,
                       QStringLiteral("Invalid PUBLISH packet received. Topic name holds a "
                                      "wildcard, NUL or invalid UTF-8."));
    const QString topic = QString::fromUtf8(topicBytes);
    at += topicLength;
    uint16_t packetIdentifier = 0;
    // At QoS 0 the packet has no identifier field, so these bytes already belong to the message
    // and the signal carries 0.
    if (packet.qos > 0) {
        const qsizetype left = data.size() - at;
        if (left < 2) {
            fail(QMqttProtocol::PARSE_ERROR,
                 QStringLiteral("Error reading from packet buffer. Bytes read = %1 <> 2").arg(left));
            return true;
        }
        packetIdentifier = readUInt16(data, at);
        // MQTT reserves 0, which keeps it free to stand for "no identifier" in the publish signal.
        if (packetIdentifier == 0)
            return violate(QMqttProtocol::PROTOCOL_VIOLATION,
                           QStringLiteral("Invalid PUBLISH packet received. Packet identifier 0 "
                                          "at QoS %1.")
                               .arg(int(packet.qos)));
        at += 2;
    }
    // Whatever remains is the message, possibly empty. At QoS 1 the body 00 03 61 2F 62 00 0A 68
    // 69 gives topic "a/b", identifier 10 and message "hi".
    Q_EMIT publish(QMqttProtocol::QoS(packet.qos), packetIdentifier, topic,
                   data.sliced(at).toByteArray());
    return true;
}

bool QMqttPacketParser::parsePuback(const QMqttParsedPacket &packet)
{
    if (!isAcknowledgement(packet, "PUBACK"))
        return false;
    Q_EMIT puback(readUInt16(packet.data, 0));
    return true;
}

bool QMqttPacketParser::parsePubrel(const QMqttParsedPacket &packet)
{
    // PUBREL is the one acknowledgement here whose flags must be 2 (binary 0010); MQTT fixes that
    // value.
    if (!isAcknowledgement(packet, "PUBREL", 2))
        return false;
    Q_EMIT pubrel(readUInt16(packet.data, 0));
    return true;
}

bool QMqttPacketParser::parseSuback(const QMqttParsedPacket &packet)
{
    // The identifier needs two bytes; the return codes after it vary in number, so
    // isAcknowledgement() with its exact length doesn't fit.
    if (packet.remainingLength < 2) {
        fail(QMqttProtocol::INVALID_PACKET, QStringLiteral("Invalid SUBACK packet received"));
        return true;
    }
    if (!hasFlags(packet, 0, "SUBACK"))
        return false;
    const uint16_t packetIdentifier = readUInt16(packet.data, 0);
    QList<QMqttProtocol::QoS> granted;
    granted.reserve(packet.data.size() - 2);
    // From the last code backwards, so that a packet with several bad codes names the last one.
    for (qsizetype at = packet.data.size() - 1; at >= 2; --at) {
        const quint8 code = quint8(packet.data[at]);
        // 0x80 is the broker's refusal of a single filter, not a packet error. Prepending undoes
        // the backward walk: codes 01 80 give QoS 1, then INVALID, in the order of the filters
        // requested.
        if (code == 0x80) {
            granted.prepend(QMqttProtocol::INVALID);
        } else if (code <= 2) {
            granted.prepend(QMqttProtocol::QoS(code));
        } else {
            // One unknown code discards the whole packet: suback is not emitted, not even for the
            // codes already read.
            fail(QMqttProtocol::INVALID_PACKET,
                 QStringLiteral("Invalid return code detected in SUBACK packet: %1").arg(int(code)));
            return true;
        }
    }
    Q_EMIT suback(packetIdentifier, granted);
    return true;
}

bool QMqttPacketParser::parseUnsuback(const QMqttParsedPacket &packet)
{
    if (!isAcknowledgement(packet, "UNSUBACK"))
        return false;
    Q_EMIT unsuback(readUInt16(packet.data, 0));
    return true;
}

bool QMqttPacketParser::parsePingresp(const QMqttParsedPacket &packet)
{
    // PINGRESP is a bare header, so a body of even one byte counts as a violation and no pong is
    // emitted.
    if (!hasLength(packet, 0, "PINGRESP") || !hasFlags(packet, 0, "PINGRESP"))
        return false;
    Q_EMIT pong();
    return true;
}
