#pragma once

#include <QByteArray>
#include <QString>

// The will message a CONNECT may carry. Default: not valid (no will is sent); built from a topic
// and a message it is valid, at QoS 0 and not retained unless set.
struct QMqttWill
{
    QMqttWill() = default;
    QMqttWill(const QString &willTopic, const QByteArray &willMessage)
        : topic(willTopic)
        , message(willMessage)
        , valid(true)
    {
    }

    QString topic;
    QByteArray message;
    bool valid = false;
    bool retain = false;
    quint8 qos = 0;
};
