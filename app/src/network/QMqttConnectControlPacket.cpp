/*
 * Builds the body of a CONNECT packet from values that must be set before serialize() runs.
 * connectFlags() and payload() test the same conditions, so a flag bit and the field it announces
 * appear together; change one and the other must follow.
 */
#include "QMqttConnectControlPacket.h"

QMqttConnectControlPacket::QMqttConnectControlPacket(const QString &clientId)
    : QMqttControlPacket(CONNECT)
    , m_clientId(clientId)
{
}

void QMqttConnectControlPacket::setUserName(const QString &userName)
{
    m_userName = userName;
}

void QMqttConnectControlPacket::setPassword(const QByteArray &password)
{
    m_password = password;
}

void QMqttConnectControlPacket::setWill(const QMqttWill &will)
{
    m_will = will;
}

quint8 QMqttConnectControlPacket::connectFlags() const
{
    quint8 bits = 0;
    if (!m_userName.isEmpty())
        bits |= 0x80;
    if (!m_password.isNull())
        bits |= 0x40;
    if (m_will.valid) {
        if (m_will.retain)
            bits |= 0x20;
        // A retained will at QoS 1 gives 0x20 | 0x08 | 0x04, and the clean session bit makes it
        // 0x2E.
        bits |= quint8((m_will.qos & 0x03) << 3);
        bits |= 0x04;
    }
    if (m_cleanSession)
        bits |= 0x02;
    return bits;
}

QByteArray QMqttConnectControlPacket::variableHeader() const
{
    QByteArray header;
    appendString(header, QStringLiteral("MQTT"));
    header.append(char(4));
    header.append(char(connectFlags()));
    appendUInt16(header, m_keepAlive);
    return header;
}

QByteArray QMqttConnectControlPacket::payload() const
{
    // The fields carry no tags: the broker tells them apart by this order and the connect flags
    // alone.
    QByteArray body;
    appendString(body, m_clientId);
    if (m_will.valid) {
        appendString(body, m_will.topic);
        appendField(body, m_will.message);
    }
    if (!m_userName.isEmpty())
        appendString(body, m_userName);
    if (!m_password.isNull())
        appendField(body, m_password);
    return body;
}

quint8 QMqttConnectControlPacket::flags() const
{
    return 0;
}
