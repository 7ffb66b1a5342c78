/*
 * Starts the services a room needs in the order they depend on each other, then writes down where
 * they listen. start() joins the room server to the shadow service and the storage and ends with
 * the env file; envFile() and peerEnvironment() then lead a peer program to the running services.
 * The first failure stops the sequence and leaves its reason in error().
 */
#include "PeerRoomServices.h"

#include "AwsStandIn.h"

#include <QFile>

bool PeerRoomServices::brokerInstalled()
{
    return !PrivateBroker::program().isEmpty();
}

QString PeerRoomServices::peerProgram()
{
    return QStringLiteral(MIRVALE_PEER_PROGRAM);
}

bool PeerRoomServices::start()
{
    if (!m_broker.start()) {
        m_error = QStringLiteral("the broker did not start");
        return false;
    }
    // The shadow service is given the broker's port, so the broker has to be up first.
    if (!m_shadows.start(m_broker.mqttPort())) {
        m_error = QStringLiteral("the shadow service did not start: ") + m_shadows.error();
        return false;
    }
    if (!m_stack.start() || !m_storage.listen()) {
        m_error = QStringLiteral("the room server or the AWS stand-in did not listen");
        return false;
    }
    m_stack.fixture.server.setShadows(&m_shadows);
    m_stack.fixture.server.setStorage(&m_storage);
    if (!writeEnvFile()) {
        m_error = QStringLiteral("the env file could not be written");
        return false;
    }
    return true;
}

bool PeerRoomServices::writeEnvFile()
{
    QFile file(envFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray url = m_stack.fixture.server.baseUrl().toString().toUtf8();
    // The peers ask for no update: nothing but the stand-ins is reached.
    file.write("<environment>\n<option key=\"mirvale.server.api.url\">" + url
               + "</option>\n<option key=\"mirvale.server.api.url.test\">" + url
               + "</option>\n<option key=\"mirvale.server.api.key\">" + RoomTestKey
               + "</option>\n<option key=\"appupdate.server\">false</option>\n</environment>\n");
    // Writes are buffered, so a full disk may show only here; the result of flush() decides
    // whether the file counts as written.
    return file.flush();
}

QString PeerRoomServices::envFile() const
{
    return m_dir.filePath(QStringLiteral("peers.env"));
}

QProcessEnvironment PeerRoomServices::peerEnvironment() const
{
    // Holds just these two variables; PeerProcess::start() lays them over the system's
    // environment.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MIRVALE_PEER_AWS_URL"), m_stack.aws->url().toString());
    environment.insert(QStringLiteral("MIRVALE_PEER_MQTT_WS_PORT"), QString::number(m_broker.wsPort()));
    return environment;
}
