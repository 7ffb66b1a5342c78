/*
 * Defines the three MQTT logging categories and registers the shared types by name, so that queued
 * connections can copy them as signal arguments.
 */
#include "QMqttProtocol.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

Q_LOGGING_CATEGORY(lcMqttClient, "QtMqtt.QMqttClient", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMqttPacketParser, "QtMqtt.QMqttPacketParser", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMqttControlPacket, "QtMqtt.QMqttControlPacket", QtWarningMsg)

void QMqttProtocol::registerMetaTypes()
{
    qRegisterMetaType<QMqttProtocol::QoS>("QMqttProtocol::QoS");
    qRegisterMetaType<QMqttProtocol::Error>("QMqttProtocol::Error");
    qRegisterMetaType<QMqttProtocol::State>("QMqttProtocol::State");
    // A list is a type of its own: registering QoS does not cover it.
    qRegisterMetaType<QList<QMqttProtocol::QoS>>("QList<QMqttProtocol::QoS>");
    qRegisterMetaType<uint16_t>("uint16_t");
}
