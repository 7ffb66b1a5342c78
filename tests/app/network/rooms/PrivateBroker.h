#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A mosquitto of one test alone, with a WebSocket and a plain MQTT listener on loopback, that
// can be stopped and started again on the same ports.
class PrivateBroker
{
public:
    ~PrivateBroker();

    // The mosquitto program; empty when it is not installed.
    static QString program();

    // Starts the broker and waits until it accepts connections.
    bool start();
    void stop();

    int wsPort() const { return m_wsPort; }
    int mqttPort() const { return m_mqttPort; }

private:
    static int freePort();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_wsPort = 0;
    int m_mqttPort = 0;
};
