#include "AwsTestFixture.h"

#include <QDateTime>
#include <QtTest>

namespace {

QMutex logMutex;
QStringList logLines;

}  // namespace

LogCapture::LogCapture()
{
    clear();
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    QMutexLocker locker(&logMutex);
    logLines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + text);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&logMutex);
    return logLines;
}

int LogCapture::count(const QString &part) const
{
    int n = 0;
    for (const QString &line : lines()) {
        if (line.contains(part))
            ++n;
    }
    return n;
}

void LogCapture::clear()
{
    QMutexLocker locker(&logMutex);
    logLines.clear();
}

QString uniqueRoomId()
{
    return QStringLiteral("R") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QJsonObject certificateReply(const QString &idToken)
{
    const QJsonObject info{{QStringLiteral("IdentityPoolId"), QStringLiteral("eu-west-1:pool-of-the-test")},
                           {QStringLiteral("Logins"), QStringLiteral("cognito-idp.eu-west-1.amazonaws.com/pool")},
                           {QStringLiteral("Region"), QStringLiteral("eu-west-1")}};
    const QJsonObject token{{QStringLiteral("IdToken"), idToken}};
    return {{QStringLiteral("result_code"), 200},
            {QStringLiteral("cognito"), QJsonObject{{QStringLiteral("info"), info}, {QStringLiteral("token"), token}}},
            {QStringLiteral("shadow_group"), 0},
            {QStringLiteral("sns_topic"), QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room.fifo")},
            {QStringLiteral("sqs_queue"), QStringLiteral("https://sqs.eu-west-1.amazonaws.com/123456789012/member")},
            {QStringLiteral("iot_endpoint"), QStringLiteral("127.0.0.1")}};
}

bool CognitoReplies::listen()
{
    if (!server.listen())
        return false;
    const double expiration = double(QDateTime::currentSecsSinceEpoch() + 3600);
    const QJsonObject credentials{{QStringLiteral("AccessKeyId"), accessKeyId},
                                  {QStringLiteral("SecretKey"), secretKey},
                                  {QStringLiteral("SessionToken"), sessionToken},
                                  {QStringLiteral("Expiration"), expiration}};
    server.setDefaultResponse(QStringLiteral("/"),
                              LoopbackHttpServer::Response::json(
                                  {{QStringLiteral("IdentityId"), QStringLiteral("eu-west-1:identity")},
                                   {QStringLiteral("Credentials"), credentials}}));
    return true;
}

QUrl CognitoReplies::url() const
{
    return server.url();
}

IotMember::IotMember(const QString &roomId, const QString &memberId)
    : m_driver(std::make_unique<MvCloudDriver>())
{
    m_driver->roomId = roomId;
    m_driver->memberId = memberId;
}

IotMember::~IotMember() = default;

bool IotMember::authenticate()
{
    if (!cognito.listen())
        return false;
    aws()->setEndpointOverrideForTesting(cognito.url());
    if (!m_driver->loadServerInfo(certificateReply(), false))
        return false;
    if (!QTest::qWaitFor([this] { return m_driver->count(QStringLiteral("authFinished")) > 0; }, 10000))
        return false;
    return m_driver->events().contains(QStringLiteral("authFinished true"));
}

bool IotMember::join()
{
    if (!authenticate())
        return false;
    m_driver->subscribeRoom();
    return QTest::qWaitFor([this] { return m_driver->events().contains(QStringLiteral("iotConnected")); },
                           10000);
}

QStringList IotMember::eventsFrom(int index) const
{
    return m_driver->events().mid(index);
}
