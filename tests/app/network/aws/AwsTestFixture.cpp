/*
 * Sets up a room member for the IoT tests, from its identity replies to its broker connection.
 * CognitoReplies serves fixed credentials over HTTP, and IotMember points a manager at it,
 * authenticates on the "MvCloud" queue and then connects to the room's things. Progress is read
 * from the signal log, so the waiting functions need a running Qt event loop in the calling
 * thread.
 */
#include "AwsTestFixture.h"

#include "XDispatch.h"

#include <QDateTime>
#include <QtTest>

QString uniqueRoomId()
{
    // Id128 prints 32 hex digits without dashes or braces; the first 16 follow the "R".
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
    // Seconds since the epoch, computed once here, so the hour runs from listen() and not from
    // each request.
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
    : m_roomId(roomId)
    , m_memberId(memberId)
    , m_aws(std::make_unique<MvAwsManager>())
    , m_log(new AwsSignalLog(m_aws.get()))
{
}

IotMember::~IotMember()
{
    // The posted job holds a bare pointer to the manager, and m_aws is destroyed only after this
    // body, so waiting here keeps the pointer valid. The wait is limited to 30 seconds.
    XDispatch::global(QStringLiteral("MvCloud"))->wait(30000);
}

QString IotMember::roomThing() const
{
    return QStringLiteral("varo-mvl-room-test-") + m_roomId;
}

bool IotMember::authenticate()
{
    if (!cognito.listen())
        return false;
    // The endpoint and the server info must be set before the job is posted, because the job may
    // start at once.
    m_aws->setEndpointOverrideForTesting(cognito.url());
    m_aws->setServerInfo(certificateReply().value(QStringLiteral("cognito")).toObject());
    MvAwsManager *aws = m_aws.get();
    XDispatch::global(QStringLiteral("MvCloud"))->post(QStringLiteral("auth"), [aws] { aws->auth(false); });
    // Waiting for either outcome lets a refused authentication return immediately instead of using
    // up the 10 seconds.
    if (!QTest::qWaitFor([this] { return m_log->count(QStringLiteral("authFinished")) > 0; }, 10000))
        return false;
    return m_log->events().contains(QStringLiteral("authFinished true"));
}

bool IotMember::join()
{
    if (!authenticate())
        return false;
    const QString thing = roomThing();
    // Room R1 and member m1 give the client id "varo-mvl-room-test-R1-m1-0" and the thing
    // "varo-mvl-room-test-R1".
    m_aws->initIot(QStringLiteral("127.0.0.1"), thing + QLatin1Char('-') + m_memberId + QStringLiteral("-0"), thing);
    return QTest::qWaitFor([this] { return m_log->events().contains(QStringLiteral("iotConnected")); }, 10000);
}

QStringList IotMember::eventsFrom(int index) const
{
    return m_log->eventsFrom(index);
}
