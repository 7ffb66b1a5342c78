#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A loopback stand-in for the three AWS services the program uses, for tests and benchmarks:
// Cognito Identity (GetId, GetCredentialsForIdentity; JSON 1.1), SNS (Publish; query form, XML)
// and SQS (ReceiveMessage, DeleteMessageBatch; JSON 1.0), all on one HTTP or HTTPS port. Point a
// client configuration's endpoint override at url().
//
// It behaves as the services do where the program depends on it:
// - every SNS and SQS request must carry a valid Signature Version 4 signature (checked with the
//   test side's own AwsStandInSigV4) made with credentials it issued, with the session token
//   present and signed; otherwise 403 SignatureDoesNotMatch, InvalidClientTokenId,
//   IncompleteSignature, ExpiredToken or RequestTimeTooSkewed;
// - Cognito accepts the one identity pool and id token the test set, and issues fresh
//   credentials with a test-set lifetime (or a fixed expiry, also a past one);
// - FIFO topics (".fifo") need a message group and a deduplication id, honour the
//   deduplication id for five minutes and assign increasing 20-digit sequence numbers (or, in
//   the above-64-bit mode, numbers beyond 2^64); standard topics refuse a group id;
// - topics fan out to subscribed queues as SNS notification envelopes;
// - ReceiveMessage long-polls for real (an arriving message wakes a waiting receive at once),
//   in-flight messages come back after the queue's visibility timeout, DeleteMessageBatch
//   reports each entry (with test-set failures).
// Faults can be injected per action and target: an HTTP status with an error, a raw reply body,
// a delay or a dropped connection. Every request is logged.
//
// The stand-in lives on the thread that made it and needs that thread's event loop; clients call
// it from other threads (blocking calls) or from the network thread.
class AwsStandIn : public QObject
{
    Q_OBJECT

public:
    struct IssuedCredentials
    {
        QString accessKeyId;
        QString secretKey;
        QString sessionToken;
        QDateTime expiration;
    };

    struct Fault
    {
        // "GetId", "GetCredentialsForIdentity", "Publish", "ReceiveMessage",
        // "DeleteMessageBatch"; empty matches every action.
        QString action;
        // Topic ARN or queue URL the fault is limited to; empty matches all.
        QString target;
        int status = 0;  // > 0: answer with this status and the error below
        QString errorCode;
        QString errorMessage;
        // Answer with this body (and status, 200 when 0) instead of handling the request.
        QByteArray rawBody;
        bool useRawBody = false;
        int delayMs = 0;  // wait before answering (and before handling)
        bool drop = false;  // close the connection without handling the request
        // Handle the request (a publish is delivered) and then close the connection without
        // answering: the client cannot know that it succeeded.
        bool dropAfterHandling = false;
        int times = 1;  // how many requests it hits; -1: all
    };

    struct LoggedRequest
    {
        QString service;  // "cognito-identity", "sns", "sqs", "" when unknown
        QString action;
        QString target;  // topic ARN or queue URL
        QMap<QString, QString> fields;  // form fields, or the JSON body's top-level strings
        QJsonObject json;  // the JSON body
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        int status = 0;
        QString errorCode;
        // When its first bytes arrived: CLOCK_MONOTONIC in nanoseconds on Linux (the clock of
        // QDeadlineTimer), which every process of the machine shares.
        qint64 arrivedNs = 0;
    };

    enum class SequenceMode {
        TwentyDigits,  // 10000000000000000001, ...
        Above64Bits,   // 18446744073709551617 (2^64 + 1), ...
    };

    explicit AwsStandIn(QObject *parent = nullptr);
    ~AwsStandIn() override;

    bool listen();
    // HTTPS with this certificate and key (PEM files), e.g. the test CA's server certificate of
    // scripts/services.sh.
    bool listenTls(const QString &certificateFile, const QString &keyFile);
    QUrl url() const;
    quint16 port() const;
    QString region() const;
    void setRegion(const QString &region);

    // Added to every answer (round-trip latency).
    void setResponseDelayMs(int ms);
    // Connections accepted, and TLS handshakes completed.
    int connectionsAccepted() const;
    int tlsHandshakes() const;

    // ---- Cognito Identity ----
    void setIdentityPool(const QString &identityPoolId, const QString &loginsProvider,
                         const QString &idToken);
    // Lifetime of credentials issued from now on (default 3600 s).
    void setCredentialsLifetime(int seconds);
    // A fixed expiry for credentials issued from now on (invalid: use the lifetime).
    void setCredentialsExpiration(const QDateTime &expiration);
    // Issues credentials as GetCredentialsForIdentity does, for tests that skip Cognito.
    IssuedCredentials issueCredentials();
    // Treats the credentials as expired from now on (the client may still think them valid).
    void expireCredentials(const QString &accessKeyId);
    QList<IssuedCredentials> issuedCredentials() const;

    // ---- SNS ----
    void createTopic(const QString &topicArn);
    void setSequenceMode(SequenceMode mode);
    // Delivers the topic's messages to the queue as notification envelopes.
    void subscribe(const QString &topicArn, const QString &queueUrl);
    // Publishes as a service of the same account does (no request, no signature, not logged):
    // a FIFO topic numbers the message, and every subscribed queue gets its envelope. Returns
    // the FIFO sequence number, "" for a standard topic, a null string for an unknown topic or
    // an empty message.
    QString publishFromService(const QString &topicArn, const QString &message);

    // ---- SQS ----
    void createQueue(const QString &queueUrl, int visibilityTimeoutSeconds = 30);
    // Puts a message into the queue (as if something else had sent it); returns its MessageId.
    QString sendMessage(const QString &queueUrl, const QString &body);
    // Messages in the queue, visible or in flight.
    int queueSize(const QString &queueUrl) const;
    // Delete entries naming this MessageId fail (InternalError) from now on.
    void failDeleteOf(const QString &messageId);
    // The next DeleteMessageBatch on the queue fails every entry (InternalError): its messages
    // stay in flight and come back after the queue's visibility timeout.
    void failNextDeleteBatch(const QString &queueUrl);
    // The next receive on the queue that gets messages takes them at once (they are in flight)
    // and answers ms later, as over a slow way back.
    void delayNextReceive(const QString &queueUrl, int ms);
    // Receives waiting for a message right now.
    int waitingReceives() const;

    // ---- faults and log ----
    void injectFault(const Fault &fault);
    void clearFaults();
    QList<LoggedRequest> requestLog() const;
    QList<LoggedRequest> requestLog(const QString &action) const;
    void clearRequestLog();
    // Every secret the stand-in knows or issued: id token, secret keys, session tokens.
    QStringList secrets() const;

    // Waits (spinning the event loop) until the log holds count requests of the action.
    bool waitForRequests(const QString &action, int count, int ms = 10000);

Q_SIGNALS:
    void requestLogged(const AwsStandIn::LoggedRequest &request);

private:
    struct HttpRequest;
    struct Message;
    struct Queue;
    struct Topic;
    struct Parked;
    struct Answer;

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const HttpRequest &request);
    Answer dispatch(const HttpRequest &request, LoggedRequest &logged, QTcpSocket *socket,
                    bool &parked);
    Answer verifySignature(const HttpRequest &request, const QString &service,
                           const LoggedRequest &logged);
    // A service's error answer in its protocol's form (XML for SNS, JSON for the others).
    Answer errorAnswer(const QString &service, int status, const QString &code,
                       const QString &message);
    Answer cognito(const LoggedRequest &logged);
    Answer publish(const LoggedRequest &logged);
    Answer receive(const LoggedRequest &logged, QTcpSocket *socket, bool &parked);
    Answer deleteBatch(const LoggedRequest &logged);
    void fanOutToQueues(const Topic &topic, const QString &messageId, const QString &message,
                        const QString &sequenceNumber);
    QList<QJsonObject> takeVisible(Queue &queue, int max);
    // The delay set for the queue's next receive that got messages, once; 0 otherwise.
    int takeReceiveDelay(const QString &queueUrl, const QList<QJsonObject> &messages);
    bool takeDeleteBatchFailure(const QString &queueUrl);
    void deliver(const QString &queueUrl, const QString &body);
    void wakeParked(const QString &queueUrl);
    void send(QTcpSocket *socket, const Answer &answer, int extraDelayMs);
    void finishLog(LoggedRequest &logged, const Answer &answer);
    const Fault *matchFault(const LoggedRequest &logged);
    QString nextSequenceNumber(Topic &topic);
    QString newId(const QString &prefix = QString());

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QString m_region = QStringLiteral("eu-west-1");
    int m_responseDelayMs = 0;
    int m_connections = 0;
    int m_handshakes = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, qint64> m_arrivals;
    QSet<QTcpSocket *> m_busy;

    QString m_poolId;
    QString m_loginsProvider;
    QString m_idToken;
    int m_lifetimeSeconds = 3600;
    QDateTime m_fixedExpiration;
    QMap<QString, IssuedCredentials> m_credentials;  // by access key id
    QSet<QString> m_expired;

    SequenceMode m_sequenceMode = SequenceMode::TwentyDigits;
    QMap<QString, Topic *> m_topics;
    QMap<QString, Queue *> m_queues;
    QSet<QString> m_failingDeletes;
    QSet<QString> m_failingDeleteBatches;  // queue URLs
    QHash<QString, int> m_receiveDelays;     // queue URL -> ms
    QList<Parked *> m_parked;

    QList<Fault> m_faults;
    QList<LoggedRequest> m_log;
    quint64 m_idCounter = 0;
};
