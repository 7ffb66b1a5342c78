/*
 * Reads KEY=value lines from a file whose path is fixed at build time, then probes the broker over
 * TCP. load() has to run first: until then, and for a key the file lacks, the port getters return
 * 0 and caFile() an empty string.
 */
#include "MqttBrokerServices.h"

#include <QFile>
#include <QTcpSocket>

QString MqttBrokerServices::servicesFile()
{
    return QStringLiteral(MIRVALE_SERVICES_FILE);
}

bool MqttBrokerServices::load()
{
    QFile file(servicesFile());
    const QString hint = QStringLiteral(
        "no MQTT broker: start it with 'bash scripts/services.sh start <build folder>' (%1)").arg(file.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = hint;
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' or with nothing before it. Only the first '=' splits, so A=b=c
        // stores "b=c" under A.
        if (equals > 0)
            m_values.insert(line.left(equals), line.mid(equals + 1));
    }
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(mqttPort()));
    // The file can outlast the broker, so its ports count only once a connection succeeds.
    if (wsPort() <= 0 || !probe.waitForConnected(3000)) {
        m_error = hint;
        return false;
    }
    return true;
}

QString MqttBrokerServices::error() const
{
    return m_error;
}

int MqttBrokerServices::wsPort() const
{
    return m_values.value(QStringLiteral("MQTT_WS_PORT")).toInt();
}

int MqttBrokerServices::wssPort() const
{
    return m_values.value(QStringLiteral("MQTT_WSS_PORT")).toInt();
}

int MqttBrokerServices::mqttPort() const
{
    return m_values.value(QStringLiteral("MQTT_PORT")).toInt();
}

int MqttBrokerServices::noAnonymousWsPort() const
{
    return m_values.value(QStringLiteral("MQTT_WS_NOANON_PORT")).toInt();
}

QString MqttBrokerServices::caFile() const
{
    return m_values.value(QStringLiteral("MQTT_CA"));
}
