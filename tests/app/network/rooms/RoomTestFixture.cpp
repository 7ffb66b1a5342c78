#include "RoomTestFixture.h"

#include "AwsStandIn.h"
#include "MvAwsManager.h"
#include "MvCloudManager.h"
#include "XEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

bool RoomServerFixture::start(const QByteArray &clientKey)
{
    server.setSigningKey(RoomTestKey);
    // The short circuit matters: the base URL is read only once listen() has succeeded.
    return server.listen() && loadEnv(server.baseUrl().toString(), clientKey);
}

bool RoomServerFixture::loadEnv(const QString &url, const QByteArray &key)
{
    const QString path = m_dir.filePath(QStringLiteral("rooms.env"));
    QFile file(path);
    // Truncating lets a later call replace the options of an earlier one in the same file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("<environment>\n<option key=\"mirvale.server.api.url\">" + url.toUtf8()
               + "</option>\n<option key=\"mirvale.server.api.url.test\">" + url.toUtf8()
               + "</option>\n<option key=\"mirvale.server.api.key\">" + key + "</option>\n</environment>\n");
    // Closing flushes the buffered text, which loadVars() then reads back by path.
    file.close();
    return XEnvironment::loadVars(path);
}

const QString RoomStack::FifoTopic = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room.fifo");

namespace {

const QString PoolId = QStringLiteral("eu-west-1:pool-of-the-rooms");
const QString LoginsProvider = QStringLiteral("cognito-idp.eu-west-1.amazonaws.com/pool");
const QString IdToken = QStringLiteral("id-token-of-the-room-server");
const QString QueuePrefix = QStringLiteral("https://sqs.eu-west-1.amazonaws.com/123456789012/member-");

}  // namespace

bool CompletionProbe::wait(int ms)
{
    // Events keep being processed while waiting, so completions due on this thread can still run.
    return QTest::qWaitFor([this] { return called; }, ms);
}

RoomStack::RoomStack() : aws(std::make_unique<AwsStandIn>()) {}

// Defined here because the unique_ptr needs the complete AwsStandIn, which the header only forward
// declares.
RoomStack::~RoomStack() = default;

bool RoomStack::start()
{
    if (!aws->listen() || !fixture.start())
        return false;
    aws->setIdentityPool(PoolId, LoginsProvider, IdToken);
    RoomServerStandIn::AwsSettings settings;
    settings.snsTopic = FifoTopic;
    settings.queuePrefix = QueuePrefix;
    // The pool and token handed to clients must equal those given to setIdentityPool() above.
    settings.cognito = {{QStringLiteral("info"), QJsonObject{{QStringLiteral("IdentityPoolId"), PoolId},
                                                             {QStringLiteral("Logins"), LoginsProvider},
                                                             {QStringLiteral("Region"), aws->region()}}},
                        {QStringLiteral("token"), QJsonObject{{QStringLiteral("IdToken"), IdToken}}}};
    fixture.server.setAws(aws.get(), settings);
    return true;
}

std::unique_ptr<MvCloudManager> RoomStack::makeManager(double timeScale)
{
    auto manager = std::make_unique<MvCloudManager>();
    manager->aws()->setEndpointOverrideForTesting(aws->url());
    manager->setTimeScaleForTesting(timeScale);
    return manager;
}

namespace {

bool authenticate(MvCloudManager &manager)
{
    // The spy exists before the request, so an authFinished emitted while the info is still
    // awaited is counted too.
    QSignalSpy auth(&manager, &MvCloudManager::authFinished);
    CompletionProbe info;
    manager.loadServerInfo(false, info.completion());
    if (!info.wait() || !info.ok)
        return false;
    return QTest::qWaitFor([&] { return !auth.isEmpty(); }, 10000) && auth.first().first().toBool();
}

}  // namespace

bool RoomStack::openRoom(MvCloudManager &host)
{
    host.setRoomType(QStringLiteral("C"));
    host.setNickname(QStringLiteral("Host"));
    CompletionProbe right;
    host.loadRoomHostInfo(right.completion());
    if (!right.wait() || !right.ok)
        return false;
    // The mode changes only once the right is granted, and before authentication starts.
    host.setMode(MvCloudManager::ModeBecomeHost);
    return authenticate(host);
}

bool RoomStack::joinRoom(MvCloudManager &member, const QString &roomId, const QString &name)
{
    member.setRoomType(QStringLiteral("C"));
    // The room id has to be in place before the client right for that room is requested.
    member.setRoomId(roomId);
    member.setNickname(name);
    CompletionProbe right;
    member.loadRoomClientInfo(right.completion());
    if (!right.wait() || !right.ok)
        return false;
    member.setMode(MvCloudManager::ModeBecomeClient);
    return authenticate(member);
}

QString RoomStack::queueUrl(const MvCloudManager &member)
{
    // A member with id m2 gets a URL ending in /member-m2.
    return QueuePrefix + member.memberId();
}

ReceivedBodies::ReceivedBodies(MvCloudManager &manager)
{
    // The direct connection runs the lambda in the emitting thread, hence the lock around the
    // append.
    m_connection = QObject::connect(manager.aws(), &MvAwsManager::sqsMessageReceived, manager.aws(),
                                    [this](const QStringList &bodies) {
                                        QMutexLocker locker(&m_mutex);
                                        m_bodies.append(bodies);
                                    }, Qt::DirectConnection);
}

ReceivedBodies::~ReceivedBodies()
{
    // The lambda holds this, so the connection must not outlive the object when the manager does.
    QObject::disconnect(m_connection);
}

QStringList ReceivedBodies::bodies() const
{
    QMutexLocker locker(&m_mutex);
    // The copy is made under the lock, so callers can keep it while more bodies arrive.
    return m_bodies;
}
