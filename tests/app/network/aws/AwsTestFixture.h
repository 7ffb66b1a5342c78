#pragma once

#include "AwsSignalLog.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MvAwsManager.h"

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QUuid>

#include <memory>  // for std::unique_ptr

// A room id no other test uses (no "-": thing names split at it).
QString uniqueRoomId();

// The room server's certificate reply for a member.
QJsonObject certificateReply(const QString &idToken = QStringLiteral("id-token-of-the-member"));

// An identity service that answers every call with an identity and credentials valid for an
// hour (unsigned calls: the reply serves both GetId and GetCredentialsForIdentity).
class CognitoReplies
{
public:
    bool listen();
    QUrl url() const;
    LoopbackHttpServer server;
    QString accessKeyId = QStringLiteral("ASIAQUICKTESTKEY0001");
    QString secretKey = QStringLiteral("secret/key+of+the+member");
    QString sessionToken = QStringLiteral("session-token-of-the-member");
};

// One member: an AWS manager that got credentials from the identity service and joins the room's
// things on the test broker (ws on loopback), with every signal it emits recorded.
class IotMember
{
public:
    IotMember(const QString &roomId, const QString &memberId);
    // Waits for the jobs that still use the manager.
    ~IotMember();

    // Credentials, then the IoT connection; false when either did not come.
    bool join();
    bool authenticate();

    MvAwsManager *aws() const { return m_aws.get(); }
    AwsSignalLog *log() const { return m_log; }
    // The recorded events from the index on.
    QStringList eventsFrom(int index) const;
    // "varo-mvl-room-test-<room id>"
    QString roomThing() const;

    CognitoReplies cognito;

private:
    QString m_roomId;
    QString m_memberId;
    std::unique_ptr<MvAwsManager> m_aws;
    AwsSignalLog *m_log = nullptr;
};
