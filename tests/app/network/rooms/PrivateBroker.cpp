/*
 * Runs a mosquitto process on two loopback ports, one for websockets and one for plain MQTT. The
 * first start picks the ports and writes the configuration; later starts reuse both, so a broker
 * stopped and started again keeps its ports. The destructor also stops the process.
 */
#include "PrivateBroker.h"

#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

PrivateBroker::~PrivateBroker()
{
    stop();
}

QString PrivateBroker::program()
{
    // A user's PATH often lacks /usr/sbin, so that is searched second.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")})
                           : found;
}

bool PrivateBroker::start()
{
    if (m_wsPort == 0) {
        m_wsPort = freePort();
        m_mqttPort = freePort();
        QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("per_listener_settings true\npersistence false\nmax_queued_messages 0\n"
                                    "listener %1 127.0.0.1\nprotocol websockets\nallow_anonymous true\n"
                                    "listener %2 127.0.0.1\nprotocol mqtt\nallow_anonymous true\n")
                         .arg(m_wsPort).arg(m_mqttPort).toUtf8());
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program(), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_process.waitForStarted(5000))
        return false;
    // A started process may not be listening yet, so the MQTT port is probed until it accepts a
    // connection.
    return QTest::qWaitFor([this] {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_mqttPort));
        return probe.waitForConnected(200);
    }, 5000);
}

void PrivateBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

int PrivateBroker::freePort()
{
    // With no port given the system picks a free one, released when server goes out of scope.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}
