#pragma once

#include "MvAccessToken.h"
#include "MvMember.h"
#include "MvMemberList.h"
#include "MvSqsProcessor.h"
#include "XDispatch.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <deque>       // for the acquisition queue
#include <functional>  // for the completions
#include <type_traits> // for type_identity_t

class MvAwsManager;
class MvGoogleManager;
class MvServerCall;
class XFileUpload;

// The client side of a shared whiteboard room. A host opens a room and members join it through
// the room server (signed calls); the cloud transport then carries the room's messages, its
// queue and its device shadows. The manager keeps the room's life cycle (opening, joining,
// keeping the connection, credential refreshes, leaving), sends the room messages the
// coordinator composes, polls the room's queue, asks for item tokens one request at a time and
// keeps the member list in step with the room server and the shadows.
//
// Threads: the manager lives on the main thread, where its operations, the server calls and the
// signals run. Publishing and polling run on the process-wide "MvCloud" queue; the outgoing
// queue, the published sequence number and the acquisition queue are shared with it under the
// manager's mutex. Work that must reach the server from a cloud job is posted back to the
// manager's thread.
//
// Cloud files: pictures and snapshots travel through the room server's storage, which hands out
// upload and download URLs. The manager remembers which files (by md5) the server holds, lets
// concurrent requests for one file share one transfer and retries failed uploads. Local copies
// go to the temporary folder under names checked against the two forms the server gives out;
// copies are fetched again unless their content is verified by the md5 in their name.
//
// Secrets: tokens, credentials, the signing key and the queries of transfer URLs are never
// logged, and of a message body only its event, page and size.
class MvCloudManager : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCloudManager)
    Q_PROPERTY(MvSqsProcessor *sqs READ sqs CONSTANT)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(bool isConnectionAborted READ isConnectionAborted NOTIFY isConnectionAbortedChanged)
    Q_PROPERTY(QString roomType READ roomType WRITE setRoomType NOTIFY roomTypeChanged)
    Q_PROPERTY(QString roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(QString memberId READ memberId NOTIFY memberIdChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY nicknameChanged)
    Q_PROPERTY(MvMemberList *memberList READ memberList NOTIFY memberListChanged)
    Q_PROPERTY(int editableCount READ editableCount NOTIFY editableCountChanged)
    Q_PROPERTY(bool isRefreshingToken READ isRefreshingToken NOTIFY isRefreshingTokenChanged)

public:
    enum Mode { ModeLocal = 0, ModeBecomeClient = 1, ModeClient = 2, ModeBecomeHost = 3, ModeHost = 4 };
    Q_ENUM(Mode)
    enum ConnectionState { StateConnected = 0, StateAborted = 1, StateDisconnected = 2 };
    Q_ENUM(ConnectionState)

    using Completion = std::function<void(bool ok, int code)>;
    using ArrayCompletion = std::function<void(bool ok, const QJsonArray &data)>;
    using BoolCompletion = std::function<void(bool ok)>;
    using VoidCompletion = std::function<void()>;
    using UrlCompletion = std::function<void(const QUrl &url)>;
    using MapCompletion = std::function<void(bool ok, const QVariantMap &info)>;
    using UrlPairCompletion = std::function<void(const QUrl &uploadUrl, const QUrl &downloadUrl)>;

    static constexpr int AutoConnectMs = 180000;
    static constexpr int IdleMs = 1200000;
    static constexpr int TokenRefreshMs = 3420000;
    static constexpr int ReconnectDelayMs = 500;
    static constexpr int RestartRepeatMs = 5000;
    static constexpr int PollMs = 200;
    static constexpr int AcquireNextMs = 10;
    // A connection attempt that has not ended by then is replaced by the next reconnection.
    static constexpr int IotConnectTimeoutMs = 30000;
    // An idle restart on interaction only when this much of the idle time has passed.
    static constexpr int IdleRestartSlackMs = 10000;
    // SNS refuses bodies of 256 KiB: merged messages stay below this, larger ones are split.
    static constexpr int MaxMessageBytes = 200 * 1024;
    // Waits before the retries of a failed publish; the last repeats while the room lasts.
    static constexpr int PublishRetryMs[] = {2000, 4000, 8000};
    static constexpr int MarkColorCount = 11;
    // Retries of each step of an upload; the waits before them are 2, 4 and 8 s.
    static constexpr int TransferRetries = 3;
    // Files of this size and more are refused: the room server takes sizes as 32-bit integers.
    static constexpr qint64 MaxFileSize = qint64(1) << 31;
    // A packed download is unpacked up to this size, and refused beyond it.
    static constexpr qint64 DefaultMaxUnpackedSize = qint64(512) << 20;

    explicit MvCloudManager(QObject *parent = nullptr);
    // Drops the main queue's jobs and waits for the cloud queue's.
    ~MvCloudManager() override;

    // ---- properties ----
    MvSqsProcessor *sqs() const;
    Mode mode() const;
    void setMode(Mode mode);
    ConnectionState connectionState() const;
    bool isConnectionAborted() const;
    QString roomType() const;
    void setRoomType(const QString &type);
    QString roomId() const;
    void setRoomId(const QString &id);
    QString memberId() const;
    QString nickname() const;
    void setNickname(const QString &name);
    MvMemberList *memberList();
    int editableCount() const;
    bool isRefreshingToken() const;
    bool isReadOnly() const;

    // ---- the room's life cycle ----
    void loadServerInfo(bool refresh, Completion completion = {});
    void loadRoomHostInfo(Completion completion = {});
    void loadRoomClientInfo(Completion completion = {});
    void joinRoom(Completion completion = {});
    void leaveRoom(Completion completion = {});
    void closeRoom(Completion completion = {});
    void reconnectToRoom();
    void abortConnection();
    void linkGoogleAccount();
    // Ends a Google sign-in still waiting for the browser (the sign-in card's Cancel).
    void cancelGoogleSignIn();
    void startMessaging();
    void subscribeRoom();
    void refreshToken();
    void resetState();

    MvMember *member(const QString &id) const;
    // The member's name; "" for an id that is not listed.
    QString clientName(const QString &id) const;
    QString receivedSequenceNumber() const;
    bool hasPendingEvents() const;

    // ---- messaging, members and room controls ----
    void publishMessage(const QString &message);
    void receiveMessage();
    void acquireItems(const QString &pageId, const QJsonValue &elementIds, BoolCompletion completion);
    void getElements(ArrayCompletion completion);
    void downloadSnapshotDelta(const QString &startSequenceNumber, ArrayCompletion completion);
    void loadRoomMemberList(Completion completion = {});
    void checkNewMembersData(const QStringList &ids, VoidCompletion completion);
    void refreshMemberList(VoidCompletion completion);
    void handUp();
    void handsDown(const QString &memberId, BoolCompletion completion = {});
    void publishEditable(const QStringList &members, bool isEditable);
    void publishForbidRaiseHand(const QStringList &memberIds);
    void publishScreenFollow(const QString &pageId, const QRectF &rect);
    void publishUserMark(bool isUse);
    void setPublishedSequenceNumber(const QString &sequenceNumber);
    QString publishedSequenceNumber() const;

    // The second message merged into the first when both carry the same event, page and token
    // and the event's entries can be joined; "" otherwise.
    static QString mergeMessages(const QString &first, const QString &second);
    // A message over maxBytes cut into messages of the same event, each with a share of its
    // elements (or groups); a message that fits, or that cannot be cut, comes back alone.
    static QStringList splitMessage(const QString &message, int maxBytes = MaxMessageBytes);
    // What logs may tell of a message: its event, page and size. Bodies hold the room token,
    // which every member shares, so they are never logged.
    static QString messageSummary(const QString &text);

    // ---- cloud files ----
    // Sends a local file to the room's storage unless the server holds it already; true once
    // it is stored and recorded.
    void uploadFile(const QUrl &url, const QString &mimeType, BoolCompletion completion);
    void uploadFile(const QUrl &url, const QString &mimeType, int retries, BoolCompletion completion);
    void uploadToStorage(const QString &localPath, const QUrl &uploadUrl, const QString &cloudPath,
                         int retries, BoolCompletion completion);
    void saveFile(const QString &cloudPath, int retries, BoolCompletion completion);
    // The local copy of a cloud file (a "cloud:" URL or a storage path as URL); an empty URL when
    // the name is refused or the fetch fails. Packed (gzip) files arrive unpacked.
    void getCloudFile(const QUrl &cloudUrl, UrlCompletion completion);
    // The local copy of the room's snapshot, always fetched anew.
    void downloadSnapshot(UrlCompletion completion);
    void uploadSnapshot(const QUrl &fileUrl, bool insert, BoolCompletion completion);
    void downloadFile(const QUrl &downloadUrl, const QUrl &targetUrl, BoolCompletion completion);
    void getMetaInfo(const QUrl &url, MapCompletion completion);
    void requestStorageUrls(const QUrl &url, const QString &contentType, UrlPairCompletion completion);
    // The storage path recorded for the md5, or "".
    QString cloudPathForMd5(const QString &md5) const;
    // The storage path recorded for the local file's md5, or "".
    QString cloudPathForFile(const QUrl &url) const;
    // Every recorded storage path by md5: a copy that other threads may read.
    QMap<QString, QString> uploadedFilePaths() const;
    // The md5 under which a local file's upload is recorded; "" for other URLs and unreadable
    // files. Any thread.
    static QString md5OfLocalFile(const QUrl &url);
    // The storage path of the last snapshot that was uploaded in full: the path the server
    // told for it, else the room's snapshot path. "" before the first.
    QString lastSnapshotPath() const;
    // "<deployment>/snapshot/<room id>_applicationgzip".
    QString roomSnapshotPath() const;
    // The folder of the local copies: the context's temporary folder unless set.
    QString tempFolder() const;
    void setTempFolder(const QString &folder);
    qint64 maxUnpackedSize() const;
    void setMaxUnpackedSize(qint64 bytes);

    // "test", "stage" or "production" by the server URL.
    QString deploymentFolder() const;
    QString serverUrl() const;
    QString roomToken() const;
    QString snsTopic() const;
    int pendingOutgoingMessages() const;
    MvAwsManager *aws() const;
    MvGoogleManager *google() const;

    // Test code only: every timer and delay of the manager runs this many times faster.
    void setTimeScaleForTesting(double scale);

Q_SIGNALS:
    void modeChanged();
    void connectionStateChanged();
    void isConnectionAbortedChanged();
    void roomTypeChanged();
    void roomIdChanged();
    void memberIdChanged();
    void nicknameChanged();
    void memberListChanged();
    void editableCountChanged();
    void isRefreshingTokenChanged();

    void initFinished();
    void authFinished(bool succeeded);
    void parseMemberListFinished(int onlineCount);
    void isReadOnlyChanged();
    void hostOnlineChanged(bool isOnline);
    void isUsingUserMarkChanged(bool isUsing);
    void screenFollowChanged(QJsonObject obj);
    void aboutToOpenUrl(QUrl url);
    void aboutToCloseWebview();
    void autoConnectTimeout();
    void idleTimeout();
    void reconnecting();
    void roomDeleted();
    void aboutToRefreshToken();
    void refreshTokenFinished(bool succeeded);

private:
    // Stores a property's new value and tells its watchers, unless the value is unchanged.
    template <typename T>
    void assign(T &field, const std::type_identity_t<T> &value, void (MvCloudManager::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    struct OutgoingMessage
    {
        QString text;
        // Given on the first try and kept for every retry.
        QString deduplicationId;
        // The FIFO topic's number once that topic took the message: a retry then publishes
        // to the standard topic alone.
        QString acceptedSequenceNumber;
        int failures = 0;
    };

    struct Acquisition
    {
        QJsonObject request;
        BoolCompletion completion;
    };

    void initAws();
    void initGoogle();

    QSharedPointer<MvServerCall> serverCall(const QString &path, const QString &method = {});
    // Whether the reply succeeded; logs the failure in the common form otherwise.
    static bool isSuccess(const QJsonObject &reply);
    static void logFailure(const QString &text, int code, const QString &error, const QJsonObject &reply);

    void setConnectionState(ConnectionState state);
    void setConnectionAborted(bool aborted);
    void setMemberId(const QString &id);
    void setEditableCount(int count);
    void setRefreshingToken(bool refreshing);
    void setReadOnly(bool readOnly);
    int scaled(int ms) const;
    void startTimer(QTimer &timer, int ms);

    void onAuthFinished(bool ok);
    void onAuthSucceeded();
    void onRefreshTokenFinished(bool ok);
    void onIotConnected();
    void onIotDisconnected();
    void onRoomDeleted();
    void restartMessaging();
    bool isIotConnectInFlight() const;
    void onNetworkAccessibleChanged();
    void onUserInteraction();
    void onAutoConnectTimeout();
    void onIdleTimeout();
    void onGoogleUserInfo(const QJsonValue &info);
    void onGoogleClassInfo(const QJsonValue &info);
    void onGoogleMemberList(const QJsonValue &info);

    // Outgoing queue (cloud queue).
    void postSendJob(int delayMs = 0);
    void sendNextMessage();
    void onPublished(const QString &sequenceNumber);
    void onPublishFailed(bool permanent);
    void onSqsMessageReceived(const QStringList &messages);
    void schedulePoll();

    void enqueueAcquire(const QJsonObject &request, BoolCompletion completion);
    void processAcquireItems();
    void failWaitingAcquisitions();

    void parseMemberList(const QJsonObject &object, bool appendAll);
    void fillMember(MvMember *member, const QJsonObject &record, bool isTeacher);
    MvMember *appendNewMember(const QString &id);
    void clearMembers();
    void startIdleTimerUnlessHostOnline(MvMember *host);
    void onHostFound(const QString &hostId);
    void onMembersOnlineStateChanged(const QMap<QString, int> &changes);
    void onMembersEditableChanged(const QMap<QString, int> &changes);
    void onRaiseHandChanged(const QJsonObject &obj);
    void onAllHandsDown();
    void onForbiddenHandUpChanged(const QJsonObject &obj);
    void onScreenFollowChanged(const QJsonObject &obj);

    // Cloud files.
    int retryDelay(int retriesLeft) const;
    void requestFileUpload(const QString &localPath, const QString &md5, qint64 size,
                           const QString &mimeType, int retries);
    void finishUpload(const QString &md5, bool ok);
    void requestDownload(const QString &cloudPath, const QString &localPath, const QString &md5);
    void onDownloaded(const QString &cloudPath, const QString &localPath, int code, const QString &text,
                      const QUrl &downloadUrl);
    void finishDownload(const QString &localPath, const QUrl &localUrl);

    QString m_serverUrl;
    MvAwsManager *m_aws = nullptr;
    MvGoogleManager *m_google = nullptr;
    MvSqsProcessor *m_sqs = nullptr;
    XDispatchPtr m_cloud;
    XDispatchPtr m_main;
    MvAccessToken::Ptr m_accessToken;

    ConnectionState m_connectionState = StateDisconnected;
    QTimer m_autoConnectTimer;
    QTimer m_idleTimer;
    QTimer m_tokenRefreshTimer;
    bool m_isRefreshingToken = false;
    QString m_roomType = QStringLiteral("C");
    QString m_memberId;
    QString m_roomId;
    QString m_nickname = QStringLiteral("Host");
    bool m_isReadOnly = true;
    bool m_isConnectionAborted = false;
    Mode m_mode = ModeLocal;
    MvMemberList m_memberList;
    QPointer<MvMember> m_hostMember;
    int m_editableCount = 0;
    int m_markColorIndex = 0;
    QString m_roomToken;
    int m_shadowGroup = -1;
    QString m_snsTopic;
    QString m_sqsQueueUrl;
    QString m_iotEndpoint;
    // An IoT connection was asked for and has neither come nor failed yet.
    bool m_iotConnecting = false;
    QElapsedTimer m_iotConnectStarted;
    double m_timeScale = 1.0;

    // Cloud files (main thread).
    QMap<QString, QList<BoolCompletion>> m_pendingUploads;      // by md5
    QMap<QString, QList<UrlCompletion>> m_pendingDownloads;     // by local path
    QList<QPointer<XFileUpload>> m_activeUploads;
    QString m_lastSnapshotPath;
    QString m_tempFolder;
    qint64 m_maxUnpackedSize = DefaultMaxUnpackedSize;

    // Under m_mutex (shared with the cloud queue's jobs and the snapshot writer).
    mutable QMutex m_mutex;
    QList<OutgoingMessage> m_outgoing;
    QString m_publishedSequenceNumber = QStringLiteral("0");
    std::deque<Acquisition> m_acquisitions;
    // Counts the resets that emptied the acquisition queue.
    quint64 m_acquireGeneration = 0;
    // md5 to storage path of the files the server holds; kept across rooms.
    QMap<QString, QString> m_uploadedFiles;
};
