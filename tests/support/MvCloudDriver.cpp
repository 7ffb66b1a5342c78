/*
 * Drives an MvAwsManager through login, room subscription, queue polling and publishing, and turns
 * its signals into text lines that tests can list and count. Server replies enter through
 * loadServerInfo, which stores the endpoints and posts the login to the "MvCloud" queue. A
 * successful refresh starts messaging by itself, while the result of a first login is only
 * recorded and passed on. Events, received bodies, outgoing messages and sequence numbers are
 * shared between threads under m_mutex, which is released before signals are emitted or jobs
 * posted.
 */
#include "MvCloudDriver.h"

#include "MvAwsManager.h"

#include <QJsonDocument>

namespace {

// QMap iterates in key order, so the text does not depend on the order of insertion: b=0 and a=1
// give "{a=1,b=0}".
QString mapText(const QMap<QString, int> &map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

MvCloudDriver::MvCloudDriver(QObject *parent)
    : QObject(parent)
    , m_aws(new MvAwsManager(this))
    , m_cloud(XDispatch::global(QStringLiteral("MvCloud")))
{
    connectSignals();
}

// Jobs on the queue capture this, so the poll and publish jobs are removed and the queue is waited
// for before the members they use are destroyed.
MvCloudDriver::~MvCloudDriver()
{
    m_cloud->remove(this, QStringLiteral("sqsTimer"));
    m_cloud->remove(this, QStringLiteral("SNS QUEUE"));
    m_cloud->wait(30000);
}

MvAwsManager *MvCloudDriver::aws() const
{
    return m_aws;
}

XDispatchPtr MvCloudDriver::cloudQueue() const
{
    return m_cloud;
}

void MvCloudDriver::connectSignals()
{
    connect(m_aws, &MvAwsManager::authFinished, this, [this](bool ok) {
        record(QStringLiteral("authFinished %1").arg(ok ? "true" : "false"));
        Q_EMIT authFinished(ok);
    });
    connect(m_aws, &MvAwsManager::refreshTokenFinished, this, [this](bool ok) {
        record(QStringLiteral("refreshTokenFinished %1").arg(ok ? "true" : "false"));
        if (ok) {
            startMessaging();
            // Messages that could not leave during the refresh go now.
            postPublishJob();
        }
        Q_EMIT refreshTokenFinished(ok);
    });
    connect(m_aws, &MvAwsManager::sqsMessageReceived, this, [this](const QStringList &bodies) {
        {
            // The bodies are stored before the event is recorded, so whoever reacts to
            // eventRecorded can already read them. The inner scope ends the lock because record()
            // takes the same mutex.
            QMutexLocker locker(&m_mutex);
            m_bodies.append(bodies);
        }
        record(QStringLiteral("sqsMessageReceived %1").arg(bodies.size()));
    });
    connect(m_aws, &MvAwsManager::screenFollowChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("screenFollowChanged ") + jsonText(obj)); });
    connect(m_aws, &MvAwsManager::raiseHandChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("raiseHandChanged ") + jsonText(obj)); });
    connect(m_aws, &MvAwsManager::allHandsDown, this, [this] { record(QStringLiteral("allHandsDown")); });
    connect(m_aws, &MvAwsManager::forbiddenHandUpChanged, this,
            [this](const QJsonObject &obj) { record(QStringLiteral("forbiddenHandUpChanged ") + jsonText(obj)); });
    connect(m_aws, &MvAwsManager::membersOnlineStateChanged, this, [this](const QMap<QString, int> &map) {
        record(QStringLiteral("membersOnlineStateChanged ") + mapText(map));
    });
    connect(m_aws, &MvAwsManager::membersEditableChanged, this, [this](const QMap<QString, int> &map) {
        record(QStringLiteral("membersEditableChanged ") + mapText(map));
    });
    connect(m_aws, &MvAwsManager::hostFound, this,
            [this](const QString &host) { record(QStringLiteral("hostFound ") + host); });
    connect(m_aws, &MvAwsManager::subscribedTopicDeleted, this, [this] {
        record(QStringLiteral("subscribedTopicDeleted"));
        // Polling stops before roomDeleted is emitted, so its listeners find the room already
        // left.
        leaveRoom();
        Q_EMIT roomDeleted();
    });
    connect(m_aws, &MvAwsManager::isUsingUserMarkChanged, this, [this](bool on) {
        record(QStringLiteral("isUsingUserMarkChanged %1").arg(on ? "true" : "false"));
    });
    connect(m_aws, &MvAwsManager::iotConnected, this, [this] { record(QStringLiteral("iotConnected")); });
    connect(m_aws, &MvAwsManager::iotDisconnected, this, [this] { record(QStringLiteral("iotDisconnected")); });
}

void MvCloudDriver::record(const QString &event)
{
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }
    // Emitted outside the lock, so a directly connected slot may call events() or count().
    Q_EMIT eventRecorded(event);
}

void MvCloudDriver::initAws()
{
    m_cloud->post(this, QStringLiteral("initApi"), [this] {
        m_aws->initApi();
        // The job runs on the cloud queue; the queued call makes initFinished come from the
        // driver's own thread.
        QMetaObject::invokeMethod(this, &MvCloudDriver::initFinished, Qt::QueuedConnection);
    });
}

// The reply's own result_code decides, and a missing one reads as 0 and fails. A refresh takes
// over only the token and keeps the topic, queue, endpoint and shadow group of the first login.
// True means that the login was posted; its outcome arrives through the manager's signals.
bool MvCloudDriver::loadServerInfo(const QJsonObject &reply, bool isRefresh)
{
    if (reply.value(QStringLiteral("result_code")).toInt() != 200) {
        qWarning().noquote() << "[FAIL] fail to get AWS credential Http result code:"
                             << reply.value(QStringLiteral("result_code")).toInt()
                             << "error:" << reply.value(QStringLiteral("message")).toString();
        return false;
    }
    const QJsonObject cognito = reply.value(QStringLiteral("cognito")).toObject();
    if (isRefresh) {
        m_aws->replaceServerToken(cognito.value(QStringLiteral("token")).toObject());
    } else {
        // Group 0 is a usable value, so a missing group becomes -1, which subscribeRoom refuses;
        // toInt() alone would give 0 for both.
        shadowGroup = reply.contains(QStringLiteral("shadow_group"))
                          ? reply.value(QStringLiteral("shadow_group")).toInt()
                          : -1;
        snsTopic = reply.value(QStringLiteral("sns_topic")).toString();
        sqsQueue = reply.value(QStringLiteral("sqs_queue")).toString();
        iotEndpoint = reply.value(QStringLiteral("iot_endpoint")).toString();
        m_aws->setServerInfo(cognito);
    }
    m_cloud->post(this, QStringLiteral("auth"), [this, isRefresh] { m_aws->auth(isRefresh); });
    return true;
}

// "test" is looked for first, so an address with both words counts as test, and one with neither
// as production. Room "42" on a test address gives a name ending in "test-42".
QString MvCloudDriver::roomThing() const
{
    const QString environment = apiUrl.contains(QLatin1String("test"))    ? QStringLiteral("test")
                                : apiUrl.contains(QLatin1String("stage")) ? QStringLiteral("stage")
                                                                          : QStringLiteral("production");
    return QStringLiteral("varo-mvl-room-") + environment + QLatin1Char('-') + roomId;
}

void MvCloudDriver::subscribeRoom()
{
    if (roomId.isEmpty() || memberId.isEmpty() || shadowGroup == -1) {
        qWarning().noquote() << "failed to subscribe room";
        return;
    }
    const QString thing = roomThing();
    // Member "7" in shadow group 0 appends "-7-0" to the thing name, so members of one room get
    // different client ids.
    const QString clientId = thing + QLatin1Char('-') + memberId + QLatin1Char('-') + QString::number(shadowGroup);
    m_aws->initIot(iotEndpoint, clientId, thing);
}

void MvCloudDriver::startMessaging()
{
    m_aws->initSnsClient();
    // A poll left from before a refresh is taken off first, so that the restart begins a fresh
    // interval. Without a queue address only publishing is set up.
    m_cloud->remove(this, QStringLiteral("sqsTimer"));
    if (!sqsQueue.isEmpty()) {
        m_aws->initSqsClient();
        m_polling = true;
        schedulePoll();
    }
}

void MvCloudDriver::schedulePoll()
{
    m_cloud->postUniqueLater(this, QStringLiteral("sqsTimer"), PollIntervalMs, [this] { poll(); });
}

void MvCloudDriver::poll()
{
    // A poll that was already running when leaveRoom cleared the flag may still schedule another;
    // that one ends here and the chain stops.
    if (!m_polling)
        return;
    m_aws->receiveMessage(sqsQueue);
    schedulePoll();
}

void MvCloudDriver::publishMessage(const QString &message)
{
    {
        QMutexLocker locker(&m_mutex);
        m_outgoing.append(message);
    }
    postPublishJob();
}

// One job is enough for many waiting messages, since publishNext posts the next job after each
// success.
void MvCloudDriver::postPublishJob()
{
    m_cloud->postUnique(this, QStringLiteral("SNS QUEUE"), [this] { publishNext(); });
}

// One message at a time, on "MvCloud": a message leaves the queue only once it was published;
// one that could not be published waits for the next job (the next message or a refresh).
void MvCloudDriver::publishNext()
{
    QString message;
    {
        QMutexLocker locker(&m_mutex);
        if (m_outgoing.isEmpty())
            return;
        message = m_outgoing.first();
    }
    // The message stays at the head of the queue, so it can still go out once a topic is known.
    if (snsTopic.isEmpty()) {
        qWarning().noquote() << "[FAIL] fail to publish SNS, SNS Arn Topic is empty.";
        return;
    }
    bool published = false;
    // The callback writes to a local variable by reference, so it has to run before publishFIFO
    // returns. Removing the first entry removes the message just sent, because other threads only
    // append.
    m_aws->publishFIFO(snsTopic, message, [this, &published](const QString &sequenceNumber) {
        QMutexLocker locker(&m_mutex);
        m_sequenceNumbers.append(sequenceNumber);
        m_outgoing.removeFirst();
        published = true;
    });
    // After a failure no job is posted here, which keeps a lasting error from turning into a busy
    // loop.
    if (published)
        postPublishJob();
}

void MvCloudDriver::refreshToken(const QJsonObject &reply)
{
    m_aws->resetCredentials();
    // This is the manager's own disconnect taking a bool, not QObject's. The old credentials and
    // connection are dropped before the new token is loaded.
    m_aws->disconnect(true);
    loadServerInfo(reply, true);
}

void MvCloudDriver::leaveRoom()
{
    // The flag is cleared before the timer is removed, so a poll that slips past the removal still
    // finds it false.
    m_polling = false;
    m_cloud->remove(this, QStringLiteral("sqsTimer"));
    m_aws->disconnect(false);
}

QStringList MvCloudDriver::events() const
{
    QMutexLocker locker(&m_mutex);
    return m_events;
}

// Matches by prefix: "authFinished" counts both outcomes, "authFinished true" only the successful
// logins.
int MvCloudDriver::count(const QString &prefix) const
{
    int n = 0;
    for (const QString &event : events()) {
        if (event.startsWith(prefix))
            ++n;
    }
    return n;
}

QStringList MvCloudDriver::receivedBodies() const
{
    QMutexLocker locker(&m_mutex);
    return m_bodies;
}

QStringList MvCloudDriver::sequenceNumbers() const
{
    QMutexLocker locker(&m_mutex);
    return m_sequenceNumbers;
}

// Includes a message whose publishing is under way, since it leaves the list only on success.
int MvCloudDriver::pendingMessages() const
{
    QMutexLocker locker(&m_mutex);
    return m_outgoing.size();
}
