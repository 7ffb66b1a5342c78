#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>

// The enumerations every MQTT class shares. Only a carrier for the meta-object system (queued
// connections and readable debug output); never instantiated.
class QMqttProtocol : public QObject
{
    Q_OBJECT

public:
    // Quality of service; INVALID stands for the SUBACK failure code 0x80.
    enum QoS : quint8 {
        AT_MOST_ONCE = 0,
        AT_LEAST_ONCE = 1,
        EXACTLY_ONCE = 2,
        INVALID = 3,
    };
    Q_ENUM(QoS)

    // Values 0 to 5 are the CONNACK return codes, passed on unchanged.
    enum Error {
        CONNECTION_ACCEPTED = 0,
        CONNECTION_REFUSED_UNACCEPTABLE_PROTOCOL = 1,
        CONNECTION_REFUSED_IDENTIFIER_REJECTED = 2,
        CONNECTION_REFUSED_SERVER_UNAVAILABLE = 3,
        CONNECTION_REFUSED_BAD_USERNAME_OR_PASSWORD = 4,
        CONNECTION_REFUSED_NOT_AUTHORIZED = 5,
        OK = 6,
        INVALID_PACKET = 7,
        PROTOCOL_VIOLATION = 8,
        PARSE_ERROR = 9,
        TIME_OUT = 10,
        CONNECTION_FAILED = 11,
    };
    Q_ENUM(Error)

    enum State {
        OFFLINE = 0,
        CONNECTING = 1,
        CONNECTED = 2,
        DISCONNECTING = 3,
    };
    Q_ENUM(State)

    QMqttProtocol() = delete;

    // Makes the enumerations (and the lists and identifiers the parser signals) known to queued
    // connections; safe to call more than once.
    static void registerMetaTypes();
};

// Warnings and above are on by default, debug and info off.
Q_DECLARE_LOGGING_CATEGORY(lcMqttClient)
Q_DECLARE_LOGGING_CATEGORY(lcMqttPacketParser)
Q_DECLARE_LOGGING_CATEGORY(lcMqttControlPacket)
