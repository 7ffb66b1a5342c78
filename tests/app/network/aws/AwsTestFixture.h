#pragma once

#include "LoopbackHttpServer.h"
#include "MvAwsManager.h"
#include "MvCloudDriver.h"

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QUuid>

#include <memory>  // for std::unique_ptr

// Log lines while an instance lives (every category, debug included), as "<category> <text>".
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    int count(const QString &part) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler m_previous = nullptr;
};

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

// One member: a driver whose AWS manager got credentials from the identity service and joins the
// room's things on the test broker at brokerPort (ws on loopback).
class IotMember
{
public:
    IotMember(const QString &roomId, const QString &memberId);
    ~IotMember();

    // Credentials, then the IoT connection; false when either did not come.
    bool join();
    bool authenticate();

    MvCloudDriver *driver() const { return m_driver.get(); }
    MvAwsManager *aws() const { return m_driver->aws(); }
    // The driver's events from the index on.
    QStringList eventsFrom(int index) const;

    CognitoReplies cognito;

private:
    std::unique_ptr<MvCloudDriver> m_driver;
};
