/*
 * Runs a room session: it obtains the room's rights, signs in to the messaging services, sends and
 * polls room messages, follows the members and moves files to and from cloud storage. Room rights
 * and server info have to be loaded first; the sign-in that follows leads to startMessaging, which
 * starts the polling and, in ordinary rooms, the member list and the IoT connection. Outgoing
 * messages, item requests and transfers wait in separate queues and are answered through
 * completions. State shared with jobs on the cloud queue is guarded by m_mutex, and resetState
 * brings the manager back to local mode.
 */
#include "MvCloudManager.h"

#include "KelboContext.h"
#include "MvCloudFileName.h"
#include "MvAwsManager.h"
#include "MvGoogleManager.h"
#include "MvSequenceNumber.h"
#include "MvServerCall.h"
#include "MvSqsProcessor.h"
#include "XEnvironment.h"
#include "XFileDownload.h"
#include "XFileUpload.h"
#include "XGzip.h"
#include "XMainThread.h"
#include "XNetworkCall.h"
#include "XS.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>  // for std::all_of
#include <utility>    // for std::exchange

namespace {

const QString CloudQueueName = QStringLiteral("MvCloud");
// Waiting jobs are removed by these names, so a job posted to the cloud queue under a new name
// also needs a place in the destructor's list.
const QString SendJob = QStringLiteral("SNS QUEUE");
const QString PollJob = QStringLiteral("sqsTimer");
const QString RestartJob = QStringLiteral("restartMessaging");
const QString AcquireJob = QStringLiteral("processAcquireItems");
const QString InitJob = QStringLiteral("initApi");
const QString AuthJob = QStringLiteral("auth");
const QString ReceiveJob = QStringLiteral("receiveMessage");
const QString ProcessJob = QStringLiteral("processSqsMessages");

// Handed out in turn by onMembersOnlineStateChanged, whose index wraps at MarkColorCount; that
// constant must not exceed the length of this list, or at() would read past its end.
const QStringList &markColors()
{
    static const QStringList colors{
        QStringLiteral("#4a6ee4"), QStringLiteral("#aae43f"), QStringLiteral("#fdc838"),
        QStringLiteral("#eb3547"), QStringLiteral("#62bdf7"), QStringLiteral("#d567cf"),
        QStringLiteral("#6e4aef"), QStringLiteral("#ee823a"), QStringLiteral("#705627"),
        QStringLiteral("#777777"), QStringLiteral("#2da862")};
    return colors;
}

// Text that is not a JSON object gives an empty object, so callers meet missing keys instead of an
// error.
QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// splitMessage measures its parts in this same compact form, so the sizes it adds up match the
// text it produces.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The array of entries a message's event carries: "elements" or "groups"; "" for others.
QString entriesKey(const QString &event)
{
    if (event == QLatin1String("addItems") || event == QLatin1String("updateItems")
        || event == QLatin1String("delItems"))
        return QStringLiteral("elements");
    if (event == QLatin1String("groupItems") || event == QLatin1String("ungroupItems"))
        return QStringLiteral("groups");
    // Messages of other events have no list of entries to join or cut, so they are neither merged
    // nor split.
    return {};
}

bool isOnCurrentThread(const QObject *object)
{
    return object->thread() == QThread::currentThread();
}

// Without an application context (tools, tests) the network counts as reachable.
bool isNetworkAccessible()
{
    return !KelboContext::hasInstance() || KelboContext::instance()->isNetworkAccessible();
}

}  // namespace

// One access token holder is created here and passed to the calls that serverCall makes, so the
// token is set and cleared in a single place.
MvCloudManager::MvCloudManager(QObject *parent)
    : QObject(parent)
    , m_aws(new MvAwsManager(this))
    , m_google(new MvGoogleManager(this))
    , m_sqs(new MvSqsProcessor(this))
    , m_cloud(XDispatch::global(CloudQueueName))
    , m_main(XDispatch::main())
    , m_accessToken(MvAccessToken::create())
    , m_memberList(this)
{
    m_serverUrl = XEnvironment::varChoice(QStringLiteral("mirvale.server.api.url"),
                                          QStringLiteral("server.location"))
                      .toString();
    // Both of these fire once per start. The token refresh timer stays repeating, so the one start
    // in loadServerInfo keeps the credentials fresh until resetState stops it.
    m_autoConnectTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_autoConnectTimer, &QTimer::timeout, this, &MvCloudManager::onAutoConnectTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, &MvCloudManager::onIdleTimeout);
    connect(&m_tokenRefreshTimer, &QTimer::timeout, this, &MvCloudManager::refreshToken);
    if (KelboContext::hasInstance()) {
        KelboContext *context = KelboContext::instance();
        connect(context, &KelboContext::isNetworkAccessibleChanged, this,
                &MvCloudManager::onNetworkAccessibleChanged);
        connect(context, &KelboContext::userInteration, this, &MvCloudManager::onUserInteraction);
    }
    initAws();
    initGoogle();
}

MvCloudManager::~MvCloudManager()
{
    // A poll's answer arrives on the network thread and posts its processing here: it is cut
    // off first (waiting for one under way), so nothing is posted after the jobs are removed.
    m_aws->detachCompletions();
    // The acquisition job is the only named one on the main queue; the others wait on the cloud
    // queue.
    m_main->remove(this, AcquireJob);
    for (const QString &job : {InitJob, AuthJob, SendJob, PollJob, RestartJob, ReceiveJob, ProcessJob})
        m_cloud->remove(this, job);
    // Jobs on the cloud queue capture this object and use m_aws and m_sqs, so the queue is waited
    // for before those members go.
    m_cloud->wait();
}

// The signals are connected before the first job is posted, so that no answer goes unheard. Apart
// from the message batches the connections have the default type, so a signal emitted on another
// thread is handled on the manager's thread.
void MvCloudManager::initAws()
{
    connect(m_aws, &MvAwsManager::authFinished, this, &MvCloudManager::onAuthFinished);
    connect(m_aws, &MvAwsManager::refreshTokenFinished, this, &MvCloudManager::onRefreshTokenFinished);
    connect(m_aws, &MvAwsManager::iotConnected, this, &MvCloudManager::onIotConnected);
    connect(m_aws, &MvAwsManager::iotDisconnected, this, &MvCloudManager::onIotDisconnected);
    connect(m_aws, &MvAwsManager::subscribedTopicDeleted, this, &MvCloudManager::onRoomDeleted);
    // The batch arrives on the network thread; it goes on to the processor in order.
    connect(m_aws, &MvAwsManager::sqsMessageReceived, this, &MvCloudManager::onSqsMessageReceived,
            Qt::DirectConnection);
    connect(m_aws, &MvAwsManager::hostFound, this, &MvCloudManager::onHostFound);
    connect(m_aws, &MvAwsManager::membersOnlineStateChanged, this,
            &MvCloudManager::onMembersOnlineStateChanged);
    connect(m_aws, &MvAwsManager::membersEditableChanged, this, &MvCloudManager::onMembersEditableChanged);
    connect(m_aws, &MvAwsManager::raiseHandChanged, this, &MvCloudManager::onRaiseHandChanged);
    connect(m_aws, &MvAwsManager::allHandsDown, this, &MvCloudManager::onAllHandsDown);
    connect(m_aws, &MvAwsManager::forbiddenHandUpChanged, this, &MvCloudManager::onForbiddenHandUpChanged);
    connect(m_aws, &MvAwsManager::screenFollowChanged, this, &MvCloudManager::onScreenFollowChanged);
    connect(m_aws, &MvAwsManager::isUsingUserMarkChanged, this, &MvCloudManager::isUsingUserMarkChanged);
    // initFinished is emitted from inside the job, so a receiver connected directly would run on
    // the cloud queue's thread.
    m_cloud->post(this, InitJob, [this] {
        m_aws->initApi();
        Q_EMIT initFinished();
    });
}

// Sets up a chain that drives itself once the account is linked: the user info gives the member id
// and asks for the class info, whose first course gives the room id and starts the host's request.
void MvCloudManager::initGoogle()
{
    m_google->initialize();
    connect(m_google, &MvGoogleManager::aboutToOpenUrl, this, &MvCloudManager::aboutToOpenUrl);
    connect(m_google, &MvGoogleManager::aboutToCloseWebview, this, &MvCloudManager::aboutToCloseWebview);
    // A failed sign-in ends the browser's part too: the card that says to continue there goes.
    connect(m_google, &MvGoogleManager::linkingFailed, this, &MvCloudManager::aboutToCloseWebview);
    connect(m_google, &MvGoogleManager::getUserInfoSucceeded, this, &MvCloudManager::onGoogleUserInfo);
    connect(m_google, &MvGoogleManager::getClassInfoSucceeded, this, &MvCloudManager::onGoogleClassInfo);
    connect(m_google, &MvGoogleManager::getMemberListSucceeded, this, &MvCloudManager::onGoogleMemberList);
}

// ---- properties ----

MvSqsProcessor *MvCloudManager::sqs() const
{
    return m_sqs;
}

MvCloudManager::Mode MvCloudManager::mode() const
{
    return m_mode;
}

void MvCloudManager::setMode(Mode mode)
{
    assign(m_mode, mode, &MvCloudManager::modeChanged);
}

MvCloudManager::ConnectionState MvCloudManager::connectionState() const
{
    return m_connectionState;
}

void MvCloudManager::setConnectionState(ConnectionState state)
{
    assign(m_connectionState, state, &MvCloudManager::connectionStateChanged);
}

bool MvCloudManager::isConnectionAborted() const
{
    return m_isConnectionAborted;
}

void MvCloudManager::setConnectionAborted(bool aborted)
{
    assign(m_isConnectionAborted, aborted, &MvCloudManager::isConnectionAbortedChanged);
}

QString MvCloudManager::roomType() const
{
    return m_roomType;
}

void MvCloudManager::setRoomType(const QString &type)
{
    assign(m_roomType, type, &MvCloudManager::roomTypeChanged);
}

QString MvCloudManager::roomId() const
{
    return m_roomId;
}

void MvCloudManager::setRoomId(const QString &id)
{
    assign(m_roomId, id, &MvCloudManager::roomIdChanged);
}

QString MvCloudManager::memberId() const
{
    return m_memberId;
}

void MvCloudManager::setMemberId(const QString &id)
{
    assign(m_memberId, id, &MvCloudManager::memberIdChanged);
}

QString MvCloudManager::nickname() const
{
    return m_nickname;
}

void MvCloudManager::setNickname(const QString &name)
{
    assign(m_nickname, name, &MvCloudManager::nicknameChanged);
}

MvMemberList *MvCloudManager::memberList()
{
    return &m_memberList;
}

int MvCloudManager::editableCount() const
{
    return m_editableCount;
}

// Zero matters beyond the display: processAcquireItems then grants item requests without waiting
// for the server.
void MvCloudManager::setEditableCount(int count)
{
    assign(m_editableCount, count, &MvCloudManager::editableCountChanged);
}

bool MvCloudManager::isRefreshingToken() const
{
    return m_isRefreshingToken;
}

void MvCloudManager::setRefreshingToken(bool refreshing)
{
    assign(m_isRefreshingToken, refreshing, &MvCloudManager::isRefreshingTokenChanged);
}

bool MvCloudManager::isReadOnly() const
{
    return m_isReadOnly;
}

void MvCloudManager::setReadOnly(bool readOnly)
{
    assign(m_isReadOnly, readOnly, &MvCloudManager::isReadOnlyChanged);
}

// The first match in the URL's text wins, so a URL with both "test" and "stage" counts as "test",
// and one with neither as production. The result is part of the room's thing name and of the
// snapshot path, so two clients meet in a room only if they get the same result.
QString MvCloudManager::deploymentFolder() const
{
    if (m_serverUrl.contains(QLatin1String("test")))
        return QStringLiteral("test");
    if (m_serverUrl.contains(QLatin1String("stage")))
        return QStringLiteral("stage");
    return QStringLiteral("production");
}

QString MvCloudManager::serverUrl() const
{
    return m_serverUrl;
}

QString MvCloudManager::roomToken() const
{
    return m_roomToken;
}

// Locked because loadServerInfo and resetState write the topic while send jobs read it on the
// cloud queue.
QString MvCloudManager::snsTopic() const
{
    QMutexLocker locker(&m_mutex);
    return m_snsTopic;
}

// Counts the message being published too, since the head stays in the queue until its publish is
// answered.
int MvCloudManager::pendingOutgoingMessages() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_outgoing.size());
}

MvAwsManager *MvCloudManager::aws() const
{
    return m_aws;
}

MvGoogleManager *MvCloudManager::google() const
{
    return m_google;
}

// Delays are divided by the scale: with 100, a wait of 5000 ms becomes 50 ms. Zero or a negative
// scale falls back to 1.
void MvCloudManager::setTimeScaleForTesting(double scale)
{
    m_timeScale = scale > 0 ? scale : 1.0;
}

// At least 1 ms, so that a large scale does not turn a retry's wait into zero, which postSendJob
// takes as a request to send at once.
int MvCloudManager::scaled(int ms) const
{
    return qMax(1, int(ms / m_timeScale));
}

void MvCloudManager::startTimer(QTimer &timer, int ms)
{
    timer.start(scaled(ms));
}

// ---- server calls ----

QSharedPointer<MvServerCall> MvCloudManager::serverCall(const QString &path, const QString &method)
{
    // The path is appended as it stands, so the server URL has to end with a slash. An empty
    // method leaves the choice of the HTTP method to MvServerCall.
    const QUrl url(m_serverUrl + path);
    QSharedPointer<MvServerCall> call = method.isEmpty() ? MvServerCall::create(url, this)
                                                         : MvServerCall::create(url, method, this);
    call->setAccessTokenHolder(m_accessToken);
    return call;
}

// Judges by the result_code inside the reply, not by the HTTP status. A reply without that key
// counts as -1, so an empty reply is a failure.
bool MvCloudManager::isSuccess(const QJsonObject &reply)
{
    return XS::optInt(reply, QStringLiteral("result_code"), -1) == 200;
}

void MvCloudManager::logFailure(const QString &text, int code, const QString &error,
                                const QJsonObject &reply)
{
    qWarning().noquote() << text << "Http result code:" << XNetworkCall::toHttpStatus(code)
                         << " error:" << error << XS::optString(reply, QStringLiteral("message"));
}

// ---- the room's life cycle ----

void MvCloudManager::loadServerInfo(bool refresh, Completion completion)
{
    // The first load takes over the topic, queue, endpoint, shadow group and identity data and
    // starts the refresh timer; a refresh replaces the server token and leaves the rest as it is.
    // Both then post a sign-in.
    auto call = serverCall(QStringLiteral("certificate/info"));
    if (refresh)
        call->setOption(QStringLiteral("response_type"), QStringLiteral("refresh_token"));
    call->execute([this, refresh, completion](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to get AWS credential "), code, error, reply);
            if (completion)
                completion(false, XNetworkCall::toHttpStatus(code));
            return;
        }
        if (refresh) {
            m_aws->replaceServerToken(reply.value(QStringLiteral("token")).toObject());
        } else {
            m_shadowGroup = XS::optInt(reply, QStringLiteral("shadow_group"), -1);
            {
                // The topic and the queue URL are read by jobs on the cloud queue and need the
                // lock; the shadow group and the endpoint are read in subscribeRoom.
                QMutexLocker locker(&m_mutex);
                m_snsTopic = XS::optString(reply, QStringLiteral("sns_topic"));
                m_sqsQueueUrl = XS::optString(reply, QStringLiteral("sqs_queue"));
            }
            m_iotEndpoint = XS::optString(reply, QStringLiteral("iot_endpoint"));
            m_aws->setServerInfo(reply.value(QStringLiteral("cognito")).toObject());
            startTimer(m_tokenRefreshTimer, TokenRefreshMs);
        }
        // The sign-in runs later on the cloud queue. The completion's true tells only that the
        // server info arrived; the outcome of the sign-in comes through the AWS manager's signals.
        m_cloud->post(this, AuthJob, [this, refresh] { m_aws->auth(refresh); });
        if (completion)
            completion(true, 200);
    });
}

// Asks for the host's rights. For an ordinary room, type "C", the server generates the ids: a room
// id kept from before is sent as empty, and the reply's ids replace the own ones. For other types
// the ids have to be set beforehand and stay as they are.
void MvCloudManager::loadRoomHostInfo(Completion completion)
{
    setConnectionAborted(false);
    auto call = serverCall(QStringLiteral("room/right/host"));
    const bool isOrdinary = m_roomType == QLatin1String("C");
    call->setOption(QStringLiteral("room_type"), m_roomType);
    call->setOption(QStringLiteral("room_id"), isOrdinary ? QString() : m_roomId);
    call->setOption(QStringLiteral("member_id"), m_memberId);
    call->setOption(QStringLiteral("member_name"), m_nickname);
    call->execute([this, completion](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to get room info from Mirvale Server"), code, error, reply);
            if (completion)
                completion(false, XNetworkCall::toHttpStatus(code));
            return;
        }
        // Stored before the completion runs, because calls made from there already need the token.
        m_accessToken->setValue(XS::optString(reply, QStringLiteral("mvl-access-token")));
        m_roomToken = XS::optString(reply, QStringLiteral("room-token"));
        if (m_roomType == QLatin1String("C")) {
            const QJsonObject generated = reply.value(QStringLiteral("generated_id")).toObject();
            setMemberId(XS::optString(generated, QStringLiteral("member_id")));
            setRoomId(XS::optString(generated, QStringLiteral("room_id")));
        }
        if (completion)
            completion(true, 200);
    });
}

// Asks for a member's rights. The completion gets the reply's own result_code, not the HTTP
// status, with -1 for a reply that has none. In an ordinary room the request goes straight on to
// joinRoom, which then answers the completion; other types are answered here.
void MvCloudManager::loadRoomClientInfo(Completion completion)
{
    setConnectionAborted(false);
    auto call = serverCall(QStringLiteral("room/right/client"));
    call->setOption(QStringLiteral("room_type"), m_roomType);
    call->setOption(QStringLiteral("room_id"), m_roomId);
    call->setOption(QStringLiteral("member_id"), m_memberId);
    call->execute([this, completion](int, const QString &, const QJsonObject &reply) {
        const int resultCode = XS::optInt(reply, QStringLiteral("result_code"), -1);
        if (resultCode != 200) {
            qWarning().noquote() << "[FAIL] fail to get room token " << "Http result code:" << resultCode
                                 << XS::optString(reply, QStringLiteral("message"));
            if (completion)
                completion(false, resultCode);
            return;
        }
        m_accessToken->setValue(XS::optString(reply, QStringLiteral("mvl-access-token")));
        m_roomToken = XS::optString(reply, QStringLiteral("room-token"));
        const bool isOrdinary = m_roomType == QLatin1String("C");
        // The server's member id is used only when none is set, so a member who already has an id
        // keeps it.
        if (isOrdinary && m_memberId.isEmpty())
            setMemberId(XS::optString(reply, QStringLiteral("member_id")));
        // Members and count of an earlier room go together, since later changes of the editing
        // right are added to the count that stands here.
        clearMembers();
        setEditableCount(0);
        if (isOrdinary)
            joinRoom(completion);
        else if (completion)
            completion(true, 200);
    });
}

// Neither the room nor the member id is given as an option; the call relies on the access token
// that loadRoomClientInfo stored before.
void MvCloudManager::joinRoom(Completion completion)
{
    auto call = serverCall(QStringLiteral("room/join"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("member_name"), m_nickname);
    call->execute([completion](int, const QString &, const QJsonObject &reply) {
        const int resultCode = XS::optInt(reply, QStringLiteral("result_code"), -1);
        if (resultCode != 200) {
            qWarning().noquote() << "[FAIL] fail to join room " << "Http result code:" << resultCode
                                 << XS::optString(reply, QStringLiteral("message"));
            if (completion)
                completion(false, resultCode);
            return;
        }
        if (completion)
            completion(true, 200);
    });
}

// The state is reset without waiting for the reply, so the completion normally finds a manager
// that is already in local mode, and a refused request does not bring the room back.
void MvCloudManager::leaveRoom(Completion completion)
{
    serverCall(QStringLiteral("room/leave"), QStringLiteral("POST"))
        ->execute([completion](int code, const QString &error, const QJsonObject &reply) {
            if (!isSuccess(reply)) {
                logFailure(QStringLiteral("[FAIL] fail to leave room from Mirvale Server"), code, error, reply);
                if (completion)
                    completion(false, XNetworkCall::toHttpStatus(code));
                return;
            }
            if (completion)
                completion(true, 200);
        });
    // Comes after the request has been started, because the reset clears the access token that the
    // call carries.
    resetState();
}

void MvCloudManager::closeRoom(Completion completion)
{
    serverCall(QStringLiteral("room/release"), QStringLiteral("POST"))
        ->execute([completion](int code, const QString &error, const QJsonObject &reply) {
            if (!isSuccess(reply)) {
                logFailure(QStringLiteral("[FAIL] fail to close room from Mirvale Server"), code, error, reply);
                if (completion)
                    completion(false, XNetworkCall::toHttpStatus(code));
                return;
            }
            if (completion)
                completion(true, 200);
        });
    // As in leaveRoom, the request is started before the reset clears its access token.
    resetState();
}

// Only raises a flag: a sign-in under way runs on, and onAuthSucceeded then stops before messaging
// starts. The next request for host or member rights lowers the flag again.
void MvCloudManager::abortConnection()
{
    setConnectionAborted(true);
}

void MvCloudManager::linkGoogleAccount()
{
    m_google->start();
}

void MvCloudManager::cancelGoogleSignIn()
{
    m_google->cancel();
}

void MvCloudManager::onAuthFinished(bool ok)
{
    if (ok)
        onAuthSucceeded();
    else
        Q_EMIT authFinished(false);
}

// Shared by the first sign-in and the token refresh, so authFinished(true) is emitted after a
// refresh as well. After an abort it returns without starting messaging and without a signal.
void MvCloudManager::onAuthSucceeded()
{
    if (m_isConnectionAborted)
        return;
    startMessaging();
    Q_EMIT authFinished(true);
}

// Runs on the manager's thread: its server calls and the member list may not be touched from
// the cloud queue.
void MvCloudManager::startMessaging()
{
    if (!isOnCurrentThread(this)) {
        XDispatch::runInContext(this, [this] { startMessaging(); });
        return;
    }
    // In an ordinary room the reply with the members goes on to subscribeRoom, so this call also
    // leads to the IoT connection.
    if (m_roomType == QLatin1String("C"))
        loadRoomMemberList();
    m_aws->initSnsClient();
    // On a restart a poll from before may still wait. It goes first, so that the wait begins anew
    // below, and so that no poll is left when the queue URL is empty.
    m_cloud->remove(this, PollJob);
    // The processor has to know the room, its token and the own member id before the first poll
    // brings messages.
    m_sqs->setRoom(m_roomId, m_roomToken, m_memberId);
    QString queueUrl;
    {
        // Copied under the lock, so that the lock is not held while the client is set up.
        QMutexLocker locker(&m_mutex);
        queueUrl = m_sqsQueueUrl;
    }
    if (!queueUrl.isEmpty()) {
        m_aws->initSqsClient();
        schedulePoll();
    }
    // A message that waits for a retry goes now that the transport is ready again.
    m_cloud->remove(this, SendJob);
    postSendJob();
}

// The room id, the member id and the shadow group from loadServerInfo all go into the client id,
// so the connection is not tried before the three are known.
void MvCloudManager::subscribeRoom()
{
    if (m_roomId.isEmpty() || m_memberId.isEmpty() || m_shadowGroup == -1) {
        qWarning().noquote() << "failed to subscribe room";
        return;
    }
    // A reconnection repeats every few seconds; a connection still being made is left to finish
    // (or fail) instead of being replaced by the next one.
    if (isIotConnectInFlight()) {
        qInfo().noquote() << "[SKIP] subscribe room: a connection is being made";
        return;
    }
    // With folder "test", room "R1", member "M1" and shadow group 3, the thing is
    // "varo-mvl-room-test-R1" and the client id "varo-mvl-room-test-R1-M1-3".
    const QString roomThing = QStringLiteral("varo-mvl-room-") + deploymentFolder() + u'-' + m_roomId;
    const QString clientId = roomThing + u'-' + m_memberId + u'-' + QString::number(m_shadowGroup);
    // Flag and clock are set before initIot, so that an answer arriving during the call finds them
    // in place. Without a client there is no answer to wait for, and the flag is taken back.
    m_iotConnecting = true;
    m_iotConnectStarted.start();
    m_aws->initIot(m_iotEndpoint, clientId, roomThing);
    if (!m_aws->hasIotClient())
        m_iotConnecting = false;
}

// The time limit keeps an attempt that is never answered from blocking the next ones: after
// IotConnectTimeoutMs it no longer counts, even though the flag is still up.
bool MvCloudManager::isIotConnectInFlight() const
{
    return m_iotConnecting && m_aws->hasIotClient()
           && m_iotConnectStarted.elapsed() < scaled(IotConnectTimeoutMs);
}

// The flag goes up before the disconnect, because onIotDisconnected reads it to tell this intended
// break from a lost connection. It comes down in onRefreshTokenFinished, in resetState, or here
// when the server info cannot be had.
void MvCloudManager::refreshToken()
{
    Q_EMIT aboutToRefreshToken();
    setRefreshingToken(true);
    m_aws->resetCredentials();
    m_aws->disconnect(true);
    loadServerInfo(true, [this](bool ok, int) {
        if (!ok)
            setRefreshingToken(false);
    });
}

// A failed refresh ends the session, since the old credentials were dropped before the new ones
// were asked for. On success messaging is started again while the flag is still up; it comes down
// before the signal.
void MvCloudManager::onRefreshTokenFinished(bool ok)
{
    if (ok)
        onAuthSucceeded();
    else
        resetState();
    setRefreshingToken(false);
    Q_EMIT refreshTokenFinished(ok);
}

// A connected host starts its idle clock here, while a member's stops: for a member it runs only
// while the host is missing or the connection is down.
void MvCloudManager::onIotConnected()
{
    m_iotConnecting = false;
    setConnectionState(StateConnected);
    m_autoConnectTimer.stop();
    if (m_mode == ModeHost)
        startTimer(m_idleTimer, IdleMs);
    else
        m_idleTimer.stop();
}

// A connection that drops, and also a first connection that never came (a refused upgrade, bad
// credentials), lead to the reconnection: the view must not wait for a connection in silence.
void MvCloudManager::onIotDisconnected()
{
    // The old value is needed below to tell a failed first connection from a disconnect with no
    // attempt behind it.
    const bool wasConnecting = std::exchange(m_iotConnecting, false);
    // During a token refresh the connection is made again by the sign-in's success, so neither the
    // timers nor a reconnection are started.
    if (m_isRefreshingToken) {
        setConnectionState(StateDisconnected);
        return;
    }
    // Before a first connection the state is still Disconnected. A failed retry finds it Aborted,
    // returns below and is left to the repetition in restartMessaging.
    const bool failedFirstConnect = wasConnecting && m_connectionState == StateDisconnected
                                    && m_mode != ModeLocal;
    if (m_connectionState != StateConnected && !failedFirstConnect)
        return;
    // Without network both clocks keep running: one ends in autoConnectTimeout, the other in
    // idleTimeout, which gives the room up. With network reconnectToRoom stops them again.
    startTimer(m_autoConnectTimer, AutoConnectMs);
    startTimer(m_idleTimer, IdleMs);
    // Set before the reconnection, because restartMessaging repeats itself only while this state
    // holds.
    setConnectionState(StateAborted);
    if (isNetworkAccessible()) {
        qInfo().noquote() << "network available but AWS IoT disconnected";
        reconnectToRoom();
    }
}

// The signal goes out first, while the room and member ids are still set for its receivers.
void MvCloudManager::onRoomDeleted()
{
    Q_EMIT roomDeleted();
    resetState();
}

// Without network it only arms the auto-connect timer; onNetworkAccessibleChanged takes that
// running timer as the sign that a reconnection is wanted. With network it stops both clocks and
// restarts messaging after a short delay.
void MvCloudManager::reconnectToRoom()
{
    m_autoConnectTimer.stop();
    Q_EMIT reconnecting();
    if (!isNetworkAccessible()) {
        startTimer(m_autoConnectTimer, AutoConnectMs);
        return;
    }
    m_idleTimer.stop();
    // A restart already waiting is replaced, so that several calls in a row do not each start a
    // chain of repetitions.
    m_cloud->remove(this, RestartJob);
    m_cloud->postLater(this, RestartJob, scaled(ReconnectDelayMs),
                       [this] { XDispatch::runInContext(this, [this] { restartMessaging(); }); });
}

// On the manager's thread; the repetition waits on the cloud queue so that it follows the jobs
// already queued there.
void MvCloudManager::restartMessaging()
{
    // A connection attempt still running is left to end: starting again would read the member
    // list anew under the members it is about to bring.
    if (!isIotConnectInFlight())
        startMessaging();
    // The next round is posted whatever came of this one, and the state is looked at when it runs.
    // The chain ends there once onIotConnected has set StateConnected or resetState has left the
    // room.
    m_cloud->postLater(this, RestartJob, scaled(RestartRepeatMs), [this] {
        XDispatch::runInContext(this, [this] {
            if (m_connectionState == StateAborted)
                restartMessaging();
        });
    });
}

// The own entry in the member list follows the device's network directly, without waiting for the
// room to report it.
void MvCloudManager::onNetworkAccessibleChanged()
{
    if (m_mode == ModeLocal)
        return;
    const bool online = isNetworkAccessible();
    if (MvMember *self = member(m_memberId)) {
        self->setIsOnline(online);
        Q_EMIT memberListChanged();
    }
    // Going offline starts the idle clock. Coming back reconnects only while the auto-connect
    // timer runs, that is, after a lost connection whose timeout has not been reached.
    if (!online)
        startTimer(m_idleTimer, IdleMs);
    else if (m_autoConnectTimer.isActive())
        reconnectToRoom();
}

// Keeps a host's room open while it is in use. The clock is set back only after more than
// IdleRestartSlackMs of it has passed, so a stream of input events does not restart the timer each
// time; a stopped clock is not started.
void MvCloudManager::onUserInteraction()
{
    if (m_mode != ModeHost || !isNetworkAccessible())
        return;
    // A host who is shown as offline does not hold the clock back.
    if (m_hostMember && !m_hostMember->isOnline())
        return;
    if (m_idleTimer.isActive() && m_idleTimer.remainingTime() < scaled(IdleMs - IdleRestartSlackMs))
        startTimer(m_idleTimer, IdleMs);
}

// Only announces the timeout; room, mode and queues stay as they are. With the timer ended,
// onNetworkAccessibleChanged no longer reconnects when the network returns.
void MvCloudManager::onAutoConnectTimeout()
{
    m_autoConnectTimer.stop();
    Q_EMIT autoConnectTimeout();
}

// A host also releases the room on the server. closeRoom resets the state itself, so in that case
// idleTimeout is emitted after the ids are cleared, while for a member they are still set.
void MvCloudManager::onIdleTimeout()
{
    m_autoConnectTimer.stop();
    m_idleTimer.stop();
    if (m_mode != ModeLocal && m_hostMember && m_hostMember->isSelf())
        closeRoom();
    Q_EMIT idleTimeout();
    resetState();
}

// Ends the session from whatever point it has reached: after leaving, closing, the room's
// deletion, idling or a failed token refresh. Room messages still waiting are dropped and waiting
// item requests are answered with false, while file transfers and the map of uploaded files are
// left alone.
void MvCloudManager::resetState()
{
    setConnectionState(StateDisconnected);
    setReadOnly(true);
    m_autoConnectTimer.stop();
    m_idleTimer.stop();
    m_tokenRefreshTimer.stop();
    setRefreshingToken(false);
    // With this flag down and the state already Disconnected, onIotDisconnected takes the
    // disconnect that follows for an intended one and starts no reconnection.
    m_iotConnecting = false;
    m_aws->disconnect(false);
    m_roomType = QStringLiteral("C");
    m_memberId.clear();
    m_roomId.clear();
    setMode(ModeLocal);
    clearMembers();
    setEditableCount(0);
    m_hostMember.clear();
    m_accessToken->setValue(QString());
    m_roomToken.clear();
    m_shadowGroup = -1;
    m_iotEndpoint.clear();
    m_cloud->remove(this, SendJob);
    m_cloud->remove(this, RestartJob);
    {
        // Messages of the room left behind must not reach the next room's topic.
        QMutexLocker locker(&m_mutex);
        m_snsTopic.clear();
        // This also ends the polling: the poll job still waiting finds the URL empty and does not
        // schedule another.
        m_sqsQueueUrl.clear();
        m_outgoing.clear();
        // The next room's numbers are compared from "0" again; a high number from this room would
        // hide them.
        m_publishedSequenceNumber = QStringLiteral("0");
    }
    // Stands outside the block above because it takes m_mutex itself.
    failWaitingAcquisitions();
    m_sqs->reset();
}

// Null for an id that is not listed. The list is emptied and rebuilt on reloads, so a member
// should be looked up again after a server call and not be kept as a pointer.
MvMember *MvCloudManager::member(const QString &id) const
{
    return m_memberList.findObject(id);
}

QString MvCloudManager::clientName(const QString &id) const
{
    const MvMember *found = member(id);
    return found ? found->clientName() : QString();
}

QString MvCloudManager::receivedSequenceNumber() const
{
    return m_sqs ? m_sqs->lastSequenceNumber() : QStringLiteral("0");
}

bool MvCloudManager::hasPendingEvents() const
{
    return m_sqs && m_sqs->hasActions();
}

// The account id "42" becomes the member id "GH42". The class info asked for next provides the
// room.
void MvCloudManager::onGoogleUserInfo(const QJsonValue &info)
{
    setMemberId(QStringLiteral("GH") + XS::optString(info.toObject(), QStringLiteral("id")));
    m_google->getClassInfo();
}

// The first course decides the room: course "7" gives room "G7" of type "G". An empty course list
// leads to an empty id and ends with a warning. Room id and type are set before loadRoomHostInfo,
// which sends them along for this type.
void MvCloudManager::onGoogleClassInfo(const QJsonValue &info)
{
    const QJsonObject course = info.toObject().value(QStringLiteral("courses")).toArray().first().toObject();
    const QString courseId = XS::optString(course, QStringLiteral("id"));
    if (courseId.isEmpty()) {
        qWarning().noquote() << "[Fail] cannot obtain any course info from google";
        return;
    }
    setRoomId(QStringLiteral("G") + courseId);
    m_roomType = QStringLiteral("G");
    loadRoomHostInfo();
    m_google->getTeachersList(courseId);
}

void MvCloudManager::onGoogleMemberList(const QJsonValue &info)
{
    parseMemberList(info.toObject(), true);
}

// ---- outgoing messages ----

void MvCloudManager::publishMessage(const QString &message)
{
    if (message.isEmpty())
        return;
    {
        QMutexLocker locker(&m_mutex);
        // Without a topic there is no room to send to: the message is dropped, not kept for a
        // later room.
        if (m_snsTopic.isEmpty()) {
            qWarning().noquote() << "[FAIL] fail to publish SNS, SNS Arn Topic is empty.";
            return;
        }
        // The parts are appended under a single lock, so a message published from another thread
        // cannot come between them.
        for (const QString &part : splitMessage(message))
            m_outgoing.append({part, {}, 0});
    }
    postSendJob();
}

// One send job at a time: each publish queues the next, so a job for every queued message would
// pile up on the shared cloud queue ahead of the polls and of the reading of what arrived, which
// then wait for the whole backlog. A message queued during a retry's wait goes with the retry.
void MvCloudManager::postSendJob(int delayMs)
{
    if (delayMs <= 0) {
        m_cloud->postUnique(this, SendJob, [this] { sendNextMessage(); });
        return;
    }
    m_cloud->postUniqueLater(this, SendJob, delayMs, [this] { sendNextMessage(); });
}

// On the cloud queue. Waiting messages behind the head merge while they stay small enough for
// SNS; the head is published with the deduplication id of its first try, so that a retry of a
// publish whose answer was lost is delivered once.
void MvCloudManager::sendNextMessage()
{
    QString topic;
    OutgoingMessage head;
    {
        QMutexLocker locker(&m_mutex);
        if (m_outgoing.isEmpty() || m_snsTopic.isEmpty())
            return;
        // Merging starts behind the head, because the head may have been sent already and has to
        // keep its text for a retry. With A, B, C, D waiting and the last three mergeable, A stays
        // as it is and one message follows it.
        while (m_outgoing.size() > 2) {
            const QString merged = mergeMessages(m_outgoing.at(1).text, m_outgoing.at(2).text);
            if (merged.isEmpty() || merged.toUtf8().size() > MaxMessageBytes)
                break;
            m_outgoing[1].text = merged;
            m_outgoing.removeAt(2);
        }
        if (m_outgoing.first().deduplicationId.isEmpty())
            m_outgoing.first().deduplicationId = XS::makeUuid();
        // A copy, so that the publish runs without the lock; the callbacks below take m_mutex
        // themselves.
        head = m_outgoing.first();
        topic = m_snsTopic;
    }
    const auto published = [this](const QString &sequenceNumber) { onPublished(sequenceNumber); };
    const auto failed = [this](bool permanent) { onPublishFailed(permanent); };
    // A head with an accepted sequence number has already passed the FIFO topic in an earlier try.
    // Only the standard publish is repeated, with the number it was given.
    if (!head.acceptedSequenceNumber.isEmpty()) {
        m_aws->publishStandard(topic, head.text, head.acceptedSequenceNumber, published, failed);
        return;
    }
    const QString deduplicationId = head.deduplicationId;
    m_aws->publishFIFO(topic, head.text, deduplicationId, published, failed,
                       [this, deduplicationId](const QString &sequenceNumber) {
                           // resetState may have emptied the queue in the meantime. The comparison
                           // of the ids keeps the number from being stored on a different message.
                           QMutexLocker locker(&m_mutex);
                           if (!m_outgoing.isEmpty() && m_outgoing.first().deduplicationId == deduplicationId)
                               m_outgoing.first().acceptedSequenceNumber = sequenceNumber;
                       });
}

// The message leaves the queue only when its publish is confirmed, so a failed one is still at the
// head for the next try. The published number only moves up: after 20, a late 15 leaves it as it
// is.
void MvCloudManager::onPublished(const QString &sequenceNumber)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_outgoing.isEmpty())
            m_outgoing.removeFirst();
        if (MvSequenceNumber::isGreater(sequenceNumber, m_publishedSequenceNumber))
            m_publishedSequenceNumber = MvSequenceNumber::normalized(sequenceNumber);
    }
    // The next one as a job of its own: a burst must not nest publishes on the stack.
    postSendJob();
}

// A permanent refusal drops the head, as it would otherwise block the messages behind it. After
// other failures the head stays in place and the queue waits, which keeps the messages in order.
void MvCloudManager::onPublishFailed(bool permanent)
{
    int failures = 0;
    {
        QMutexLocker locker(&m_mutex);
        if (m_outgoing.isEmpty())
            return;
        if (permanent) {
            qWarning().noquote() << "[FAIL] room message refused by the topic, dropped:"
                                 << messageSummary(m_outgoing.first().text);
            m_outgoing.removeFirst();
        } else {
            failures = ++m_outgoing.first().failures;
        }
    }
    if (permanent) {
        postSendJob();
        return;
    }
    // The wait follows the table and then stays at its last entry: with three entries, failures 1,
    // 2, 3 and 4 use the entries 0, 1, 2 and 2.
    const int step = qMin(failures, int(std::size(PublishRetryMs))) - 1;
    postSendJob(scaled(PublishRetryMs[step]));
}

// Joins two messages if their event, page and token agree and the event carries entries. An empty
// result means they cannot be merged, which ends the merging in sendNextMessage. The first
// message's other fields are kept, and the second's entries follow the first's: [a] and [b] give
// [a, b].
QString MvCloudManager::mergeMessages(const QString &first, const QString &second)
{
    QJsonObject a = parseObject(first);
    const QJsonObject b = parseObject(second);
    for (const char *key : {"event", "page_id", "token"}) {
        if (a.value(QLatin1String(key)) != b.value(QLatin1String(key)))
            return {};
    }
    const QString key = entriesKey(a.value(QStringLiteral("event")).toString());
    if (key.isEmpty())
        return {};
    QJsonArray entries = a.value(key).toArray();
    for (const QJsonValue &entry : b.value(key).toArray())
        entries.append(entry.toObject());
    a.insert(key, entries);
    return XS::toString(QJsonValue(a), false);
}

// Cuts a long message between its entries, never inside one. A message without an entry list, or
// with a single entry, is returned whole even when it is longer than maxBytes. Each part repeats
// the other fields, and the entries keep their order over the parts.
QStringList MvCloudManager::splitMessage(const QString &message, int maxBytes)
{
    if (message.toUtf8().size() <= maxBytes)
        return {message};
    const QJsonObject object = parseObject(message);
    const QString key = entriesKey(object.value(QStringLiteral("event")).toString());
    const QJsonArray entries = object.value(key).toArray();
    if (key.isEmpty() || entries.size() < 2)
        return {message};
    // The message with an empty entry list gives the fixed size that each part has to bear.
    QJsonObject shell = object;
    shell.insert(key, QJsonArray());
    const qsizetype shellBytes = compact(shell).toUtf8().size();
    QStringList parts;
    QJsonArray part;
    qsizetype partBytes = shellBytes;
    for (const QJsonValue &entry : entries) {
        // Inside an array an entry takes two bytes more for the brackets; less one, that leaves
        // the entry and a comma. With a shell of 100 bytes, a limit of 200 and entries counted as
        // 50, two fill a part exactly and the third opens the next.
        const qsizetype entryBytes = QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact).size() - 1;
        // The test for an empty part lets an entry that is too large travel alone, without an
        // empty part ahead of it.
        if (!part.isEmpty() && partBytes + entryBytes > maxBytes) {
            shell.insert(key, part);
            parts.append(compact(shell));
            part = QJsonArray();
            partBytes = shellBytes;
        }
        part.append(entry);
        partBytes += entryBytes;
    }
    // The last part holds at least one entry, since each round of the loop ends by appending one.
    shell.insert(key, part);
    parts.append(compact(shell));
    return parts;
}

// Written to the log in place of the text, so that the content of the items stays out of it.
QString MvCloudManager::messageSummary(const QString &text)
{
    const QJsonObject object = parseObject(text);
    return QStringLiteral("event %1, page %2, %3 bytes")
        .arg(XS::optString(object, QStringLiteral("event")), XS::optString(object, QStringLiteral("page_id")))
        .arg(text.toUtf8().size());
}

// Takes the number as given, without the comparison that onPublished makes, so it can also set the
// number back.
void MvCloudManager::setPublishedSequenceNumber(const QString &sequenceNumber)
{
    QMutexLocker locker(&m_mutex);
    m_publishedSequenceNumber = sequenceNumber;
}

QString MvCloudManager::publishedSequenceNumber() const
{
    QMutexLocker locker(&m_mutex);
    return m_publishedSequenceNumber;
}

// ---- polling ----

void MvCloudManager::schedulePoll()
{
    // receiveMessage calls this again after each round, so one call keeps the polling going for as
    // long as there is a queue URL.
    m_cloud->postUniqueLater(this, PollJob, PollMs, [this] { receiveMessage(); });
}

// The URL is read anew in each round, so a change made by loadServerInfo or resetState takes
// effect at the next one.
void MvCloudManager::receiveMessage()
{
    QString queueUrl;
    {
        QMutexLocker locker(&m_mutex);
        queueUrl = m_sqsQueueUrl;
    }
    if (queueUrl.isEmpty()) {
        qWarning().noquote() << "[FAIL] fail to get SQS messages, SQS url is empty.";
        return;
    }
    // The network is checked when the job runs. A round without network is skipped, and the next
    // one is scheduled all the same.
    m_cloud->post(this, ReceiveJob, [this, queueUrl] {
        if (isNetworkAccessible())
            m_aws->receiveMessage(queueUrl);
    });
    schedulePoll();
}

// Runs on the network thread through the direct connection. Posting moves the processing to the
// cloud queue, and each batch gets a job of its own, so none replaces another that still waits.
void MvCloudManager::onSqsMessageReceived(const QStringList &messages)
{
    m_cloud->post(this, ProcessJob,
                  [this, messages] { m_sqs->processSqsMessages(messages); });
}

// ---- item tokens ----

void MvCloudManager::acquireItems(const QString &pageId, const QJsonValue &elementIds,
                                  BoolCompletion completion)
{
    // elementIds is an array of ids, or null for the whole page. The answer replaces what was held
    // before, so an empty array gives the held items back.
    enqueueAcquire({{QStringLiteral("page_id"), pageId}, {QStringLiteral("element_ids"), elementIds}},
                   std::move(completion));
}

// Requests go to the server one at a time and in order, because each answer replaces the set of
// held items. The request under way stays at the front until it is answered, so a size below 2
// after the push means that no other is waiting for its answer.
void MvCloudManager::enqueueAcquire(const QJsonObject &request, BoolCompletion completion)
{
    bool first = false;
    {
        QMutexLocker locker(&m_mutex);
        m_acquisitions.push_back({request, std::move(completion)});
        first = m_acquisitions.size() < 2;
    }
    // After an answer the next request is sent by a posted job; one asked for before that job
    // has run is left to it, or it would go to the server twice.
    if (first && !m_main->has(this, AcquireJob))
        processAcquireItems();
}

// Sends the front request but leaves it in the queue; the reply takes it out and posts the next
// round. The rounds end at an empty queue.
void MvCloudManager::processAcquireItems()
{
    QJsonObject request;
    {
        QMutexLocker locker(&m_mutex);
        if (m_acquisitions.empty())
            return;
        request = m_acquisitions.front().request;
    }
    const QJsonValue ids = request.value(QStringLiteral("element_ids"));
    auto call = serverCall(QStringLiteral("whiteboard/element/token"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("page_id"), XS::optString(request, QStringLiteral("page_id")));
    call->setOption(QStringLiteral("element_ids"), ids.isArray() ? QJsonValue(ids.toArray()) : ids);
    // When no member besides the host may edit, or nothing is asked for, no conflict is expected
    // and the caller is answered with true at once. The request still goes to the server. Taking
    // the completion out of the entry keeps the reply from answering a second time.
    if (m_editableCount == 0 || (ids.isArray() && ids.toArray().isEmpty())) {
        BoolCompletion early;
        {
            QMutexLocker locker(&m_mutex);
            if (!m_acquisitions.empty())
                early = std::exchange(m_acquisitions.front().completion, nullptr);
        }
        // Called after the lock is released, since a completion may use methods that take m_mutex.
        if (early)
            early(true);
    }
    // failWaitingAcquisitions raises the counter. Without the comparison, a reply from before a
    // reset would take the first request of the new queue for its own.
    const quint64 generation = m_acquireGeneration;
    call->execute([this, generation](int code, const QString &, const QJsonObject &reply) {
        // A reply for a queue that a reset emptied: its request was answered then.
        if (generation != m_acquireGeneration)
            return;
        const bool ok = isSuccess(reply);
        if (!ok) {
            // The reason may stand in the HTTP status or in the reply's own code, so both are
            // compared.
            const int status = XNetworkCall::toHttpStatus(code);
            const int resultCode = XS::optInt(reply, QStringLiteral("result_code"), -1);
            if (status == 401 || resultCode == 401)
                qWarning().noquote() << "[FAIL] illegal room id or room key";
            else if (status == 42210 || resultCode == 42210)
                qWarning().noquote() << "[FAIL] the item has been selected or fail to select";
            else
                qWarning().noquote() << "[FAIL] fail to select elements " << "Http result code:" << status
                                     << XS::optString(reply, QStringLiteral("message"));
        }
        BoolCompletion completion;
        {
            QMutexLocker locker(&m_mutex);
            if (m_acquisitions.empty())
                return;
            completion = std::move(m_acquisitions.front().completion);
            m_acquisitions.pop_front();
        }
        if (completion)
            completion(ok);
        m_main->postLater(this, AcquireJob, scaled(AcquireNextMs), [this] { processAcquireItems(); });
    });
}

// Empties the queue in one locked step and then answers the waiting requests with false, oldest
// first. A request granted early has no completion left and is passed over. The raised counter
// makes the reply still under way count for nothing.
void MvCloudManager::failWaitingAcquisitions()
{
    std::deque<Acquisition> waiting;
    {
        QMutexLocker locker(&m_mutex);
        waiting.swap(m_acquisitions);
        ++m_acquireGeneration;
    }
    for (Acquisition &acquisition : waiting) {
        if (acquisition.completion)
            acquisition.completion(false);
    }
}

// Uses the same path as processAcquireItems, but with GET, so it reads the items' state and asks
// for none. A failure gives false and an empty array; an empty array with true means the server
// listed nothing.
void MvCloudManager::getElements(ArrayCompletion completion)
{
    serverCall(QStringLiteral("whiteboard/element/token"), QStringLiteral("GET"))
        ->execute([completion](int code, const QString &error, const QJsonObject &reply) {
            if (!isSuccess(reply)) {
                if (XNetworkCall::toHttpStatus(code) == 401)
                    qWarning().noquote() << "[FAIL] illegal room id or room key";
                else
                    logFailure(QStringLiteral("[FAIL] fail to get elements status "), code, error, reply);
                if (completion)
                    completion(false, {});
                return;
            }
            if (completion)
                completion(true, reply.value(QStringLiteral("data")).toArray());
        });
}

// Hands over the reply's entries in the server's order and does not pass them to the processor;
// that is left to the caller.
void MvCloudManager::downloadSnapshotDelta(const QString &startSequenceNumber, ArrayCompletion completion)
{
    auto call = serverCall(QStringLiteral("whiteboard/delta"));
    call->setOption(QStringLiteral("start_sequence_number"), startSequenceNumber);
    call->execute([completion](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to download the room delta"), code, error, reply);
            if (completion)
                completion(false, {});
            return;
        }
        if (completion)
            completion(true, reply.value(QStringLiteral("data")).toArray());
    });
}

// ---- room controls ----

void MvCloudManager::handUp()
{
    // Only a failure is looked at here. The raised hand shows in the member list when
    // onRaiseHandChanged brings it.
    serverCall(QStringLiteral("hand/up"), QStringLiteral("POST"))
        ->execute([](int code, const QString &error, const QJsonObject &reply) {
            if (!isSuccess(reply))
                logFailure(QStringLiteral("[FAIL] fail to hand up from Mirvale Server"), code, error, reply);
        });
}

// The completion tells whether the server accepted the request; the member's entry is not changed
// here but by the room's report.
void MvCloudManager::handsDown(const QString &memberId, BoolCompletion completion)
{
    auto call = serverCall(QStringLiteral("hand/down"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("member_id"), memberId);
    call->execute([completion](int code, const QString &error, const QJsonObject &reply) {
        const bool ok = isSuccess(reply);
        if (!ok)
            logFailure(QStringLiteral("[FAIL] fail to hand down from Mirvale Server"), code, error, reply);
        if (completion)
            completion(ok);
    });
}

// Changes nothing locally: the members' rights, the count and the read-only state move when
// onMembersEditableChanged is called.
void MvCloudManager::publishEditable(const QStringList &members, bool isEditable)
{
    m_aws->publishEditable(members, isEditable);
}

void MvCloudManager::publishForbidRaiseHand(const QStringList &memberIds)
{
    m_aws->publishForbidRaiseHand(memberIds);
}

void MvCloudManager::publishScreenFollow(const QString &pageId, const QRectF &rect)
{
    m_aws->publishScreenFollow(pageId, rect);
}

void MvCloudManager::publishUserMark(bool isUse)
{
    m_aws->publishUserMark(isUse);
}

// ---- members ----

void MvCloudManager::loadRoomMemberList(Completion completion)
{
    // The old members stay until the reply is in, so a failed request leaves the list as it was.
    serverCall(QStringLiteral("room/members"))
        ->execute([this, completion](int code, const QString &error, const QJsonObject &reply) {
            if (!isSuccess(reply)) {
                logFailure(QStringLiteral("[FAIL] fail to get room member "), code, error, reply);
                if (completion)
                    completion(false, XNetworkCall::toHttpStatus(code));
                return;
            }
            clearMembers();
            setEditableCount(0);
            parseMemberList(reply, true);
            // A reply that comes after the connection (a reconnection's late one) keeps that
            // connection and reads the shadows again for the rebuilt list.
            if (m_connectionState == StateConnected)
                m_aws->refreshMemberlist([] {});
            else
                subscribeRoom();
            if (completion)
                completion(true, 200);
        });
}

// Gives unknown ids a chance to be listed before the completion runs: at once when all are known,
// otherwise after the server's list has been merged. The completion runs after a failed request
// too, so callers have to cope with ids that are still unknown.
void MvCloudManager::checkNewMembersData(const QStringList &ids, VoidCompletion completion)
{
    const bool allListed = std::all_of(ids.begin(), ids.end(),
                                       [this](const QString &id) { return member(id) != nullptr; });
    // Only ordinary rooms can ask the server; other rooms go on with the members they know.
    if (allListed || m_roomType != QLatin1String("C")) {
        if (completion)
            completion();
        return;
    }
    serverCall(QStringLiteral("room/members"))
        ->execute([this, completion](int code, const QString &error, const QJsonObject &reply) {
            // Merging, not rebuilding, lets members already listed keep their online state,
            // editing right and raised hand.
            if (isSuccess(reply))
                parseMemberList(reply, false);
            else
                logFailure(QStringLiteral("[FAIL] fail to get room member "), code, error, reply);
            if (completion)
                completion();
        });
}

// List and count are emptied first, since the fresh read reports the whole state again. An empty
// completion is replaced with one that does nothing, so that the AWS manager gets something it can
// call.
void MvCloudManager::refreshMemberList(VoidCompletion completion)
{
    clearMembers();
    setEditableCount(0);
    m_aws->refreshMemberlist(completion ? completion : [] {});
}

// Either of the two arrays may be missing. With appendAll the records are added without looking
// for known ids, as after a clear; without it a record whose id is already listed is dropped.
void MvCloudManager::parseMemberList(const QJsonObject &object, bool appendAll)
{
    for (const char *key : {"teachers", "students"}) {
        if (!object.contains(QLatin1String(key)))
            continue;
        const bool isTeacher = qstrcmp(key, "teachers") == 0;
        for (const QJsonValue &record : object.value(QLatin1String(key)).toArray()) {
            // Filled before the test, because the test needs its id. The list takes the member
            // over when it is appended; one that is not appended is deleted here.
            auto *newMember = new MvMember;
            fillMember(newMember, record.toObject(), isTeacher);
            if (appendAll || !member(newMember->memberId()))
                m_memberList.append(newMember);
            else
                delete newMember;
        }
    }
}

// m_memberId has to be set before, as it decides which record is the own one. A teacher may edit
// from the start, and a record without a photo leaves the image as it is.
void MvCloudManager::fillMember(MvMember *target, const QJsonObject &record, bool isTeacher)
{
    target->setMemberId(XS::optString(record, QStringLiteral("id")));
    target->setIsSelf(target->memberId() == m_memberId);
    target->setClientName(XS::optString(record, QStringLiteral("name")));
    if (record.contains(QStringLiteral("profile_photo")))
        target->setClientImageUrl(QUrl(XS::optString(record, QStringLiteral("profile_photo"))));
    if (isTeacher) {
        target->setIsTeacher(true);
        target->setIsEditable(true);
    }
}

// For members the room reports but the server's list lacks: the entry starts with an id and no
// name.
MvMember *MvCloudManager::appendNewMember(const QString &id)
{
    auto *created = new MvMember;
    created->setMemberId(id);
    m_memberList.append(created);
    return created;
}

void MvCloudManager::clearMembers()
{
    m_memberList.clear();
}

// Without the host online the room may be over, so a member's clock runs until the host comes
// back. If it runs out, onIdleTimeout ends the session.
void MvCloudManager::startIdleTimerUnlessHostOnline(MvMember *host)
{
    Q_EMIT hostOnlineChanged(host->isOnline());
    if (host->isOnline())
        m_idleTimer.stop();
    else
        startTimer(m_idleTimer, IdleMs);
}

// An empty id is treated like a host who is offline. Otherwise the rest waits for
// checkNewMembersData, whose completion may come only after a server reply; the QPointer covers a
// manager destroyed by then.
void MvCloudManager::onHostFound(const QString &hostId)
{
    // The processor obeys room-wide events (reset, page import, removal) from the host only.
    m_sqs->setHostId(hostId);
    if (hostId.isEmpty()) {
        qWarning().noquote() << "no host for this room";
        Q_EMIT hostOnlineChanged(false);
        startTimer(m_idleTimer, IdleMs);
        return;
    }
    QPointer<MvCloudManager> self(this);
    checkNewMembersData({hostId}, [self, hostId] {
        if (!self)
            return;
        MvMember *host = self->member(hostId);
        if (!host) {
            qWarning().noquote() << "host ID =" << hostId << "is not in DB";
            host = self->appendNewMember(hostId);
        }
        self->m_hostMember = host;
        host->setIsSelf(hostId == self->m_memberId);
        host->setIsHost(true);
        host->setIsEditable(true);
        // The host may edit without being given the right, so read-only ends here. Its own clock
        // starts at once, whereas a member's depends on whether the host is online.
        if (host->isSelf()) {
            self->setReadOnly(false);
            self->startTimer(self->m_idleTimer, IdleMs);
        } else {
            self->startIdleTimerUnlessHostOnline(host);
        }
        Q_EMIT self->memberListChanged();
    });
}

// A state of 1 means online, -1 that the member is to be removed, and other values offline. The
// own id is put in as online, so a report that lacks it or still shows an earlier state does not
// list the user as away.
void MvCloudManager::onMembersOnlineStateChanged(const QMap<QString, int> &changes)
{
    QMap<QString, int> states = changes;
    states.insert(m_memberId, 1);
    QPointer<MvCloudManager> self(this);
    checkNewMembersData(states.keys(), [self, states] {
        if (!self)
            return;
        int removedEditable = 0;
        int onlineCount = 0;
        for (auto it = states.begin(); it != states.end(); ++it) {
            const QString &id = it.key();
            const int state = it.value();
            MvMember *target = self->member(id);
            if (state == -1) {
                if (target && target->isEditable())
                    ++removedEditable;
                if (target)
                    self->m_memberList.removeOne(target);
                continue;
            }
            if (!target) {
                qWarning().noquote() << "client ID =" << id << "is not in DB";
                target = self->appendNewMember(id);
            }
            target->setIsSelf(id == self->m_memberId);
            target->setIsOnline(state == 1);
            if (state == 1)
                ++onlineCount;
            // Black is taken as having no colour yet, so a member keeps the colour given at the
            // first report while the entry lasts. The index starts over after the last colour.
            if (target->markColor() == QColor(Qt::black)) {
                target->setMarkColor(QColor(markColors().at(self->m_markColorIndex)));
                self->m_markColorIndex = (self->m_markColorIndex + 1) % MarkColorCount;
            }
            if (target->isHost()) {
                if (target->isSelf())
                    self->startTimer(self->m_idleTimer, IdleMs);
                else
                    self->startIdleTimerUnlessHostOnline(target);
            }
        }
        self->setEditableCount(self->m_editableCount - removedEditable);
        Q_EMIT self->memberListChanged();
        // The own member was put in as online above and is taken off again: with two others online
        // the count is 3 and the signal tells 2.
        Q_EMIT self->parseMemberListFinished(onlineCount - 1);
    });
}

// An empty map means that nobody but the host may edit, so the rights are cleared and the count
// goes to zero without looking anyone up. Otherwise 1 gives a member the right and other values
// take it.
void MvCloudManager::onMembersEditableChanged(const QMap<QString, int> &changes)
{
    if (changes.isEmpty()) {
        for (MvMember *listed : m_memberList.items()) {
            if (!listed->isHost())
                listed->setIsEditable(false);
        }
        setReadOnly(m_mode != ModeHost);
        setEditableCount(0);
        return;
    }
    QPointer<MvCloudManager> self(this);
    checkNewMembersData(changes.keys(), [self, changes] {
        if (!self)
            return;
        int sum = 0;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            MvMember *target = self->member(it.key());
            if (!target) {
                qWarning().noquote() << "client ID =" << it.key() << "is not in DB";
                continue;
            }
            // The shadow tells the whole state again after a reconnect: only a right that
            // changes moves the count.
            const bool wasEditable = target->isEditable();
            target->setIsEditable(it.value() == 1);
            // The host is left out, so the count tells how many others may hold items, which
            // processAcquireItems relies on. Two members gaining the right and one losing it
            // change the count by +1.
            if (!target->isHost() && target->isEditable() != wasEditable)
                sum += target->isEditable() ? 1 : -1;
            if (target->isSelf())
                self->setReadOnly(!target->isEditable());
        }
        self->setEditableCount(self->m_editableCount + sum);
    });
}

// "hand_up" maps member ids to times. An empty map lowers all hands, an empty time lowers that
// member's hand, and members who are not named keep their state. Unknown ids are passed over,
// without asking the server for them.
void MvCloudManager::onRaiseHandChanged(const QJsonObject &obj)
{
    if (obj.contains(QStringLiteral("hand_up"))) {
        const QJsonObject hands = obj.value(QStringLiteral("hand_up")).toObject();
        if (hands.isEmpty()) {
            for (MvMember *listed : m_memberList.items()) {
                listed->setIsHandRaised(false);
                listed->setRaiseHandOrder(0);
            }
        }
        for (auto it = hands.begin(); it != hands.end(); ++it) {
            MvMember *target = member(it.key());
            if (!target)
                continue;
            const QString time = XS::toString(it.value());
            target->setRaiseHandTime(time);
            target->setIsHandRaised(!time.isEmpty());
            if (!target->isHandRaised())
                target->setRaiseHandOrder(0);
        }
    }
    Q_EMIT memberListChanged();
}

void MvCloudManager::onAllHandsDown()
{
    for (MvMember *listed : m_memberList.items()) {
        listed->setIsHandRaised(false);
        listed->setRaiseHandOrder(0);
    }
    Q_EMIT memberListChanged();
}

// The message carries the complete list of barred members. Everyone is allowed first and the named
// ones are barred after that, so a member who has dropped off the list may raise a hand again.
void MvCloudManager::onForbiddenHandUpChanged(const QJsonObject &obj)
{
    for (MvMember *listed : m_memberList.items())
        listed->setCanRaiseHand(true);
    for (const QJsonValue &id : obj.value(QStringLiteral("forbidden")).toArray()) {
        if (MvMember *target = member(id.toString()))
            target->setCanRaiseHand(false);
    }
    Q_EMIT memberListChanged();
}

// A client that is itself the host does not pass the message on, as it would be following its own
// view.
void MvCloudManager::onScreenFollowChanged(const QJsonObject &obj)
{
    if (m_hostMember && m_hostMember->isSelf())
        return;
    Q_EMIT screenFollowChanged(obj);
}

// ---- cloud files ----

int MvCloudManager::retryDelay(int retriesLeft) const
{
    // The exponent is the number of the retry, held between 1 and 3: the first waits 2000 ms, the
    // second 4000 ms and later ones 8000 ms, before scaling.
    return scaled(1000 << qBound(1, TransferRetries + 1 - retriesLeft, 3));
}

void MvCloudManager::uploadFile(const QUrl &url, const QString &mimeType, BoolCompletion completion)
{
    uploadFile(url, mimeType, TransferRetries, std::move(completion));
}

// Answers at once with false for a file that is missing, not local, unreadable or of MaxFileSize
// bytes and more, and with true for one whose storage path is known by its md5. Otherwise content
// goes up once: calls for the same md5 wait together, and finishUpload answers them together.
void MvCloudManager::uploadFile(const QUrl &url, const QString &mimeType, int retries,
                                BoolCompletion completion)
{
    const QFileInfo info(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!url.isLocalFile() || !info.isFile()) {
        if (completion)
            completion(false);
        return;
    }
    if (info.size() >= MaxFileSize) {
        qWarning().noquote() << "[FAIL] file too large for the room's storage:" << info.fileName()
                             << info.size() << "bytes";
        if (completion)
            completion(false);
        return;
    }
    const QString md5 = XS::md5OfFile(info.absoluteFilePath());
    if (md5.isEmpty() || !cloudPathForMd5(md5).isEmpty()) {
        if (completion)
            completion(!md5.isEmpty());
        return;
    }
    auto waiting = m_pendingUploads.find(md5);
    if (waiting != m_pendingUploads.end()) {
        waiting->append(std::move(completion));
        return;
    }
    // Entered before the request starts, so that a second call for the same content joins it
    // instead of uploading again.
    m_pendingUploads[md5].append(std::move(completion));
    requestFileUpload(info.absoluteFilePath(), md5, info.size(), mimeType, retries);
}

// Asks the server where to put the file. The retries here count for this request alone; the
// transfer that follows starts with a full number of its own.
void MvCloudManager::requestFileUpload(const QString &localPath, const QString &md5, qint64 size,
                                       const QString &mimeType, int retries)
{
    auto call = serverCall(QStringLiteral("file/upload"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("mime_type"), mimeType);
    call->setOption(QStringLiteral("md5"), md5);
    call->setOption(QStringLiteral("size"), int(size));
    call->execute([=, this](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to upload file to Mirvale Server retried: %1")
                           .arg(TransferRetries - retries),
                       code, error, reply);
            if (retries <= 0) {
                finishUpload(md5, false);
                return;
            }
            // The waiting completions stay in m_pendingUploads during the delay, so calls made in
            // the meantime still join this upload.
            m_main->postLater(this, QString(), retryDelay(retries), [=, this] {
                requestFileUpload(localPath, md5, size, mimeType, retries - 1);
            });
            return;
        }
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        const QUrl uploadUrl(XS::optString(data, QStringLiteral("upload_url")));
        const QString cloudPath = XS::optString(data, QStringLiteral("cloud_storage_path"));
        if (uploadUrl.isEmpty()) {
            // The server holds the file already: its path is what the room's messages name it by.
            if (!cloudPath.isEmpty()) {
                QMutexLocker locker(&m_mutex);
                if (!m_uploadedFiles.contains(md5))
                    m_uploadedFiles.insert(md5, cloudPath);
            }
            finishUpload(md5, true);
            return;
        }
        uploadToStorage(localPath, uploadUrl, cloudPath, TransferRetries,
                        [this, md5](bool ok) { finishUpload(md5, ok); });
    });
}

// The entry is removed before the completions run, so a completion that uploads the same content
// again starts a new request and does not join a finished one.
void MvCloudManager::finishUpload(const QString &md5, bool ok)
{
    const QList<BoolCompletion> waiting = m_pendingUploads.take(md5);
    for (const BoolCompletion &completion : waiting) {
        if (completion)
            completion(ok);
    }
}

// Sends the bytes to the storage URL. With a cloudPath the file is then registered through
// saveFile, whose outcome becomes the answer; with an empty one, as for snapshots, the finished
// transfer is the answer.
void MvCloudManager::uploadToStorage(const QString &localPath, const QUrl &uploadUrl,
                                     const QString &cloudPath, int retries, BoolCompletion completion)
{
    auto *upload = new XFileUpload(this);
    m_activeUploads.append(upload);
    connect(upload, &XFileUpload::uploadCompleted, this, [=, this] {
        m_activeUploads.removeAll(upload);
        // Deleted later, because this code runs inside a signal of the upload itself.
        upload->deleteLater();
        if (cloudPath.isEmpty()) {
            if (completion)
                completion(true);
            return;
        }
        saveFile(cloudPath, TransferRetries, completion);
    });
    connect(upload, &XFileUpload::uploadFailed, this, [=, this](int code, const QString &text) {
        // The upload URL is a bearer secret: its query stays out of the log.
        qInfo().noquote() << "[FAIL] upload failed," << code << text << ":" << localPath << "->"
                          << XNetworkCall::redactedUrl(uploadUrl) << "retries:" << TransferRetries - retries;
        m_activeUploads.removeAll(upload);
        upload->deleteLater();
        if (retries <= 0) {
            if (completion)
                completion(false);
            return;
        }
        m_main->postLater(this, QString(), retryDelay(retries), [=, this] {
            uploadToStorage(localPath, uploadUrl, cloudPath, retries - 1, completion);
        });
    });
    // Started after both signals are connected, so that a failure reported at once is heard. The
    // retry above makes a new upload object for its try.
    upload->startUpload(localPath, uploadUrl, true);
}

// Reads size, md5 and type from the fourth part of the storage path: "a/b/c/120_<md5>_imagepng"
// gives 120 and "image/png". A path with fewer than four parts, or a name with fewer than three
// pieces, is answered with false and no call. A size that is not a number is sent as 0.
void MvCloudManager::saveFile(const QString &cloudPath, int retries, BoolCompletion completion)
{
    const QStringList parts = cloudPath.split(QLatin1Char('/'));
    const QStringList pieces = parts.value(3).split(QLatin1Char('_'));
    if (cloudPath.isEmpty() || parts.size() < 4 || pieces.size() < 3) {
        if (completion)
            completion(false);
        return;
    }
    QString mimeType = pieces.at(2);
    // Stored files are images, whose type "image" has five letters.
    if (mimeType.size() > 5)
        mimeType.insert(5, QLatin1Char('/'));
    const QString md5 = pieces.at(1);
    bool isNumber = false;
    const qint64 size = pieces.at(0).toLongLong(&isNumber);
    auto call = serverCall(QStringLiteral("file/save"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("mime_type"), mimeType);
    call->setOption(QStringLiteral("md5"), md5);
    call->setOption(QStringLiteral("size"), isNumber ? size : 0);
    call->setOption(QStringLiteral("cloud_storage_path"), cloudPath);
    call->execute([=, this](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to save file to server retried: %1").arg(TransferRetries - retries),
                       code, error, reply);
            if (retries <= 0) {
                if (completion)
                    completion(false);
                return;
            }
            m_main->postLater(this, QString(), retryDelay(retries),
                              [=, this] { saveFile(cloudPath, retries - 1, completion); });
            return;
        }
        {
            // Entered only after the server has registered the file, so that cloudPathForMd5 does
            // not name it too early. A path already known for the content is kept.
            QMutexLocker locker(&m_mutex);
            if (!m_uploadedFiles.contains(md5))
                m_uploadedFiles.insert(md5, cloudPath);
        }
        if (completion)
            completion(true);
    });
}

// Answers with the URL of a local copy: at once when a verified one is there, otherwise after a
// download. Failures of any kind, a refused name included, are answered with an empty URL.
void MvCloudManager::getCloudFile(const QUrl &cloudUrl, UrlCompletion completion)
{
    const MvCloudFileName name = MvCloudFileName::fromUrl(cloudUrl);
    QString error;
    const QString folder = tempFolder();
    QDir().mkpath(folder);
    const QString localPath = name.localPath(folder, &error);
    if (localPath.isEmpty()) {
        // The name came from a peer: shown quoted (control characters escaped) and cut short.
        QDebug warning = qWarning().noquote();
        warning << "[FAIL] refused cloud file name:" << error;
        warning.quote() << name.name().left(80);
        if (completion)
            completion({});
        return;
    }
    // Only a copy whose bytes match the md5 in its name is known to be the file; names that
    // are not content-addressed (snapshots) change content and are always fetched.
    if (name.isContentAddressed() && XS::md5OfFile(localPath) == name.md5()) {
        if (completion)
            completion(QUrl::fromLocalFile(localPath));
        return;
    }
    // Only the first caller for a local path starts a download; the others are answered with it in
    // finishDownload.
    QList<UrlCompletion> &waiting = m_pendingDownloads[localPath];
    waiting.append(std::move(completion));
    if (waiting.size() == 1)
        requestDownload(name.cloudPath(), localPath, name.md5());
}

// The reply lists its URLs under the paths that were asked for, so cloudPath has to be exactly the
// text that was sent. Each way out ends in finishDownload: without it the waiting entry would
// stay, and later calls would join a download that is no longer running.
void MvCloudManager::requestDownload(const QString &cloudPath, const QString &localPath, const QString &md5)
{
    auto call = serverCall(QStringLiteral("file/download-url/generate"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("paths"), QJsonArray{cloudPath});
    call->execute([=, this](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to get download urls"), code, error, reply);
            finishDownload(localPath, {});
            return;
        }
        const QUrl downloadUrl(
            XS::optString(reply.value(QStringLiteral("download_urls")).toObject(), cloudPath));
        if (!downloadUrl.isValid() || downloadUrl.isEmpty()) {
            qWarning().noquote() << "[FAIL] no download url for" << QFileInfo(localPath).fileName();
            finishDownload(localPath, {});
            return;
        }
        // The md5 of a content-addressed name verifies the bytes before they take its place.
        XFileDownload::download(downloadUrl, localPath, md5, true, this,
                                [=, this](int result, const QString &text) {
                                    onDownloaded(cloudPath, localPath, result, text, downloadUrl);
                                });
    });
}

void MvCloudManager::onDownloaded(const QString &cloudPath, const QString &localPath, int code,
                                  const QString &text, const QUrl &downloadUrl)
{
    if (code != XFileDownload::CodeOk) {
        qWarning().noquote() << "[FAIL] can't download from" << XNetworkCall::redactedUrl(downloadUrl)
                             << ", error:" << code << ":" << text;
        // An older copy under the name is not the file either.
        QFile::remove(localPath);
        finishDownload(localPath, {});
        return;
    }
    // Taken before the unpacking, which replaces the stored bytes under the same path; the md5 in
    // the map stands for the file as it lies in the storage.
    const QString md5 = XS::md5OfFile(localPath);
    {
        QMutexLocker locker(&m_mutex);
        m_uploadedFiles.insert(md5, cloudPath);
    }
    // Snapshots are stored packed; their readers take the plain text.
    QString error;
    // The size limit stops a small packed file from unpacking to an unbounded one. A file that
    // cannot be unpacked is removed, so that no packed copy is left for readers of plain text.
    if (XGzip::isGzipFile(localPath) && !XGzip::gunzipFile(localPath, localPath, m_maxUnpackedSize, &error)) {
        qWarning().noquote() << "[FAIL] can't unpack" << QFileInfo(localPath).fileName() << ":" << error;
        QFile::remove(localPath);
        finishDownload(localPath, {});
        return;
    }
    finishDownload(localPath, QUrl::fromLocalFile(localPath));
}

// As in finishUpload, the entry goes before the completions run, so a completion can ask for the
// same file again. An empty localUrl tells of a failure.
void MvCloudManager::finishDownload(const QString &localPath, const QUrl &localUrl)
{
    const QList<UrlCompletion> waiting = m_pendingDownloads.take(localPath);
    for (const UrlCompletion &completion : waiting) {
        if (completion)
            completion(localUrl);
    }
}

// Folder "test" and room "R1" give "test/snapshot/R1_applicationgzip", whose last part has the
// snapshot form that MvCloudFileName accepts for ids made of letters and digits.
QString MvCloudManager::roomSnapshotPath() const
{
    return QStringLiteral("%1/snapshot/%2_applicationgzip").arg(deploymentFolder(), m_roomId);
}

// Goes through getCloudFile like other cloud files. The name holds no md5, so an older local copy
// is not reused and the snapshot is fetched again.
void MvCloudManager::downloadSnapshot(UrlCompletion completion)
{
    QUrl url;
    url.setScheme(QStringLiteral("cloud"));
    url.setPath(roomSnapshotPath());
    getCloudFile(url, std::move(completion));
}

// A snapshot's content changes under the same name, so unlike in requestFileUpload a reply without
// an upload URL is a failure here. The request for the URL is made once; only the transfer is
// retried.
void MvCloudManager::uploadSnapshot(const QUrl &fileUrl, bool insert, BoolCompletion completion)
{
    const QFileInfo info(fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString());
    if (!fileUrl.isLocalFile() || !info.isFile()) {
        if (completion)
            completion(false);
        return;
    }
    auto call = serverCall(QStringLiteral("snapshot/upload"), QStringLiteral("POST"));
    call->setOption(QStringLiteral("mime_type"), QStringLiteral("application/gzip"));
    call->setOption(QStringLiteral("insert"), insert);
    call->execute([=, this](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to get upload url for snapshot"), code, error, reply);
            if (completion)
                completion(false);
            return;
        }
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        const QUrl uploadUrl(XS::optString(data, QStringLiteral("upload_url")));
        if (uploadUrl.isEmpty()) {
            if (completion)
                completion(false);
            return;
        }
        const QString toldPath = XS::optString(data, QStringLiteral("cloud_storage_path"));
        // The path the server tells has precedence; the derived one serves for a reply without it.
        const QString path = toldPath.isEmpty() ? roomSnapshotPath() : toldPath;
        uploadToStorage(info.absoluteFilePath(), uploadUrl, QString(), TransferRetries,
                        [this, path, completion](bool ok) {
                            // Remembered only after the transfer has succeeded, so a failed upload
                            // leaves the path of the last good one in place.
                            if (ok)
                                m_lastSnapshotPath = path;
                            if (completion)
                                completion(ok);
                        });
    });
}

// Each call starts a download of its own: there is no md5 to verify, no joining of equal requests
// and no entry in the map of uploaded files.
void MvCloudManager::downloadFile(const QUrl &downloadUrl, const QUrl &targetUrl, BoolCompletion completion)
{
    if (!targetUrl.isLocalFile()) {
        if (completion)
            completion(false);
        return;
    }
    XFileDownload::download(downloadUrl, targetUrl.toLocalFile(), QString(), true, this,
                            [downloadUrl, completion](int code, const QString &text) {
                                if (code != XFileDownload::CodeOk)
                                    qWarning().noquote() << "[FAIL] can't download from"
                                                         << XNetworkCall::redactedUrl(downloadUrl)
                                                         << ", error:" << code << ":" << text;
                                if (completion)
                                    completion(code == XFileDownload::CodeOk);
                            });
}

void MvCloudManager::getMetaInfo(const QUrl &url, MapCompletion completion)
{
    auto call = serverCall(QStringLiteral("meta/info"));
    call->setOption(QStringLiteral("url"), url.toString());
    call->execute([completion](int code, const QString &error, const QJsonObject &reply) {
        if (!isSuccess(reply)) {
            logFailure(QStringLiteral("[FAIL] fail to get meta info"), code, error, reply);
            if (completion)
                completion(false, {});
            return;
        }
        // All four keys are put in, so the receiver finds each of them; one that the reply lacks
        // has an invalid value.
        QVariantMap info;
        for (const char *key : {"title", "description", "image", "favicon"})
            info.insert(QLatin1String(key), reply.value(QLatin1String(key)).toVariant());
        if (completion)
            completion(true, info);
    });
}

// Not the room server: a plain call without the signing hook.
void MvCloudManager::requestStorageUrls(const QUrl &url, const QString &contentType,
                                        UrlPairCompletion completion)
{
    auto call = XNetworkCall::share(new XNetworkCall(url, this));
    call->setOption(QStringLiteral("type"), contentType);
    // There is no separate sign of failure: a failed request, or a reply without the keys, gives
    // empty URLs.
    call->execute([completion](int, const QString &, const QJsonObject &reply) {
        if (completion)
            completion(QUrl(XS::optString(reply, QStringLiteral("upload_url"))),
                       QUrl(XS::optString(reply, QStringLiteral("download_url"))));
    });
}

// Empty for content that is not known yet. Uploads and downloads both enter their files in the
// map, so a picture received from the room can be sent on without a new upload.
QString MvCloudManager::cloudPathForMd5(const QString &md5) const
{
    QMutexLocker locker(&m_mutex);
    return m_uploadedFiles.value(md5);
}

QString MvCloudManager::md5OfLocalFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return XS::md5OfFile(QFileInfo(url.toLocalFile()).absoluteFilePath());
}

// The file is found by its content, not by its name: a renamed copy of an uploaded picture gives
// the same storage path.
QString MvCloudManager::cloudPathForFile(const QUrl &url) const
{
    const QString md5 = md5OfLocalFile(url);
    return md5.isEmpty() ? QString() : cloudPathForMd5(md5);
}

// A copy taken under the lock, from md5 to storage path; files finished later do not appear in it.
QMap<QString, QString> MvCloudManager::uploadedFilePaths() const
{
    QMutexLocker locker(&m_mutex);
    return m_uploadedFiles;
}

QString MvCloudManager::lastSnapshotPath() const
{
    return m_lastSnapshotPath;
}

// A folder given by setTempFolder comes first, then the application's own, and the system's
// temporary folder when there is no application context.
QString MvCloudManager::tempFolder() const
{
    if (!m_tempFolder.isEmpty())
        return m_tempFolder;
    if (KelboContext::hasInstance())
        return KelboContext::instance()->tempDir().absolutePath();
    return QDir::tempPath();
}

void MvCloudManager::setTempFolder(const QString &folder)
{
    m_tempFolder = folder;
}

qint64 MvCloudManager::maxUnpackedSize() const
{
    return m_maxUnpackedSize;
}

// Read when a download is unpacked, so a new limit also holds for downloads already under way.
void MvCloudManager::setMaxUnpackedSize(qint64 bytes)
{
    m_maxUnpackedSize = bytes;
}
