#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class AwsStandIn;
class ShadowService;
class StorageStandIn;

// A loopback stand-in for the room server, for tests and for scripts/services.sh: the room rights
// of hosts and members, joining, leaving and releasing rooms, the member records, the message
// delta, element tokens and raised hands, each endpoint answering in the shape the room client
// reads (options as a JSON body for POST, as the query for GET).
//
// Every request is checked as the server does: the method of the endpoint (else 400), its options
// (else 400), "Signature-Time" within 300 s of the server's clock and "Signature" = lower-case hex
// HMAC-SHA256 of that time with the signing key (else 401), and on the room endpoints a known
// "mvl-access-token" (else 401). The server's own answers carry "result_code" (200 on success).
//
// With an AWS stand-in, the certificate endpoint hands out its topic, a queue per member that
// gets both the FIFO and the standard copy of every message, the IoT endpoint and the identity
// settings; the standard copies feed the delta log. Granted and released element tokens are
// told to the room as the service's own "markUserStatus" messages on the same topics. With a
// shadow service, the room's device shadows follow the room: seeded when a host opens it,
// members online when they join and gone when they leave, hands up and down, all deleted on
// release.
//
// With a storage stand-in, the cloud file endpoints hand out its presigned-style URLs: file
// uploads (with the stored path "test/rooms/<room>/<size>_<md5>_<type without "/">", and no
// upload URL for a file the storage already holds), file records, snapshot uploads (the room's
// snapshot "test/snapshot/<room>_applicationgzip", or for inserted pages a path of their own,
// told back as "cloud_storage_path"), download URLs of stored files (none for a missing one),
// canned page meta information, and the unsigned URL service of shared files (urlServiceUrl()).
class RoomServerStandIn : public QObject
{
    Q_OBJECT

public:
    // A planned refusal of the next calls of one endpoint ("room/join", ...).
    struct Failure
    {
        int resultCode = 500;
        int httpStatus = 200;
        QString message = QStringLiteral("refused on purpose");
        bool drop = false;  // close the connection instead of answering
        int times = 1;
    };

    // One handled call, in arrival order.
    struct Call
    {
        QString endpoint;  // "room/join"
        QString method;
        QJsonObject options;
        QString memberId;  // of the access token, when known
        int httpStatus = 0;
        int resultCode = 0;
        QString refusal;  // why it was refused (signature, token, method, options, planned)
    };

    struct AwsSettings
    {
        QString snsTopic;  // a ".fifo" topic ARN; its standard twin is the ARN up to its first "."
        QString queuePrefix;  // queue URLs are this followed by the member id
        QString iotEndpoint = QStringLiteral("127.0.0.1");
        int shadowGroup = 0;
        QJsonObject cognito;  // {"info": {...}, "token": {...}}
    };

    static constexpr int SignatureWindowSeconds = 300;

    explicit RoomServerStandIn(QObject *parent = nullptr);
    ~RoomServerStandIn() override;

    bool listen();
    // http://127.0.0.1:<port>/test/api/v1/ (the deployment of the things is "test").
    QUrl baseUrl() const;
    quint16 port() const;
    LoopbackHttpServer &http();

    void setSigningKey(const QByteArray &key);
    QByteArray signingKey() const;

    // Row 1's values; queues and subscriptions are made on the AWS stand-in as members ask.
    void setAws(AwsStandIn *aws, const AwsSettings &settings);
    void setShadows(ShadowService *shadows);
    void setStorage(StorageStandIn *storage);
    // The unsigned URL service of shared files on this server.
    QUrl urlServiceUrl() const;
    // The files recorded through "file/save", by path, with the options they came with.
    QMap<QString, QJsonObject> savedFiles() const;
    // More members than this (host included) get 4221.
    void setConnectionLimit(int members);

    void failNext(const QString &endpoint, const Failure &failure);
    void clearFailures();

    QList<Call> calls() const;
    QList<Call> calls(const QString &endpoint) const;
    void clearCalls();
    // Spins the event loop until count calls of the endpoint were handled.
    bool waitForCalls(const QString &endpoint, int count, int ms = 10000);

    QStringList roomIds() const;
    QString roomToken(const QString &roomId) const;
    QString hostOf(const QString &roomId) const;
    QStringList membersOf(const QString &roomId) const;
    QString queueOf(const QString &memberId) const;
    // A member the server lists (rows 7 and 8) without joining.
    void addMember(const QString &roomId, const QString &memberId, const QString &name,
                   bool isTeacher = false);
    // A message of the delta log ({"message", "sequence_number"}).
    void appendDelta(const QString &roomId, const QString &message, const QString &sequenceNumber);

    static QString deployment();
    static QString roomThing(const QString &roomId);

Q_SIGNALS:
    void callHandled(const RoomServerStandIn::Call &call);

private:
    struct Member
    {
        QString id;
        QString name;
        bool isTeacher = false;
        QString photo;
    };

    // Who holds what on one page: items by id, or the whole page.
    struct PageHolds
    {
        QMap<QString, QString> elements;  // element id to holder
        QString wholePage;
    };

    struct Room
    {
        QString id;
        QString type;
        QString hostId;
        QString roomToken;
        QList<Member> members;
        QJsonArray delta;
        QMap<QString, PageHolds> holders;  // by page id
        QMap<QString, QString> handsUp;
    };

    struct Session
    {
        QString roomId;
        QString memberId;
    };

    using Reply = LoopbackHttpServer::Response;

    void route(const QString &endpoint, const QString &method, const QStringList &options,
               bool needsToken, std::function<QJsonObject(const QJsonObject &, const Session &)> work);
    Reply handle(const LoopbackHttpServer::Request &request, const QString &endpoint,
                 const QString &method, const QStringList &options, bool needsToken,
                 const std::function<QJsonObject(const QJsonObject &, const Session &)> &work);
    QString checkSignature(const LoopbackHttpServer::Request &request) const;
    Reply finish(Call call, int httpStatus, const QJsonObject &reply);

    QJsonObject certificateInfo(const QJsonObject &options, const Session &session);
    QJsonObject hostRight(const QJsonObject &options);
    QJsonObject clientRight(const QJsonObject &options);
    QJsonObject join(const QJsonObject &options, const Session &session);
    QJsonObject leave(const Session &session);
    QJsonObject release(const Session &session);
    QJsonObject members(const Session &session) const;
    QJsonObject delta(const QJsonObject &options, const Session &session) const;
    QJsonObject elementHolders(const Session &session) const;
    QJsonObject acquire(const QJsonObject &options, const Session &session);
    static bool isHeldByOther(const PageHolds &holds, const QJsonValue &ids, const QString &memberId);
    void publishMark(const Room &room, const QString &memberId, const QString &pageId, int status,
                     const QJsonValue &ids);
    QJsonObject handUp(const Session &session);
    QJsonObject handDown(const QJsonObject &options, const Session &session);

    void routeCloudFiles();
    QJsonObject metaInfo(const QJsonObject &options) const;
    QJsonObject snapshotUpload(const QJsonObject &options, const Session &session);
    QJsonObject fileUpload(const QJsonObject &options, const Session &session);
    QJsonObject fileSave(const QJsonObject &options);
    QJsonObject downloadUrls(const QJsonObject &options) const;
    Reply storageUrls(const LoopbackHttpServer::Request &request);

    QString issueToken(const QString &roomId, const QString &memberId);
    bool isFull(const Room &room) const;
    void seedShadows(const Room &room);
    void updateShadow(const QString &thing, const QJsonObject &desired);
    void deleteShadows(const QString &roomId);
    void recordStandardCopy(const QString &message);
    QString standardTopic() const;

    LoopbackHttpServer m_http;
    QByteArray m_signingKey;
    QPointer<AwsStandIn> m_aws;
    AwsSettings m_awsSettings;
    ShadowService *m_shadows = nullptr;
    QPointer<StorageStandIn> m_storage;
    QMap<QString, QJsonObject> m_savedFiles;
    int m_connectionLimit = 1000;

    QMap<QString, Room> m_rooms;
    QMap<QString, Session> m_sessions;  // by access token
    QMap<QString, QString> m_queues;    // member id to queue URL
    QMap<QString, QList<Failure>> m_failures;
    QList<Call> m_calls;
    int m_counter = 0;
};
