#pragma once

#include "QMqttControlPacket.h"
#include "QMqttWill.h"

// CONNECT: protocol "MQTT" level 4, clean session, keep alive 30 s, the client identifier and,
// when set, will, user name and password.
class QMqttConnectControlPacket : public QMqttControlPacket
{
    Q_OBJECT

public:
    static constexpr quint16 KeepAliveSeconds = 30;

    explicit QMqttConnectControlPacket(const QString &clientId);

    void setUserName(const QString &userName);
    void setPassword(const QByteArray &password);
    void setWill(const QMqttWill &will);

    // Bit 7 user name, bit 6 password (a non-null array, even empty), bit 5 will retain, bits 4-3
    // will QoS, bit 2 will, bit 1 clean session.
    quint8 connectFlags() const;

    QByteArray variableHeader() const override;
    QByteArray payload() const override;
    quint8 flags() const override;

private:
    QString m_userName;
    QByteArray m_password;
    QMqttWill m_will;
    quint8 m_cleanSession = 1;
    quint16 m_keepAlive = KeepAliveSeconds;
    QString m_clientId;
};
