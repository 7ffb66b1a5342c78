#pragma once

#include "RoomServerStandIn.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>  // for the completions
#include <memory>      // for the owned stand-ins

// The signing key both sides share in the tests.
inline const QByteArray RoomTestKey = QByteArrayLiteral("k3y-of-the-room-server-for-the-tests-0123");

// The room server stand-in on loopback, and an env file naming it that is loaded as the --env
// option loads one: the managers made afterwards talk to the stand-in and sign with its key.
class RoomServerFixture
{
public:
    // False when the stand-in could not listen or the env file not load.
    bool start(const QByteArray &clientKey = RoomTestKey);
    // Loads an env file with these two options (an empty key is written empty).
    bool loadEnv(const QString &url, const QByteArray &key);

    RoomServerStandIn server;

private:
    QTemporaryDir m_dir;
};

class AwsStandIn;
class MvCloudManager;

// The room server stand-in with the AWS stand-in behind it (topic, a queue per member, identity
// service): room clients made by the test open and join rooms through both, and publish and
// receive the room's messages for real. Device shadows only with a shadow service set on the
// server (see tst_mvcloudrooms).
class RoomStack
{
public:
    static const QString FifoTopic;

    RoomStack();
    ~RoomStack();
    bool start();

    // A room client of this stack (its transport pointed at the AWS stand-in), faster timers.
    std::unique_ptr<MvCloudManager> makeManager(double timeScale = 1.0);
    // Opens a room as the views do: host right, server info, authentication. False on any failure.
    bool openRoom(MvCloudManager &host);
    // Joins the room as the views do: client right and join, server info, authentication.
    bool joinRoom(MvCloudManager &member, const QString &roomId, const QString &name);
    // The URL of the member's queue on the AWS stand-in.
    static QString queueUrl(const MvCloudManager &member);

    RoomServerFixture fixture;
    std::unique_ptr<AwsStandIn> aws;
};

// Waits for a completion with (bool, int) and reports it.
struct CompletionProbe
{
    bool called = false;
    bool ok = false;
    int code = 0;
    std::function<void(bool, int)> completion()
    {
        return [this](bool isOk, int value) {
            called = true;
            ok = isOk;
            code = value;
        };
    }
    bool wait(int ms = 10000);
};

// The queue bodies a room client's transport received, in order: recorded on the transport's
// network thread, read on the test's.
class ReceivedBodies
{
public:
    explicit ReceivedBodies(MvCloudManager &manager);
    ~ReceivedBodies();
    QStringList bodies() const;

private:
    mutable QMutex m_mutex;
    QStringList m_bodies;
    QMetaObject::Connection m_connection;
};
