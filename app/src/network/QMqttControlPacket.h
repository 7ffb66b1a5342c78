#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// An outgoing MQTT 3.1.1 control packet. Subclasses give the variable header, the payload and the
// flags of the first byte; serialize() frames them. A packet is built for one send and dropped
// once serialised.
class QMqttControlPacket : public QObject
{
    Q_OBJECT

public:
    enum PacketType : quint8 {
        RESERVED_0 = 0,
        CONNECT = 1,
        CONNACK = 2,
        PUBLISH = 3,
        PUBACK = 4,
        PUBREC = 5,
        PUBREL = 6,
        PUBCOMP = 7,
        SUBSCRIBE = 8,
        SUBACK = 9,
        UNSUBSCRIBE = 10,
        UNSUBACK = 11,
        PINGREQ = 12,
        PINGRESP = 13,
        DISCONNECT = 14,
        RESERVED_15 = 15,
    };
    Q_ENUM(PacketType)

    // Largest Remaining Length that four length bytes can carry.
    static constexpr qint64 MaxRemainingLength = 268435455;
    // Largest string or binary field behind a two-byte length.
    static constexpr qsizetype MaxFieldSize = 65535;

    explicit QMqttControlPacket(quint8 packetType);

    virtual QByteArray variableHeader() const = 0;
    virtual QByteArray payload() const = 0;
    virtual quint8 flags() const = 0;

    quint8 packetType() const;
    quint8 fixedHeaderByte() const;

    // The whole packet for one WebSocket binary message. Empty when a field or the whole packet
    // is larger than MQTT can carry: such a packet must not be sent at all, since a broker would
    // drop the connection for a truncated one.
    QByteArray serialize() const;

    // The Remaining Length as MQTT's variable byte integer; empty for a size outside
    // 0..MaxRemainingLength.
    static QByteArray encodeRemainingLength(qint64 size);

protected:
    // Appends a two-byte length and the bytes; a field over MaxFieldSize is not written and the
    // packet is marked oversized, so serialize() gives nothing.
    void appendField(QByteArray &out, const QByteArray &bytes) const;
    void appendString(QByteArray &out, const QString &text) const;
    static void appendUInt16(QByteArray &out, quint16 value);

private:
    quint8 m_packetType;
    mutable bool m_oversized = false;
};
