#pragma once

#include "MvAwsClientConfiguration.h"
#include "MvAwsCredentials.h"
#include "MvAwsJobQueue.h"
#include "MvAwsSnsClient.h"
#include "MvShadowDocuments.h"
#include "QMqttProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>  // for the callbacks
#include <memory>      // for the shared clients
#include <mutex>       // for std::once_flag

class MvAwsCognitoClient;
class MvAwsSqsClient;
class QAwsIoTClient;

// The program's one contact with AWS, owned by the cloud-room manager: temporary credentials
// from the identity service, room messages published to SNS and polled from SQS, and the room's
// device shadows over the IoT connection.
//
// Threads: the object lives on the main thread, where the IoT side, the publishers and the
// releases run. auth(), publishFIFO() and receiveMessage() are called from the owner's
// background queue ("MvCloud"); receive completions run on the network thread and emit
// sqsMessageReceived there. One lock guards the client pointers, the busy flags, the
// credentials and the server info. Calls that are running keep their client alive (shared
// ownership), so a release never frees a client under a running call.
//
// Secrets (the id token, the Logins map, the credentials) stay in memory and are never logged.
class MvAwsManager : public QObject
{
    Q_OBJECT

public:
    using MemberMap = QMap<QString, int>;
    using Callback = std::function<void()>;
    using PublishCallback = std::function<void(const QString &sequenceNumber)>;
    // A publish that did not succeed: permanent when the service refused the message itself
    // (sending it again cannot succeed), not when the refusal was about credentials, time or
    // throttling, or no answer came.
    using PublishFailure = std::function<void(bool permanent)>;

    static constexpr int RetryDelayMs = 500;
    static constexpr int ScreenFollowDelayMs = 500;
    // How long a fetch waits for the answer to its get before it gives up.
    static constexpr int FetchTimeoutMs = 10000;
    // More room groups than this in one shadow document are not followed.
    static constexpr int MaxShadowGroups = 1000;

    explicit MvAwsManager(QObject *parent = nullptr);
    ~MvAwsManager() override;

    // From now on the completions of outstanding calls are dropped; one that is running on the
    // network thread is waited for. The owner calls this first when it goes away, so that no
    // answer reaches it while it is half destroyed.
    void detachCompletions();

    // The room server's AWS settings ("info": IdentityPoolId, Logins, Region; "token": IdToken).
    void setServerInfo(const QJsonObject &serverInfo);
    // A token refresh replaces only the "token" member.
    void replaceServerToken(const QJsonObject &token);
    QJsonObject serverInfo() const;

    // Starts the network layer and its file log (once per manager, from any thread).
    void initApi();
    bool isApiInitialized() const;
    MvAwsClientConfiguration getConfiguration() const;
    void initIdentityClient();
    // Blocking: on the owner's background queue only.
    void auth(bool isRefresh);
    void resetCredentials();
    // Whether credentials are held that may still be sent.
    bool hasUsableCredentials() const;
    void disconnect(bool force);
    void disconnectIdentity();
    void disconnectSns();
    void disconnectSqs(bool force);

    void initSnsClient();
    void initSqsClient();
    // Blocking: on the owner's background queue only. The callback gets the FIFO topic's
    // sequence number once both publishes succeeded.
    void publishFIFO(const QString &topicArn, const QString &message,
                     const PublishCallback &callback);
    // The same with the deduplication id of the message's first try, so that a retry of a
    // publish whose answer was lost is not delivered twice; failure runs when the callback
    // does not. accepted runs with the FIFO topic's sequence number as soon as that topic took
    // the message, before the standard topic's publish: a retry after a failure of the second
    // step needs only that step.
    void publishFIFO(const QString &topicArn, const QString &message, const QString &deduplicationId,
                     const PublishCallback &callback, const PublishFailure &failure = {},
                     const PublishCallback &accepted = {});
    static bool isPermanentRefusal(const MvAwsOutcome &outcome);
    void publishStandard(const QString &topicArn, const QString &message,
                         const QString &sequenceNumber, const PublishCallback &callback,
                         const PublishFailure &failure = {});
    // Starts one long poll unless one is in flight; returns at once.
    void receiveMessage(const QString &queueUrl);

    // The IoT side (main thread).
    void initIot(const QString &endpoint, const QString &clientId, const QString &roomThingName);
    void publishIotMessage(const QString &topic, const QByteArray &payload,
                           const Callback &callback);
    void subscribeAndGetCurrentContent(const QString &thing);
    void subscribeShadowDelta(const QList<int> &groups);
    // Reads the followed room groups and the collaboration thing again; calls back once, when
    // every read has ended (at once when there is nothing to read).
    void refreshMemberlist(const Callback &callback);

    // Publishers of member state (main thread).
    void publishEditable(const QStringList &memberIds, bool editable);
    void publishForbidRaiseHand(const QStringList &memberIds);
    void publishScreenFollow(const QString &pageId, const QRectF &rect);
    void publishUserMark(bool isUsingUserMark);

    QString roomThing() const;
    QSet<QString> subscribedTopics() const;
    bool hasIdentityClient() const;
    bool hasSnsClient() const;
    bool hasSqsClient() const;
    bool hasIotClient() const;

    // A DNS name under the AWS domains (test brokers on loopback only while the test transport
    // of MvMqttTestSeam is set).
    static bool isValidIotEndpoint(const QString &endpoint);

    // Test code only: where the HTTP clients send their calls and which CA bundle they trust.
    void setEndpointOverrideForTesting(const QUrl &baseUrl, const QString &caFile = QString());
    // The delayed jobs (and their test clock).
    MvAwsJobQueue &jobs();

Q_SIGNALS:
    void authFinished(bool succeed);
    void refreshTokenFinished(bool succeed);
    void sqsMessageReceived(QStringList messages);
    void screenFollowChanged(QJsonObject obj);
    void raiseHandChanged(QJsonObject obj);
    void allHandsDown();
    void forbiddenHandUpChanged(QJsonObject obj);
    void membersOnlineStateChanged(QMap<QString, int> changes);
    void membersEditableChanged(QMap<QString, int> changes);
    void hostFound(QString hostId);
    void subscribedTopicDeleted();
    void isUsingUserMarkChanged(bool isUsingUserMark);
    void iotConnected();
    void iotDisconnected();

private:
    // What completions running on other threads may reach: the manager while it lives.
    struct Life
    {
        QMutex mutex;
        MvAwsManager *manager = nullptr;
    };

    // A fetch of one thing's shadow: its get is answered on the answer topic.
    struct Fetch
    {
        QString thing;
        QList<Callback> waiters;
    };

    void onAwsClientConnected();
    void onAwsClientDisconnected();
    void onAwsClientError(QMqttProtocol::Error error, const QString &message);
    void onIotMessageReceived(const QString &topic, const QByteArray &payload);

    void finishAuth(bool isRefresh, bool ok);
    // One publish through the SNS client of the moment (made first when needed), marked busy
    // while it runs so that a release waits; refused without a client or with expired
    // credentials.
    MvAwsSnsClient::PublishResult publishWithCurrentClient(const MvAwsSnsClient::PublishRequest &request);
    void onReceiveFinished(const QString &queueUrl, const QList<QString> &bodies,
                           const QList<QPair<QString, QString>> &deleteEntries);

    QAwsIoTClient *takeIotClient();
    void routeShadowMessage(const QString &topic, const QJsonObject &state);
    MvShadowDocuments::Handlers shadowHandlers();
    void roomDeleted();

    void fetchShadow(const QString &thing, bool followDelta, const Callback &onEnded);
    void onFetchSubscribed(const QString &answerTopic, bool followDelta);
    void finishFetch(const QString &answerTopic);
    void endAllFetches();
    void subscribeTopic(const QString &topic, const char *failureText);
    void publishIot(const QString &topic, const QByteArray &payload,
                    const std::function<void(bool)> &completion);
    // A completion of the IoT client that runs only while the manager and the session that
    // asked for it still exist (the client runs completions from the event loop, after the
    // manager or the session may be gone).
    std::function<void(bool)> guarded(std::function<void(bool)> completion);
    bool isFollowingOrFetching(const QString &thing) const;

    QString region() const;
    MvAwsCredentials currentCredentials() const;

    // While a call still uses a client (`inUse`), posts `release` to run again later, unless a
    // newer client (a new `generation`) is built meanwhile, and answers true; the lock of
    // `locker` is then released. Called with that lock held.
    bool retryReleaseLater(QMutexLocker<QMutex> &locker, bool inUse, const quint64 &generation,
                           const QString &job, std::function<void()> release);

    mutable QMutex m_lock;
    // Under m_lock.
    std::shared_ptr<MvAwsCognitoClient> m_identityClient;
    std::shared_ptr<MvAwsSnsClient> m_snsClient;
    std::shared_ptr<MvAwsSqsClient> m_sqsClient;
    MvAwsCredentials m_credentials;
    QJsonObject m_serverInfo;
    bool m_identityBusy = false;
    bool m_snsBusy = false;
    bool m_sqsReceiving = false;
    // Each new client gets a new number; a release retry posted for an older one does nothing.
    quint64 m_identityGeneration = 0;
    quint64 m_snsGeneration = 0;
    quint64 m_sqsGeneration = 0;
    quint64 m_expiryLoggedGeneration = 0;
    QUrl m_endpointOverride;
    QString m_caFileOverride;

    std::once_flag m_apiOnce;
    bool m_apiInitialized = false;  // under m_lock
    std::shared_ptr<Life> m_life;

    // Main thread only.
    QAwsIoTClient *m_iotClient = nullptr;
    quint64 m_iotSession = 0;
    QString m_roomThing;
    QString m_thingEnvironment;
    QString m_thingRoomId;
    QSet<QString> m_subscribedTopics;
    // Subscriptions asked for and not yet answered.
    QSet<QString> m_pendingSubscriptions;
    // Answer topic to fetch.
    QHash<QString, Fetch> m_fetches;

    MvAwsJobQueue m_jobs;
};
