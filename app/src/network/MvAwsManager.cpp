/*
 * Logs in to AWS with temporary Cognito credentials and uses them for three channels: publishing
 * to SNS, polling an SQS queue and following device shadows over an IoT connection. auth() has to
 * succeed before the other clients can be built. The SNS and SQS clients are made when the IoT
 * connection comes up, and SNS also on a publish. m_lock guards the server info, the credentials
 * and the HTTP clients with their busy flags. The IoT members are used without it and must stay on
 * one thread, where a session number tells late completions that their connection is gone.
 */
#include "MvAwsManager.h"

#include "MvAwsCognitoClient.h"
#include "MvAwsHttp.h"
#include "MvAwsSnsClient.h"
#include "MvAwsSqsClient.h"
#include "MvMqttTestSeam.h"
#include "QAwsIoTClient.h"
#include "XEnvironment.h"
#include "XS.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

// A name identifies a pending job in m_jobs for both uniqueness and removal. The names must
// therefore differ from each other and from those made by fetchJobName(), or one job would cancel
// or block another.
const QString DisconnectIdentityJob = QStringLiteral("disconnectIdentity");
const QString DisconnectSnsJob = QStringLiteral("disconnectSns");
const QString DisconnectSqsJob = QStringLiteral("disconnectSqs");
const QString ScreenFollowJob = QStringLiteral("publishScreenFollow");
const QString UpdateDelta = QStringLiteral("update/delta");

// Derived from the same answer topic that keys m_fetches, so whoever ends a fetch can also find
// and remove its time-out job.
QString fetchJobName(const QString &answerTopic)
{
    return QStringLiteral("fetch ") + answerTopic;
}

// A missing member, a missing key and a value that is no string all come out as an empty string,
// so callers have just emptiness to test for.
QString stringAt(const QJsonObject &object, const char *member, const char *key)
{
    return object.value(QLatin1String(member)).toObject().value(QLatin1String(key)).toString();
}

// Gives an empty id when the message is no JSON object or has no room_id string.
QString roomIdOfMessage(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    return object.value(QStringLiteral("room_id")).toString();
}

// The request can succeed while single entries fail, so the two are checked apart. This is a free
// function that touches no manager, which lets it serve as a completion without any lifetime
// guard.
void logDeleteOutcome(const MvAwsSqsClient::DeleteBatchResult &result)
{
    if (!result.outcome.isSuccess()) {
        qWarning().noquote() << "[FAIL] get delete batch outcome failed, error:"
                             << result.outcome.errorMessage;
        return;
    }
    for (const QString &id : result.successful)
        qInfo().noquote() << "Successfully delete MessageId:" << id;
    for (const MvAwsSqsClient::DeleteFailure &failure : result.failed)
        qWarning().noquote() << "[FAIL] fail to delete MessageId:" << failure.id << failure.message;
}

}  // namespace

MvAwsManager::MvAwsManager(QObject *parent)
    : QObject(parent)
    , m_life(std::make_shared<Life>())
    , m_jobs(this)
{
    // Receive completions share this object and may keep it alive longer than the manager. Its
    // pointer, read under its mutex, is how they find out whether the manager still exists.
    m_life->manager = this;
    // Credentials come from the identity service only (our clients have no other source). The
    // environment is left alone: a manager can be made while media threads read it, and a change
    // to it then can crash them.
    QMqttProtocol::registerMetaTypes();
}

MvAwsManager::~MvAwsManager()
{
    // The order matters. Jobs capture this and go first, then completions on the network thread
    // are cut off, and after that the members they would have used can be torn down.
    m_jobs.removeAll();
    detachCompletions();
    // takeIotClient() has already cut the signals, so disconnecting does not call back into this
    // half-destroyed object. Waiters it queues have this object as context and are dropped with
    // it.
    if (QAwsIoTClient *client = takeIotClient()) {
        client->disconnectFromHost();
        delete client;
    }
    bool apiInitialized = false;
    {
        QMutexLocker locker(&m_lock);
        m_sqsClient.reset();
        m_snsClient.reset();
        m_identityClient.reset();
        apiInitialized = m_apiInitialized;
    }
    // Balances the one initApi() call of this manager and comes after the clients are reset. A
    // manager that never started the layer must not give up somebody else's share.
    if (apiInitialized)
        MvAwsHttp::shutdownApi();
}

void MvAwsManager::detachCompletions()
{
    // Waits for a completion that is running on the network thread; later ones find no manager.
    QMutexLocker locker(&m_life->mutex);
    m_life->manager = nullptr;
}

// ---- server info, layer, configuration ----

void MvAwsManager::setServerInfo(const QJsonObject &serverInfo)
{
    QMutexLocker locker(&m_lock);
    m_serverInfo = serverInfo;
}

void MvAwsManager::replaceServerToken(const QJsonObject &token)
{
    QMutexLocker locker(&m_lock);
    // Swaps the token object alone. Region, pool id and login name stay under "info", so a
    // following auth(true) uses the new token with the same identity pool.
    m_serverInfo.insert(QStringLiteral("token"), token);
}

QJsonObject MvAwsManager::serverInfo() const
{
    QMutexLocker locker(&m_lock);
    return m_serverInfo;
}

void MvAwsManager::initApi()
{
    // Builders on two threads may both find the layer not started; it starts once.
    std::call_once(m_apiOnce, [this] {
        MvAwsHttp::initApi(XEnvironment::homeDirPath() + QStringLiteral("/log/AWS-"));
        // Locked only after the layer has started, so isApiInitialized() cannot report true too
        // early and m_lock is not held during the start.
        QMutexLocker locker(&m_lock);
        m_apiInitialized = true;
    });
}

bool MvAwsManager::isApiInitialized() const
{
    QMutexLocker locker(&m_lock);
    return m_apiInitialized;
}

QString MvAwsManager::region() const
{
    QMutexLocker locker(&m_lock);
    return stringAt(m_serverInfo, "info", "Region");
}

MvAwsClientConfiguration MvAwsManager::getConfiguration() const
{
    MvAwsClientConfiguration configuration;
    // Read before m_lock is taken further down, because region() takes the same mutex itself and
    // would block on it.
    const QString region = this->region();
    // An empty or refused region is logged but does not stop the build: the configuration then
    // keeps the region it was constructed with.
    if (region.isEmpty()) {
        qWarning().noquote() << "[Fail] Cannot obtain Region from certificat/Info";
    } else if (!MvAwsClientConfiguration::isValidRegion(region)) {
        // The region becomes part of host names that receive signed requests.
        qWarning().noquote() << "[FAIL] region refused, not a region name";
    } else {
        configuration.region = region;
    }

    // The system is asked once with a general AWS address, and the first proxy it names serves the
    // client whatever its service. The lookup can be slow on some systems, so it runs while m_lock
    // is free.
    const QNetworkProxyQuery query(QUrl(QStringLiteral("https://aws.amazon.com/")),
                                   QNetworkProxyQuery::UrlRequest);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy) {
        const QNetworkProxy &proxy = proxies.first();
        qWarning().noquote() << "[Warning] Proxy detected, connect to proxy server:"
                             << proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
        configuration.proxyHost = proxy.hostName();
        configuration.proxyPort = proxy.port();
    }

    configuration.requestTimeoutMs = 25000;
    configuration.connectTimeoutMs = 30000;
    // A certificate bundle beside the application is used when it exists; otherwise caFile keeps
    // its default.
    const QString caFile = XEnvironment::applicationDirPath() + QStringLiteral("/cacert.pem");
    if (QFileInfo::exists(caFile))
        configuration.caFile = QFileInfo(caFile).absoluteFilePath();

    // The overrides are applied last so that they win over the values found above.
    QMutexLocker locker(&m_lock);
    if (m_endpointOverride.isValid())
        configuration.setEndpointOverride(m_endpointOverride);
    if (!m_caFileOverride.isEmpty())
        configuration.caFile = m_caFileOverride;
    return configuration;
}

void MvAwsManager::setEndpointOverrideForTesting(const QUrl &baseUrl, const QString &caFile)
{
    QMutexLocker locker(&m_lock);
    // Read by getConfiguration(), so it affects clients built afterwards. An invalid URL or an
    // empty path switches the respective override off.
    m_endpointOverride = baseUrl;
    m_caFileOverride = caFile;
}

MvAwsJobQueue &MvAwsManager::jobs()
{
    return m_jobs;
}

// ---- credentials ----

void MvAwsManager::initIdentityClient()
{
    if (!isApiInitialized())
        initApi();
    const MvAwsClientConfiguration configuration = getConfiguration();
    // The configuration was made without the lock, so two callers can get this far together. The
    // test under the lock lets the first one store its client and the second one leave it alone.
    QMutexLocker locker(&m_lock);
    if (m_identityClient)
        return;
    m_identityClient = std::make_shared<MvAwsCognitoClient>(configuration);
    // Marks the client as a new one, so that a release put off for its predecessor does not hit
    // it; see retryReleaseLater().
    ++m_identityGeneration;
}

// Runs both identity requests in the calling thread: the login is turned into an identity id, and
// the id into temporary credentials. Each way out passes through finishAuth(), so a call ends with
// one signal and a lowered busy flag.
void MvAwsManager::auth(bool isRefresh)
{
    {
        QMutexLocker locker(&m_lock);
        // Raised before the client is fetched, so that a disconnectIdentity() from another thread
        // waits and retries instead of releasing the client between the two requests.
        m_identityBusy = true;
    }
    initIdentityClient();

    std::shared_ptr<MvAwsCognitoClient> client;
    QString poolId;
    MvAwsCognitoClient::Logins logins;
    {
        QMutexLocker locker(&m_lock);
        // The local pointer keeps the client alive through both requests, which take too long to
        // hold m_lock.
        client = m_identityClient;
        poolId = stringAt(m_serverInfo, "info", "IdentityPoolId");
        // The identity service takes logins as a map from the provider's name to the token that
        // provider issued.
        logins.insert(stringAt(m_serverInfo, "info", "Logins"),
                      stringAt(m_serverInfo, "token", "IdToken"));
    }
    if (!client) {
        finishAuth(isRefresh, false);
        return;
    }

    const MvAwsCognitoClient::GetIdResult identity = client->getId(poolId, logins);
    if (!identity.outcome.isSuccess() || identity.identityId.isEmpty()) {
        finishAuth(isRefresh, false);
        return;
    }
    const MvAwsCognitoClient::CredentialsResult result =
        client->getCredentialsForIdentity(identity.identityId, logins);
    if (!result.outcome.isSuccess()) {
        qWarning().noquote() << "[FAIL] getCredentials failed, error:" << result.outcome.errorMessage;
        finishAuth(isRefresh, false);
        return;
    }
    if (!result.credentials.isUsable()) {
        // Credentials that are expired on arrival would only be refused by every service.
        qWarning().noquote() << "[FAIL] getCredentials failed, error: the credentials are expired";
        finishAuth(isRefresh, false);
        return;
    }
    {
        // Stored credentials are replaced only at this point; every failure above leaves the
        // earlier ones in place.
        QMutexLocker locker(&m_lock);
        m_credentials = result.credentials;
    }
    finishAuth(isRefresh, true);
}

void MvAwsManager::finishAuth(bool isRefresh, bool ok)
{
    // Emitted without m_lock, so a directly connected slot may call back into the manager. The
    // busy flag is still up at that moment: a slot that releases the identity client gets a
    // delayed retry.
    if (isRefresh)
        Q_EMIT refreshTokenFinished(ok);
    else
        Q_EMIT authFinished(ok);
    QMutexLocker locker(&m_lock);
    m_identityBusy = false;
}

void MvAwsManager::resetCredentials()
{
    QMutexLocker locker(&m_lock);
    m_credentials.clear();
}

MvAwsCredentials MvAwsManager::currentCredentials() const
{
    QMutexLocker locker(&m_lock);
    return m_credentials;
}

bool MvAwsManager::hasUsableCredentials() const
{
    return currentCredentials().isUsable();
}

// ---- releases ----

void MvAwsManager::disconnect(bool force)
{
    // Each of the three releases decides for itself whether to act now or to come back later, so
    // clients may outlive this call by one or more retry delays.
    disconnectIdentity();
    disconnectSns();
    // force matters to SQS alone and releases the client even while a receive is running.
    disconnectSqs(force);
    if (m_iotClient) {
        // Requests still waiting fail as the session ends; nothing follows from them any more.
        ++m_iotSession;
        // Cleared by hand because the new session number makes guarded() drop the completions that
        // would have done it. The client object stays here until its disconnected signal reaches
        // onAwsClientDisconnected().
        m_pendingSubscriptions.clear();
        endAllFetches();
        m_iotClient->disconnectFromHost();
    }
}

void MvAwsManager::disconnectIdentity()
{
    // Declared before the locker and therefore destroyed after it: if this was the last reference,
    // the client's destructor runs while m_lock is free. The other two releases rely on the same
    // order.
    std::shared_ptr<MvAwsCognitoClient> released;
    QMutexLocker locker(&m_lock);
    if (retryReleaseLater(locker, m_identityBusy, m_identityGeneration, DisconnectIdentityJob,
                          [this] { disconnectIdentity(); }))
        return;
    released = std::move(m_identityClient);
    locker.unlock();
    // A retry left over from an earlier attempt has nothing more to do once the client is
    // released.
    m_jobs.remove(DisconnectIdentityJob);
}

void MvAwsManager::disconnectSns()
{
    std::shared_ptr<MvAwsSnsClient> released;
    QMutexLocker locker(&m_lock);
    if (retryReleaseLater(locker, m_snsBusy, m_snsGeneration, DisconnectSnsJob,
                          [this] { disconnectSns(); }))
        return;
    released = std::move(m_snsClient);
    locker.unlock();
    m_jobs.remove(DisconnectSnsJob);
}

void MvAwsManager::disconnectSqs(bool force)
{
    std::shared_ptr<MvAwsSqsClient> released;
    QMutexLocker locker(&m_lock);
    // With force the client goes although a receive may be under way. Its completion then finds no
    // client, hands the messages on and leaves them undeleted. The retry passes false, as it
    // exists only to wait for the receive.
    if (retryReleaseLater(locker, m_sqsReceiving && !force, m_sqsGeneration, DisconnectSqsJob,
                          [this] { disconnectSqs(false); }))
        return;
    released = std::move(m_sqsClient);
    locker.unlock();
    m_jobs.remove(DisconnectSqsJob);
}

// Returns false with the lock still held, so the caller takes the client out in the same critical
// section in which inUse was read. Returns true with the lock released and a retry pending, and
// the caller must then leave at once. generation is a reference to a member, because the job has
// to read its value at the time it runs.
bool MvAwsManager::retryReleaseLater(QMutexLocker<QMutex> &locker, bool inUse,
                                     const quint64 &generation, const QString &job,
                                     std::function<void()> release)
{
    if (!inUse)
        return false;
    const quint64 posted = generation;
    locker.unlock();
    // Repeated disconnects share one retry through the unique name. If it was posted at generation
    // 3 and a new client has raised the number to 4 by the time it runs, it does nothing; if the
    // number is still 3, release() tests the busy flag afresh.
    m_jobs.postUniqueLater(job, RetryDelayMs, [this, &generation, posted, release] {
        {
            // A client built after this retry was posted is not the one it was meant for.
            QMutexLocker retryLocker(&m_lock);
            if (generation != posted)
                return;
        }
        release();
    });
    return true;
}

bool MvAwsManager::hasIdentityClient() const
{
    QMutexLocker locker(&m_lock);
    return bool(m_identityClient);
}

bool MvAwsManager::hasSnsClient() const
{
    QMutexLocker locker(&m_lock);
    return bool(m_snsClient);
}

bool MvAwsManager::hasSqsClient() const
{
    QMutexLocker locker(&m_lock);
    return bool(m_sqsClient);
}

// ---- SNS and SQS ----

void MvAwsManager::initSnsClient()
{
    if (!isApiInitialized())
        initApi();
    {
        // This first test spares the proxy lookup and file check in getConfiguration() when there
        // is nothing to build. An existing client is kept even if the stored credentials have
        // changed since; disconnectSns() makes room for a new one.
        QMutexLocker locker(&m_lock);
        if (m_snsClient || !m_credentials.isUsable())
            return;
    }
    const MvAwsClientConfiguration configuration = getConfiguration();
    QMutexLocker locker(&m_lock);
    // Tested again because m_lock was free while the configuration was made: another thread may
    // have built a client or reset the credentials.
    if (m_snsClient || !m_credentials.isUsable())
        return;
    m_snsClient = std::make_shared<MvAwsSnsClient>(configuration, m_credentials);
    ++m_snsGeneration;
}

// Built in the same two steps as the SNS client. receiveMessage() never creates a client, so
// polling stays idle until this has run with usable credentials.
void MvAwsManager::initSqsClient()
{
    if (!isApiInitialized())
        initApi();
    {
        QMutexLocker locker(&m_lock);
        if (m_sqsClient || !m_credentials.isUsable())
            return;
    }
    const MvAwsClientConfiguration configuration = getConfiguration();
    QMutexLocker locker(&m_lock);
    if (m_sqsClient || !m_credentials.isUsable())
        return;
    m_sqsClient = std::make_shared<MvAwsSqsClient>(configuration, m_credentials);
    ++m_sqsGeneration;
}

MvAwsSnsClient::PublishResult
MvAwsManager::publishWithCurrentClient(const MvAwsSnsClient::PublishRequest &request)
{
    {
        QMutexLocker locker(&m_lock);
        // Makes disconnectSns() wait and retry while the request is out, since m_lock cannot be
        // held for its whole duration.
        m_snsBusy = true;
    }
    initSnsClient();
    std::shared_ptr<MvAwsSnsClient> client;
    {
        QMutexLocker locker(&m_lock);
        // Still null when initSnsClient() found no usable credentials; the request then ends as a
        // local failure and nothing is sent.
        client = m_snsClient;
    }
    MvAwsSnsClient::PublishResult result;
    if (!client) {
        result.outcome = MvAwsOutcome::failure(QLatin1String(MvAwsOutcome::MissingCredentials),
                                               QStringLiteral("no usable credentials"));
    } else if (!client->credentials().isUsable()) {
        // Never send what the service would refuse: the owner refreshes the credentials.
        result.outcome = MvAwsOutcome::failure(QLatin1String(MvAwsOutcome::ExpiredCredentials),
                                               QStringLiteral("the credentials are expired"));
    } else {
        result = client->publish(request);
    }
    {
        QMutexLocker locker(&m_lock);
        m_snsBusy = false;
    }
    return result;
}

void MvAwsManager::publishFIFO(const QString &topicArn, const QString &message,
                               const PublishCallback &callback)
{
    // With a fresh id per call, SNS takes a repeated call for a new message. A caller that retries
    // needs the overload with its own deduplicationId.
    publishFIFO(topicArn, message, XS::makeUuid(), callback);
}

// Publishes twice: to the FIFO topic, which assigns the sequence number, and then to the standard
// topic with that number inside the message. accepted runs after the first step and callback after
// the second. failure runs for whichever step fails, so it can still follow accepted. All of them
// run in the calling thread before this returns.
void MvAwsManager::publishFIFO(const QString &topicArn, const QString &message,
                               const QString &deduplicationId, const PublishCallback &callback,
                               const PublishFailure &failure, const PublishCallback &accepted)
{
    MvAwsSnsClient::PublishRequest request;
    request.topicArn = topicArn;
    request.message = message;
    // A FIFO topic keeps order within a message group, so messages of one room stay in sequence
    // without holding up other rooms.
    request.messageGroupId = roomIdOfMessage(message);
    request.messageDeduplicationId = deduplicationId.isEmpty() ? XS::makeUuid() : deduplicationId;
    MvAwsSnsClient::PublishResult result = publishWithCurrentClient(request);
    // A success without a number is turned into a failure, because the standard copy could not be
    // numbered.
    if (result.outcome.isSuccess() && result.sequenceNumber.isEmpty()) {
        result.outcome = MvAwsOutcome::failure(QLatin1String(MvAwsOutcome::MalformedReply),
                                               QStringLiteral("no SequenceNumber in the reply"));
    }
    if (!result.outcome.isSuccess()) {
        qWarning().noquote() << "[FAIL] publish FIFO failed, error:" << result.outcome.errorMessage;
        // The argument tells the caller whether trying again is pointless (true) or may help
        // (false).
        if (failure)
            failure(isPermanentRefusal(result.outcome));
        return;
    }
    qWarning().noquote() << QStringLiteral("Publish message success, MessageId : %1, SN : %2")
                                .arg(result.messageId, result.sequenceNumber);
    if (accepted)
        accepted(result.sequenceNumber);
    publishStandard(topicArn, message, result.sequenceNumber, callback, failure);
}

void MvAwsManager::publishStandard(const QString &topicArn, const QString &message,
                                   const QString &sequenceNumber, const PublishCallback &callback,
                                   const PublishFailure &failure)
{
    // The number has to go inside the JSON, so the message is parsed and written again. Key order
    // and spacing may differ from the text sent to the FIFO topic.
    QJsonObject body = QJsonDocument::fromJson(message.toUtf8()).object();
    body.insert(QStringLiteral("sequence_number"), sequenceNumber);
    MvAwsSnsClient::PublishRequest request;
    request.topicArn = MvAwsSnsClient::standardTopicArn(topicArn);
    request.message = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    const MvAwsSnsClient::PublishResult result = publishWithCurrentClient(request);
    // By now the FIFO topic has accepted the message. Starting over with a new deduplicationId
    // would put it there a second time.
    if (!result.outcome.isSuccess()) {
        qWarning().noquote() << "[FAIL] publish standard failed, error:"
                             << result.outcome.errorMessage;
        if (failure)
            failure(isPermanentRefusal(result.outcome));
        return;
    }
    if (callback)
        callback(sequenceNumber);
}

// A 4xx answer refuses the message itself, except where it speaks of authorisation, expired
// credentials, the clock or throttling: those pass once the credentials are renewed or the
// service has caught up.
bool MvAwsManager::isPermanentRefusal(const MvAwsOutcome &outcome)
{
    // Only 4xx can be permanent: without an HTTP answer, or with a 5xx, the message itself was not
    // judged. A 400 with code "InvalidParameter" gives true, while a 400 with "ExpiredToken" and a
    // 503 give false.
    if (outcome.isSuccess() || outcome.httpStatus < 400 || outcome.httpStatus >= 500)
        return false;
    if (outcome.httpStatus == 401 || outcome.httpStatus == 403 || outcome.httpStatus == 429)
        return false;
    static const char *const transient[] = {"Auth", "Expired", "Throttl", "Signature", "Token",
                                            "TooSkewed", "Credential"};
    for (const char *word : transient) {
        // Word stems are matched anywhere in the code, so "Throttl" covers both "Throttling" and
        // "ThrottledException".
        if (outcome.errorCode.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Allows one receive at a time. m_sqsReceiving is raised here and lowered at the end of
// onReceiveFinished(); polls that come in between return without a word.
void MvAwsManager::receiveMessage(const QString &queueUrl)
{
    std::shared_ptr<MvAwsSqsClient> client;
    {
        QMutexLocker locker(&m_lock);
        if (!m_sqsClient || m_sqsReceiving)
            return;
        // The exchange stores the current generation and yields the one stored before. For a
        // client of generation 2 the first refusal finds another number and logs, later ones find
        // 2 and stay silent, and a client of generation 3 may log again.
        if (!m_sqsClient->credentials().isUsable()) {
            // Said once per client: the poll asks five times a second until the refresh.
            const bool logged = std::exchange(m_expiryLoggedGeneration, m_sqsGeneration) == m_sqsGeneration;
            locker.unlock();
            if (!logged)
                qWarning().noquote() << "[FAIL] receive message refused, the credentials are expired";
            return;
        }
        m_sqsReceiving = true;
        client = m_sqsClient;
    }
    MvAwsSqsClient::ReceiveRequest request;
    request.queueUrl = queueUrl;
    // Ten is the most SQS returns at once and also the most it deletes in one batch, so a single
    // delete request can cover a whole receive. The wait of 3 seconds makes it a long poll and
    // lies well below the request time-out of 25 seconds.
    request.maxNumberOfMessages = 10;
    request.waitTimeSeconds = 3;
    // The completion captures this shared object and not the manager, which may be destroyed
    // before the reply comes.
    const std::shared_ptr<Life> life = m_life;
    client->receiveMessageAsync(request, [life, queueUrl](const MvAwsSqsClient::ReceiveResult &result) {
        // Held until the handler ends, so the destructor waits in detachCompletions() and the
        // manager cannot vanish halfway through.
        QMutexLocker lifeLocker(&life->mutex);
        MvAwsManager *manager = life->manager;
        if (!manager)
            return;
        // A failed receive is logged and still goes on to onReceiveFinished(), which lowers the
        // flag. Returning here would block every later poll.
        if (!result.outcome.isSuccess())
            qWarning().noquote() << "[FAIL] receive message failed, error:" << result.outcome.errorMessage;
        QList<QString> bodies;
        QList<QPair<QString, QString>> entries;
        for (const MvAwsSqsClient::Message &message : result.messages) {
            bodies.append(message.body);
            entries.append({message.messageId, message.receiptHandle});
        }
        manager->onReceiveFinished(queueUrl, bodies, entries);
    });
}

void MvAwsManager::onReceiveFinished(const QString &queueUrl, const QList<QString> &bodies,
                                     const QList<QPair<QString, QString>> &deleteEntries)
{
    if (!bodies.isEmpty()) {
        // Handed on first: a message is deleted only once the room layer has it, also when the
        // client was released meanwhile (then the queue sends it again later, and the room layer
        // drops what it already applied).
        Q_EMIT sqsMessageReceived(bodies);
        std::shared_ptr<MvAwsSqsClient> client;
        {
            // Read again after the signal, as a slot or another thread may have released the
            // client in the meantime.
            QMutexLocker locker(&m_lock);
            client = m_sqsClient;
        }
        if (client) {
            QList<MvAwsSqsClient::DeleteEntry> entries;
            for (const auto &entry : deleteEntries)
                entries.append({entry.first, entry.second});
            client->deleteMessageBatchAsync(queueUrl, entries, &logDeleteOutcome);
        } else {
            qInfo().noquote() << "SQS client released during the receive:" << bodies.size()
                              << "messages handed on, not deleted";
        }
    }
    // Lowered last, and for an empty receive too. An unforced disconnectSqs() therefore waits
    // until the delete request has been handed to the client.
    QMutexLocker locker(&m_lock);
    m_sqsReceiving = false;
}

// ---- IoT connection ----

bool MvAwsManager::isValidIotEndpoint(const QString &endpoint)
{
    // The whole name must match, in lower case. Each label has 1 to 63 characters (1 + 61 + 1 at
    // most) and neither starts nor ends with a hyphen. At least one label must precede the AWS
    // domain, and a name that merely contains that domain with other text after it is refused.
    static const QRegularExpression awsHost(QStringLiteral(
        "^([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\\.)+amazonaws\\.com(\\.cn)?$"));
    if (awsHost.match(endpoint).hasMatch())
        return true;
    // Another scheme or port than the usual wss on 443 shows that the test seam is in use; only
    // then are local brokers accepted.
    const bool testBroker = MvMqttTestSeam::scheme() != QLatin1String("wss")
                            || MvMqttTestSeam::port() != 443;
    if (!testBroker)
        return false;
    // Text that is no IP address gives a null QHostAddress, which is not loopback, so the one host
    // name accepted here is "localhost".
    const QHostAddress address(endpoint);
    return address.isLoopback() || endpoint == QLatin1String("localhost");
}

void MvAwsManager::initIot(const QString &endpoint, const QString &clientId,
                           const QString &roomThingName)
{
    if (!isApiInitialized())
        initApi();
    // All checks come before the old client is taken down, so a refused call leaves a running
    // connection as it was. The local copy makes sure that the credentials checked are the ones
    // used to connect.
    const MvAwsCredentials credentials = currentCredentials();
    if (credentials.accessKeyId.isEmpty()) {
        qWarning().noquote() << "empty credential, init AWS IoT failed";
        return;
    }
    if (!credentials.isUsable()) {
        qWarning().noquote() << "[FAIL] init AWS IoT refused, the credentials are expired";
        return;
    }
    if (!MvShadowDocuments::isValidRoomThing(roomThingName)) {
        qWarning().noquote() << "[FAIL] init AWS IoT refused, not a room thing name:" << roomThingName;
        return;
    }
    const QString region = this->region();
    if (!MvAwsClientConfiguration::isValidRegion(region)) {
        qWarning().noquote() << "[FAIL] init AWS IoT refused, not a region name:" << region;
        return;
    }
    if (!isValidIotEndpoint(endpoint)) {
        qWarning().noquote() << "[FAIL] init AWS IoT refused, not an AWS IoT endpoint:" << endpoint;
        return;
    }

    // The old client's signals are cut before it disconnects, so its end is not mistaken for the
    // end of the new connection. deleteLater() is used because this may run inside one of its own
    // signals.
    if (QAwsIoTClient *old = takeIotClient()) {
        old->disconnectFromHost();
        old->deleteLater();
    }
    m_iotClient = new QAwsIoTClient(clientId);
    connect(m_iotClient, &QAwsIoTClient::connected, this, &MvAwsManager::onAwsClientConnected);
    connect(m_iotClient, &QAwsIoTClient::disconnected, this, &MvAwsManager::onAwsClientDisconnected);
    connect(m_iotClient, &QAwsIoTClient::error, this, &MvAwsManager::onAwsClientError);
    connect(m_iotClient, &QAwsIoTClient::messageReceived, this, &MvAwsManager::onIotMessageReceived);

    // Set after takeIotClient(), which clears these names, and before connecting, because
    // onAwsClientConnected() builds its topics from them.
    m_roomThing = roomThingName;
    m_thingEnvironment = MvShadowDocuments::environmentOf(roomThingName);
    m_thingRoomId = MvShadowDocuments::roomIdOf(roomThingName);
    m_iotClient->connectToHost(endpoint, region, QString(), QByteArray(),
                               QDateTime::currentMSecsSinceEpoch(), credentials.accessKeyId,
                               credentials.secretKey, credentials.sessionToken);
}

// Detaches the IoT client and everything of its session: names, topics, fetches. Completions
// the client still runs later find another session and do nothing.
QAwsIoTClient *MvAwsManager::takeIotClient()
{
    // The member is emptied first, so whatever runs from here on already sees no connection. The
    // caller owns the returned client, which is null if there was none, and has to disconnect and
    // delete it.
    QAwsIoTClient *client = std::exchange(m_iotClient, nullptr);
    // Qualified because the class has a disconnect() of its own, which hides the one of QObject.
    if (client)
        QObject::disconnect(client, nullptr, this, nullptr);
    ++m_iotSession;
    m_roomThing.clear();
    m_thingEnvironment.clear();
    m_thingRoomId.clear();
    m_subscribedTopics.clear();
    m_pendingSubscriptions.clear();
    endAllFetches();
    return client;
}

bool MvAwsManager::hasIotClient() const
{
    return m_iotClient != nullptr;
}

QString MvAwsManager::roomThing() const
{
    return m_roomThing;
}

QSet<QString> MvAwsManager::subscribedTopics() const
{
    return m_subscribedTopics;
}

void MvAwsManager::onAwsClientConnected()
{
    // Ignores a signal from a client that has been replaced. As the test relies on sender(), this
    // slot has to be reached through the signal and not by a direct call.
    if (sender() != m_iotClient)
        return;
    qInfo().noquote() << "AWS IoT connected";
    // A slot on iotConnected() may disconnect or start another connection. Either changes the
    // session number, and the subscriptions below would then belong to the wrong session.
    const quint64 session = m_iotSession;
    Q_EMIT iotConnected();
    if (session != m_iotSession)
        return;
    initSnsClient();
    initSqsClient();

    // Subscribed without a fetch: only the deletion event matters here, and there is no current
    // content to ask for.
    subscribeTopic(MvShadowDocuments::deleteAcceptedTopic(
                       MvShadowDocuments::roomGroupThing(m_roomThing, 0)),
                   "Fail to subscribe");
    subscribeAndGetCurrentContent(MvShadowDocuments::collaborationThing(m_thingEnvironment, m_thingRoomId));
    subscribeAndGetCurrentContent(MvShadowDocuments::screenFollowThing(m_thingEnvironment, m_thingRoomId));
    subscribeAndGetCurrentContent(MvShadowDocuments::raiseHandThing(m_thingEnvironment, m_thingRoomId));
    subscribeAndGetCurrentContent(MvShadowDocuments::forbiddenHandUpThing(m_thingEnvironment, m_thingRoomId));
    // Group 0 is the one group known from the start. Others come in through the shadowGroupsFound
    // handler, which calls the same method with their numbers.
    subscribeShadowDelta({0});
}

void MvAwsManager::onAwsClientDisconnected()
{
    if (sender() != m_iotClient)
        return;
    qInfo().noquote() << "AWS IoT disconnected";
    // Released from within its own signal: deleted once the signal has been delivered.
    if (QAwsIoTClient *client = takeIotClient())
        client->deleteLater();
    // Emitted last, when all session state is cleared, so a slot may call initIot() right away.
    Q_EMIT iotDisconnected();
}

void MvAwsManager::onAwsClientError(QMqttProtocol::Error error, const QString &message)
{
    // Logged without touching the session; cleaning up is left to the disconnected signal.
    qInfo().noquote() << "AWS IoT error:" << error << message;
}

void MvAwsManager::onIotMessageReceived(const QString &topic, const QByteArray &payload)
{
    if (sender() != m_iotClient)
        return;
    // A topic counts from the moment the broker has confirmed it. Messages for one that is still
    // pending or already dropped are not routed.
    if (!m_subscribedTopics.contains(topic)) {
        qWarning().noquote() << "[FAIL] shadow message dropped, topic not subscribed:" << topic;
        return;
    }
    // Routing can end the session, for instance when the room was deleted. The number is compared
    // afterwards so that no fetch of a newer session is finished by this message.
    const quint64 session = m_iotSession;
    QJsonObject state;
    if (MvShadowDocuments::parseState(payload, &state))
        routeShadowMessage(topic, state);
    else
        qWarning().noquote() << "[FAIL] shadow message dropped, payload is no JSON object:" << topic;
    // The answer to a get ends its fetch (a broken answer too: no other will come).
    if (session == m_iotSession && m_fetches.contains(topic))
        finishFetch(topic);
}

void MvAwsManager::routeShadowMessage(const QString &topic, const QJsonObject &state)
{
    const MvShadowDocuments::Handlers handlers = shadowHandlers();
    // The first match wins, and a topic that matches no branch is ignored without a log.
    if (topic.contains(QLatin1String("collaboration")))
        MvShadowDocuments::handleCollaborationShadow(topic, state, handlers);
    else if (topic.contains(QLatin1String("screen_follow")))
        MvShadowDocuments::handleScreenFollowShadow(topic, state, handlers);
    else if (topic.contains(QLatin1String("raise_hand")))
        MvShadowDocuments::handleRaiseHandShadow(topic, state, handlers);
    else if (topic.contains(QLatin1String("forbidden_hand_up")))
        MvShadowDocuments::handleForbiddenHandUpShadow(topic, state, handlers);
    else if (!m_roomThing.isEmpty() && topic.contains(m_roomThing))
        MvShadowDocuments::handleRoomShadow(topic, state, m_roomThing, handlers);
}

// The handlers turn parsed changes into signals, except for two that act on the manager:
// shadowGroupsFound adds subscriptions, and roomDeleted tears the connection down.
MvShadowDocuments::Handlers MvAwsManager::shadowHandlers()
{
    MvShadowDocuments::Handlers handlers;
    handlers.membersEditableChanged = [this](const MemberMap &map) { Q_EMIT membersEditableChanged(map); };
    handlers.screenFollowChanged = [this](const QJsonObject &obj) { Q_EMIT screenFollowChanged(obj); };
    handlers.raiseHandChanged = [this](const QJsonObject &obj) { Q_EMIT raiseHandChanged(obj); };
    handlers.allHandsDown = [this] { Q_EMIT allHandsDown(); };
    handlers.forbiddenHandUpChanged = [this](const QJsonObject &obj) { Q_EMIT forbiddenHandUpChanged(obj); };
    handlers.hostFound = [this](const QString &hostId) { Q_EMIT hostFound(hostId); };
    handlers.shadowGroupsFound = [this](const QList<int> &groups) { subscribeShadowDelta(groups); };
    handlers.membersOnlineStateChanged = [this](const MemberMap &map) { Q_EMIT membersOnlineStateChanged(map); };
    handlers.isUsingUserMarkChanged = [this](bool on) { Q_EMIT isUsingUserMarkChanged(on); };
    handlers.roomDeleted = [this] { roomDeleted(); };
    return handlers;
}

void MvAwsManager::roomDeleted()
{
    // The room is closed: let go of everything before the room layer hears of it.
    disconnect(false);
    Q_EMIT subscribedTopicDeleted();
}

// Wraps a completion so that it runs only while the manager exists and the session is unchanged. A
// subscribe issued in session 4 is dropped without a call if its answer comes in session 5. Code
// that ends a session must therefore clear pending state and tell waiters itself.
std::function<void(bool)> MvAwsManager::guarded(std::function<void(bool)> completion)
{
    QPointer<MvAwsManager> self(this);
    const quint64 session = m_iotSession;
    return [self, session, completion = std::move(completion)](bool ok) {
        if (!self || self->m_iotSession != session)
            return;
        completion(ok);
    };
}

void MvAwsManager::subscribeTopic(const QString &topic, const char *failureText)
{
    if (!m_iotClient || topic.isEmpty())
        return;
    // Noted before the request goes out, so that isFollowingOrFetching() sees it and the
    // completion finds something to remove even if it runs at once.
    m_pendingSubscriptions.insert(topic);
    // failureText is captured as a bare pointer and read when the answer comes, so it must be a
    // string literal or live as long.
    m_iotClient->subscribe(topic, guarded([this, topic, failureText](bool ok) {
        m_pendingSubscriptions.remove(topic);
        if (ok)
            m_subscribedTopics.insert(topic);
        else
            qWarning().noquote() << failureText << topic;
    }));
}

void MvAwsManager::publishIot(const QString &topic, const QByteArray &payload,
                              const std::function<void(bool)> &completion)
{
    if (!m_iotClient) {
        qWarning().noquote() << "Fail to publish: IoT is not connected";
        // Called directly, before publishIot() returns, and without a test for emptiness: callers
        // must pass a callable completion and be ready for it to run at once. If the session ends
        // during a publish, it is not called at all.
        completion(false);
        return;
    }
    m_iotClient->publish(topic, payload, guarded([topic, completion](bool ok) {
        if (!ok)
            qWarning().noquote() << "Fail to publish:" << topic;
        completion(ok);
    }));
}

void MvAwsManager::publishIotMessage(const QString &topic, const QByteArray &payload,
                                     const Callback &callback)
{
    publishIot(topic, payload, [callback](bool ok) {
        // The callback hears of success only; a failure shows up in the log of publishIot().
        if (ok && callback)
            callback();
    });
}

// ---- fetching and following shadows ----

bool MvAwsManager::isFollowingOrFetching(const QString &thing) const
{
    // Covers the three stages of following: delta topic confirmed, delta topic requested, and
    // fetch still running, whose delta topic may not have been requested yet.
    const QString delta = MvShadowDocuments::deltaTopic(thing);
    return m_subscribedTopics.contains(delta) || m_pendingSubscriptions.contains(delta)
           || m_fetches.contains(MvShadowDocuments::getAcceptedTopic(thing));
}

void MvAwsManager::subscribeAndGetCurrentContent(const QString &thing)
{
    fetchShadow(thing, true, {});
}

void MvAwsManager::subscribeShadowDelta(const QList<int> &groups)
{
    if (m_roomThing.isEmpty())
        return;
    QSet<int> seen;
    for (const int group : groups) {
        // Repeats are skipped before the limit is tested and so do not use it up: {0, 1, 1, 2}
        // counts as three groups.
        if (seen.contains(group))
            continue;
        if (seen.size() >= MaxShadowGroups) {
            qInfo().noquote() << "[SKIP] room groups beyond" << MaxShadowGroups << "not followed";
            break;
        }
        seen.insert(group);
        const QString thing = MvShadowDocuments::roomGroupThing(m_roomThing, group);
        // Groups reported again cost nothing, because a thing already followed or being fetched is
        // passed over.
        if (!isFollowingOrFetching(thing))
            fetchShadow(thing, true, {});
    }
}

// Fetch once, then follow: the answer topic is subscribed first; once the broker confirmed it,
// the delta topic is subscribed (so that no change after the get is missed) and the get is
// published. The answer topic is dropped when the answer came, or after FetchTimeoutMs.
void MvAwsManager::fetchShadow(const QString &thing, bool followDelta, const Callback &onEnded)
{
    const QString answerTopic = MvShadowDocuments::getAcceptedTopic(thing);
    // A second request joins the running fetch and adds its waiter, so there is one get per thing
    // at a time. The followDelta of the first request stays in force.
    const auto running = m_fetches.find(answerTopic);
    if (running != m_fetches.end()) {
        if (onEnded)
            running->waiters.append(onEnded);
        return;
    }
    if (!m_iotClient) {
        // Deferred through the event loop, so the caller gets control back before its callback
        // runs.
        if (onEnded)
            QTimer::singleShot(0, this, onEnded);
        return;
    }
    Fetch fetch;
    fetch.thing = thing;
    if (onEnded)
        fetch.waiters.append(onEnded);
    // Stored before subscribing, because the completion looks the fetch up and a second request in
    // the meantime has to find it.
    m_fetches.insert(answerTopic, fetch);
    m_pendingSubscriptions.insert(answerTopic);
    m_iotClient->subscribe(answerTopic, guarded([this, answerTopic, followDelta](bool ok) {
        m_pendingSubscriptions.remove(answerTopic);
        if (!ok) {
            qWarning().noquote() << "Fail to subscribe" << answerTopic;
            // Ends the fetch although nothing was read; otherwise its waiters would wait for an
            // answer that cannot come.
            finishFetch(answerTopic);
            return;
        }
        m_subscribedTopics.insert(answerTopic);
        onFetchSubscribed(answerTopic, followDelta);
    }));
}

void MvAwsManager::onFetchSubscribed(const QString &answerTopic, bool followDelta)
{
    // Looked up again, since the fetch may have ended before the broker confirmed the topic.
    const auto fetch = m_fetches.find(answerTopic);
    if (fetch == m_fetches.end())
        return;
    // Copied out of the entry, because the calls below can change m_fetches and leave the iterator
    // dangling.
    const QString thing = fetch->thing;
    const QString delta = MvShadowDocuments::deltaTopic(thing);
    if (followDelta && !m_subscribedTopics.contains(delta) && !m_pendingSubscriptions.contains(delta))
        subscribeTopic(delta, "Fail to subscribe");
    // Set before the get is published. A publish that fails at once ends the fetch and removes
    // this job; set afterwards, the job would remain and could cut off a later fetch of the same
    // thing.
    m_jobs.postLater(fetchJobName(answerTopic), FetchTimeoutMs, [this, answerTopic] {
        if (m_fetches.contains(answerTopic)) {
            qWarning().noquote() << "[FAIL] no answer to the shadow get, given up:" << answerTopic;
            finishFetch(answerTopic);
        }
    });
    // AWS IoT expects an empty payload for a shadow get. Success only means that the request went
    // out, so the fetch stays open until the answer or the time-out.
    publishIot(MvShadowDocuments::getTopic(thing), QByteArray(), [this, answerTopic](bool ok) {
        if (!ok)
            finishFetch(answerTopic);
    });
}

// Ends a fetch: its waiters are told, and the answer topic is unsubscribed when it was.
void MvAwsManager::finishFetch(const QString &answerTopic)
{
    // Answer, failed request and time-out can all lead here. Whichever comes first ends the fetch,
    // and the others find nothing and return.
    const auto fetch = m_fetches.find(answerTopic);
    if (fetch == m_fetches.end())
        return;
    // The waiters are copied and the entry is erased before any of them runs, so a waiter may
    // start a new fetch of the same thing.
    const QList<Callback> waiters = fetch->waiters;
    m_fetches.erase(fetch);
    m_jobs.remove(fetchJobName(answerTopic));
    if (m_iotClient && m_subscribedTopics.contains(answerTopic)) {
        m_iotClient->unsubscribe(answerTopic, guarded([this, answerTopic](bool ok) {
            // A new fetch of the same thing may have subscribed it again meanwhile.
            if (ok && !m_fetches.contains(answerTopic))
                m_subscribedTopics.remove(answerTopic);
            else if (!ok)
                qWarning().noquote() << "Fail to unsubscribe" << answerTopic;
        }));
    }
    for (const Callback &waiter : waiters)
        waiter();
}

void MvAwsManager::endAllFetches()
{
    // Emptied first, so nothing called from here can find an old fetch. Answer topics are not
    // unsubscribed, as the session itself is ending.
    const QHash<QString, Fetch> fetches = std::exchange(m_fetches, {});
    for (auto it = fetches.begin(); it != fetches.end(); ++it) {
        m_jobs.remove(fetchJobName(it.key()));
        // Waiters run later from the event loop, when the teardown is complete, and are dropped if
        // the manager is destroyed before that.
        for (const Callback &waiter : it->waiters)
            QTimer::singleShot(0, this, waiter);
    }
}

void MvAwsManager::refreshMemberlist(const Callback &callback)
{
    QStringList things;
    QString collaboration;
    if (!m_roomThing.isEmpty()) {
        // The things to read are worked out from confirmed delta topics: the followed groups of
        // the room and its collaboration thing. Answer topics and the deletion topic are passed
        // over.
        for (const QString &topic : std::as_const(m_subscribedTopics)) {
            if (!topic.contains(UpdateDelta))
                continue;
            const QString thing = MvShadowDocuments::thingOfTopic(topic);
            if (topic.contains(m_roomThing))
                things.append(thing);
            else if (topic.contains(QLatin1String("collaboration")))
                collaboration = thing;
        }
    }
    // No collaboration thing followed: nothing to read there (an empty topic would end the
    // whole connection at the broker).
    if (!collaboration.isEmpty())
        things.append(collaboration);
    if (things.isEmpty()) {
        if (callback)
            QTimer::singleShot(0, this, callback);
        return;
    }
    // Set to the full count before the first fetch starts, so one that ends early cannot bring it
    // to zero too soon. With three things it goes 3, 2, 1, 0, and the callback runs on the last
    // step. Failed and timed-out fetches count too: the callback means that all have ended, not
    // that all were answered.
    auto remaining = std::make_shared<int>(int(things.size()));
    const Callback chainEnded = [remaining, callback] {
        if (--*remaining == 0 && callback)
            callback();
    };
    for (const QString &thing : std::as_const(things))
        fetchShadow(thing, false, chainEnded);
}

// ---- publishers ----

void MvAwsManager::publishEditable(const QStringList &memberIds, bool editable)
{
    const QString topic = MvShadowDocuments::updateTopic(
        MvShadowDocuments::collaborationThing(m_thingEnvironment, m_thingRoomId));
    const QByteArray update =
        MvShadowDocuments::makeShadowUpdate(MvShadowDocuments::editableDocument(memberIds, editable), false);
    // The clearing update goes out only after the first one was published, and only when rights
    // are revoked from at least one member. The topic is captured so that both updates address the
    // same thing even if the room names have changed in between.
    publishIotMessage(topic, update, [this, topic, memberIds, editable] {
        if (editable || memberIds.isEmpty())
            return;
        // Revoked ids leave both the desired and the reported state.
        publishIotMessage(topic,
                          MvShadowDocuments::makeShadowUpdate(
                              MvShadowDocuments::editableClearingDocument(memberIds), true),
                          [] {});
    });
}

void MvAwsManager::publishForbidRaiseHand(const QStringList &memberIds)
{
    const QString topic = MvShadowDocuments::updateTopic(
        MvShadowDocuments::forbiddenHandUpThing(m_thingEnvironment, m_thingRoomId));
    // An empty list is published like any other, and no clearing update follows as it does in
    // publishEditable().
    publishIotMessage(topic,
                      MvShadowDocuments::makeShadowUpdate(MvShadowDocuments::forbiddenDocument(memberIds), false),
                      [] {});
}

void MvAwsManager::publishUserMark(bool isUsingUserMark)
{
    // The name is put together from environment and room id: "test" and "42" give a name ending in
    // "-room-test-42". The mark is written to group 0 alone.
    const QString thing = QStringLiteral("varo-mvl-room-%1-%2").arg(m_thingEnvironment, m_thingRoomId);
    publishIotMessage(MvShadowDocuments::updateTopic(MvShadowDocuments::roomGroupThing(thing, 0)),
                      MvShadowDocuments::makeShadowUpdate(MvShadowDocuments::userMarkDocument(isUsingUserMark), false),
                      [] {});
}

void MvAwsManager::publishScreenFollow(const QString &pageId, const QRectF &rect)
{
    // Trailing throttle: a host panning publishes once, ScreenFollowDelayMs after it stopped.
    m_jobs.remove(ScreenFollowJob);
    // QRectF counts as null when width and height are both 0, whatever its position, and the last
    // argument is then false.
    const QJsonObject document = MvShadowDocuments::screenFollowDocument(
        pageId, rect.x(), rect.y(), rect.width(), rect.height(), !rect.isNull());
    // The document is fixed now, while the topic is worked out when the job runs and so follows
    // the room names valid at that time.
    m_jobs.postLater(ScreenFollowJob, ScreenFollowDelayMs, [this, document] {
        const QString topic = MvShadowDocuments::updateTopic(
            MvShadowDocuments::screenFollowThing(m_thingEnvironment, m_thingRoomId));
        publishIotMessage(topic, MvShadowDocuments::makeShadowUpdate(document, false), [] {});
    });
}
