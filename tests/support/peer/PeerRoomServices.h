#pragma once

#include "PrivateBroker.h"
#include "RoomTestFixture.h"
#include "ShadowService.h"
#include "StorageStandIn.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Everything a room of peer programs needs besides the programs, on loopback in the calling
// process: a broker of its own with the shadow service (presence and editing rights), the AWS
// stand-in (the room's messages), the room server stand-in with its storage (rooms, snapshots),
// and the env file that points a program at the room server with its signing key.
class PeerRoomServices
{
public:
    // Whether the broker can run here.
    static bool brokerInstalled();
    // The path of the peer program built beside the tests.
    static QString peerProgram();

    // False with error() when a service did not come up.
    bool start();
    QString error() const { return m_error; }

    // The --env file of the peers.
    QString envFile() const;
    // What a peer's environment adds: where the AWS stand-in and the broker listen.
    QProcessEnvironment peerEnvironment() const;
    int mqttPort() const { return m_broker.mqttPort(); }

    RoomStack &stack() { return m_stack; }

private:
    bool writeEnvFile();

    QTemporaryDir m_dir;
    PrivateBroker m_broker;
    ShadowService m_shadows;
    RoomStack m_stack;
    StorageStandIn m_storage;
    QString m_error;
};
